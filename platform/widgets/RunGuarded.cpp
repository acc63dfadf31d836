/*
 * Runs callables so that an exception becomes an error box through AppDialogs(), and gives the
 * application a notify() that sends every event through the same guard. The program-name
 * constructor builds its argument list in the base class before QApplication reads it.
 */
#include "platform/widgets/RunGuarded.h"

#include <exception>

#include "platform/widgets/Dialogs.h"

namespace korvane {

namespace {

void ShowException(const QString& text) {
    AppDialogs().Message(text, TMsgKind::mkError);
}

}  // namespace

// True only when the action returned normally; a std::exception shows its what() text read as
// UTF-8, anything else a fixed message.
bool RunGuarded(const std::function<void()>& action) {
    try {
        action();
        return true;
    } catch (const std::exception& e) {
        ShowException(QString::fromUtf8(e.what()));
    } catch (...) {
        ShowException(QStringLiteral("Unknown error."));
    }
    return false;
}

TProgramNameArguments::TProgramNameArguments(const char* programName) : fName(programName) {
    // argv[0] points into fName's buffer and fValues[1] stays null to end the list, so fName must
    // outlive the application.
    fValues[0] = fName.data();
}

TGuardedApplication::TGuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

TGuardedApplication::TGuardedApplication(const char* programName)
    : TProgramNameArguments(programName), QApplication(fCount, fValues) {}

bool TGuardedApplication::notify(QObject* receiver, QEvent* event) {
    bool handled = false;
    // When a handler throws, handled stays false and the event counts as unhandled.
    RunGuarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

}  // namespace korvane
