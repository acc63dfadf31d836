#pragma once
// The one QApplication of a widget test executable, made on first use (offscreen
// unless QT_QPA_PLATFORM says otherwise); it outlives every test.

#include <QApplication>
#include <QInputDevice>

namespace korvane::test {

inline QApplication& WidgetApp() {
    static int argc = 1;
    static char name[] = "korvane_widget_test";
    static char* argv[] = {name, nullptr};
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's registry of input devices is made before the application, so that it is
    // destroyed after it: the keyboard a key event brings is the application's child
    // and leaves the registry when the application is destroyed at exit.
    [[maybe_unused]] static const auto devices = QInputDevice::devices();
    static QApplication app(argc, argv);
    return app;
}

}  // namespace korvane::test
