#pragma once
// Scripted message boxes that fail the test at a box no test scripted.

#include <gtest/gtest.h>

#include "platform/widgets/ScriptedDialogs.h"

namespace korvane::test {

inline void FailOnUnscripted(TScriptedDialogs& dialogs) {
    dialogs.OnUnscripted = [](const TRecordedBox& box) {
        ADD_FAILURE() << "unscripted box: " << box.Text.toStdString();
    };
}

}  // namespace korvane::test
