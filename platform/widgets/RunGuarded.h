#pragma once
// Exceptions never reach Qt's event loop: every slot that can raise runs through
// RunGuarded, and the application's notify override catches what is left; both
// show the exception's text in an error box through AppDialogs().

#include <QApplication>
#include <functional>

namespace korvane {

// Runs the action; an exception ends in an error box. True when it ran through.
bool RunGuarded(const std::function<void()>& action);

// The application object of both programs: notify() catches what a handler lets escape.
class TGuardedApplication : public QApplication {
  public:
    TGuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace korvane
