#pragma once
// A dialog test in English whose message boxes are all scripted: a box no test
// scripted fails the test that raised it.

#include <gtest/gtest.h>

#include "document/UnitTranslate.h"
#include "platform/widgets/ScriptedDialogs.h"
#include "tests/app/WidgetApp.h"
#include "tests/platform/ScriptedBoxes.h"

namespace korvane::test {

class ScriptedBoxesTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { WidgetApp(); }
    void SetUp() override {
        SetCurrentLanguage(0);
        FailOnUnscripted(fDialogs);
    }
    void TearDown() override { SetCurrentLanguage(0); }

    TScriptedDialogs fDialogs;
};

}  // namespace korvane::test
