#pragma once
// The one application of an app test executable: the guarded application the
// program runs on (see tests/platform/SharedWidgetApp.h for its life), with the program's
// resources and cursors loaded.

#include "app/KorvaneIcons.h"
#include "platform/widgets/RunGuarded.h"
#include "platform/widgets/ScreenCursors.h"
#include "tests/platform/SharedWidgetApp.h"

namespace korvane::test {

inline QApplication& WidgetApp() {
    QApplication& app = SharedWidgetApp<TGuardedApplication>();
    static const bool loaded = [] {
        InitKorvaneResources();
        LoadScreenCursors();
        return true;
    }();
    (void)loaded;
    return app;
}

}  // namespace korvane::test
