#pragma once
// The one QApplication of a widget test executable (see SharedWidgetApp.h).

#include <QApplication>

#include "tests/platform/SharedWidgetApp.h"

namespace korvane::test {

inline QApplication& WidgetApp() {
    return SharedWidgetApp<QApplication>();
}

}  // namespace korvane::test
