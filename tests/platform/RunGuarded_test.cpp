#include "platform/widgets/RunGuarded.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <stdexcept>

#include "platform/widgets/ScriptedDialogs.h"
#include "tests/platform/SharedWidgetApp.h"

namespace korvane {
namespace {

// This executable's application is the guarded one the programs use.
TGuardedApplication& GuardedApp() {
    return test::SharedWidgetApp<TGuardedApplication>();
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

// An object whose handler raises for its first event.
class TFailingReceiver : public QObject {
public:
    int Events = 0;
    bool event(QEvent* e) override {
        if (e->type() != QEvent::User) return QObject::event(e);
        if (++Events == 1) throw std::runtime_error("Handler failed");
        return true;
    }
};

TEST(RunGuarded, ThrowingEventHandlerEndsInAnErrorBoxAndTheLoopGoesOn) {
    GuardedApp();
    TScriptedDialogs fake;
    TFailingReceiver receiver;
    QEvent first(QEvent::User);
    EXPECT_FALSE(QCoreApplication::sendEvent(&receiver, &first));
    QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
    QCoreApplication::processEvents();  // the loop still delivers
    EXPECT_EQ(receiver.Events, 2);
    ASSERT_EQ(fake.Boxes.size(), 1u);
    EXPECT_EQ(fake.Boxes[0].Text, "Handler failed");
    EXPECT_EQ(fake.Boxes[0].Kind, TMsgKind::mkError);
}

}  // namespace
}  // namespace korvane
