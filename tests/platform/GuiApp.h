#pragma once
// The one QGuiApplication of a drawing test, made on first use: fonts, images and
// painters need it, and it must outlive every test of the executable.

#include <QGuiApplication>

namespace korvane::test {

inline QGuiApplication& GuiApp() {
    static int argc = 1;
    static char name[] = "korvane_test";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    return app;
}

}  // namespace korvane::test
