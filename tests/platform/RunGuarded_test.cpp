#include "platform/widgets/RunGuarded.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <stdexcept>

#include "platform/widgets/ScriptedDialogs.h"

namespace korvane {
namespace {

// This executable's application is the guarded one the programs use.
TGuardedApplication& GuardedApp() {
    static int argc = 1;
    static char name[] = "run_guarded_test";
    static char* argv[] = {name, nullptr};
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: torn down among the static destructors it crashes at exit.
    static TGuardedApplication* app = new TGuardedApplication(argc, argv);
    return *app;
}

TEST(RunGuarded, ExceptionEndsInAnErrorBoxWithItsText) {
    TScriptedDialogs fake;
    EXPECT_FALSE(RunGuarded([] { throw std::runtime_error("Disk full"); }));
    EXPECT_FALSE(RunGuarded([] { throw 42; }));
    EXPECT_TRUE(RunGuarded([] {}));
    ASSERT_EQ(fake.Boxes.size(), 2u);
    EXPECT_EQ(fake.Boxes[0].Kind, TMsgKind::mkError);
    EXPECT_EQ(fake.Boxes[0].Text, "Disk full");
    EXPECT_EQ(fake.Boxes[1].Text, "Unknown error.");
}

TEST(RunGuarded, ThrowingClickHandlerEndsInAnErrorBoxAndTheLoopGoesOn) {
    GuardedApp();
    TScriptedDialogs fake;
    QPushButton button("Run");
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] {
        if (++clicks == 1) throw std::runtime_error("Handler failed");
    });
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 2);
    ASSERT_EQ(fake.Boxes.size(), 1u);
    EXPECT_EQ(fake.Boxes[0].Text, "Handler failed");
}

}  // namespace
}  // namespace korvane
