#pragma once
// Exceptions never reach Qt's event loop: every slot that can raise runs through
// RunGuarded, and the application's notify override catches what is left; both
// show the exception's text in an error box through AppDialogs().

#include <QApplication>
#include <functional>
#include <string>

namespace korvane {

// Runs the action; an exception ends in an error box. True when it ran through.
bool RunGuarded(const std::function<void()>& action);

// An argument list of the program's name alone, for an application object that must
// take no option from its caller. Qt keeps a reference to it for its lifetime.
class TProgramNameArguments {
  public:
    explicit TProgramNameArguments(const char* programName = "");
    TProgramNameArguments(const TProgramNameArguments&) = delete;
    TProgramNameArguments& operator=(const TProgramNameArguments&) = delete;

  protected:
    std::string fName;
    int fCount = 1;
    char* fValues[2] = {nullptr, nullptr};
};

// The application object of both programs: notify() catches what a handler lets escape.
// The list it reads is built before the application object (the base class first).
class TGuardedApplication : private TProgramNameArguments, public QApplication {
  public:
    // Qt reads its own options (-style, -platform, ...) from argc and argv.
    TGuardedApplication(int& argc, char** argv);
    // Qt sees nothing but programName: no -platformpluginpath, -plugin or any other
    // option of its own comes from the caller.
    explicit TGuardedApplication(const char* programName);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace korvane
