#pragma once
// The one QApplication of an app test executable: the guarded application the
// program runs on, made on first use (offscreen unless QT_QPA_PLATFORM says
// otherwise), with the program's resources and cursors; it outlives every test.

#include <QIcon>
#include <QInputDevice>

#include "app/KorvaneIcons.h"
#include "platform/widgets/RunGuarded.h"
#include "platform/widgets/ScreenCursors.h"

namespace korvane::test {

inline QApplication& WidgetApp() {
    static int argc = 1;
    static char name[] = "korvane_app_test";
    static char* argv[] = {name, nullptr};
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's input-device registry is made first, so that it outlives the application
    // destroyed at exit (see tests/platform/WidgetApp.h).
    [[maybe_unused]] static const auto devices = QInputDevice::devices();
    // So is Qt's cache of theme icons, which a line edit's own menu fills.
    [[maybe_unused]] static const auto themeIcon = QIcon::fromTheme(QStringLiteral("edit-paste"));
    static TGuardedApplication app(argc, argv);
    static const bool loaded = [] {
        InitKorvaneResources();
        LoadScreenCursors();
        return true;
    }();
    (void)loaded;
    return app;
}

}  // namespace korvane::test
