#include "platform/widgets/RunGuarded.h"

#include <gtest/gtest.h>

#include <QInputDevice>
#include <QPushButton>
#include <QTest>
#include <stdexcept>

#include "platform/widgets/ScriptedDialogs.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace korvane {
namespace {

// This executable's application is the guarded one the programs use.
TGuardedApplication& GuardedApp() {
    static int argc = 1;
    static char name[] = "run_guarded_test";
    static char* argv[] = {name, nullptr};
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's input-device registry is made first, so that it outlives the application
    // destroyed at exit (see tests/platform/WidgetApp.h).
    [[maybe_unused]] static const auto devices = QInputDevice::devices();
    static TGuardedApplication app(argc, argv);
    return app;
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
    // Qt's event delivery is not exception-safe: an exception unwinding through it
    // leaks the event's point data and a guard pointer of the receiver. That is the
    // price of the guard, not a leak of ours.
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler qtLeaksWhileUnwinding;
#endif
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
