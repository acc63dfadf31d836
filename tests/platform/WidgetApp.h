#pragma once
// The one QApplication of a widget test executable, made on first use (offscreen
// unless QT_QPA_PLATFORM says otherwise); it outlives every test. It is never
// destroyed: a QApplication torn down among the static destructors at exit
// crashes in the platform plugin.

#include <QApplication>

namespace korvane::test {

inline QApplication& WidgetApp() {
    static int argc = 1;
    static char name[] = "korvane_widget_test";
    static char* argv[] = {name, nullptr};
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

}  // namespace korvane::test
