#pragma once
// The one application of a widget test executable, made on first use (offscreen
// unless QT_QPA_PLATFORM says otherwise); it outlives every test and is destroyed
// when the tests have run, before the program's statics go (destroyed later, at
// exit, it would meet input devices whose registry is already gone).

#include <gtest/gtest.h>

#include <QtGlobal>

namespace korvane::test {

// Made by the first caller; App is QApplication or a subclass with its constructor.
template <typename App>
App& SharedWidgetApp() {
    static int argc = 1;
    static char name[] = "korvane_widget_test";
    static char* argv[] = {name, nullptr};
    static App* app = nullptr;
    if (!app) {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        app = new App(argc, argv);
        struct TEnd : ::testing::Environment {
            void TearDown() override { delete app; }
        };
        ::testing::AddGlobalTestEnvironment(new TEnd);
    }
    return *app;
}

}  // namespace korvane::test
