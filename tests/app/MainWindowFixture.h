#pragma once
// What every main-window test stands on: its own settings file and lock folder, English
// (Qt's own texts too) at the start and the end, and no current project or window left
// for the next test.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "platform/widgets/KorvaneQtTranslations.h"
#include "app/UnitMain.h"
#include "document/UnitRegistry.h"
#include "document/UnitTranslate.h"
#include "platform/widgets/ScriptedDialogs.h"
#include "tests/app/ScriptedBoxesFixture.h"
#include "tests/app/WidgetApp.h"
#include "tests/platform/TempConfigHome.h"

namespace korvane::test {

// The window without the version check of its first activation: no test asks the
// maker's server.
class TNoUpdateMainWindow : public TFormMain {
  public:
    using TFormMain::TFormMain;
    bool OfferUpdate() override { return false; }
};

class MainWindowFixture : public TempConfigHomeTest {
  protected:
    static void SetUpTestSuite() { WidgetApp(); }
    void SetUp() override {
        TempConfigHomeTest::SetUp();
        ASSERT_TRUE(fRuntime.isValid());
        fOldRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", fRuntime.path().toUtf8());
        SetCurrentLanguage(0);
    }
    void TearDown() override {
        fWindow.reset();
        SetCurrentProject(nullptr);
        SetCurrentLanguage(0);
        LoadQtTranslations(0);
        qputenv("XDG_RUNTIME_DIR", fOldRuntime);
        TempConfigHomeTest::TearDown();
    }

    // The version check at a window's first activation finds no server at once.
    static void PointUpdateCheckNowhere() {
        AppRegistry().WriteStrValue(kSectionUpdate, QStringLiteral("ServerURL"),
                                    QStringLiteral("http://127.0.0.1:1"));
    }

    // A window of type W started with the given command line and shown; true once it
    // has finished its start.
    template <typename W = TFormMain>
    bool ShowWindow(const QStringList& arguments = {QStringLiteral("Korvane")}) {
        fWindow = std::make_unique<W>(arguments);
        fWindow->show();
        return QTest::qWaitFor([&] { return fWindow->Initialized(); }, 2000);
    }

    std::unique_ptr<TFormMain> fWindow;

  private:
    QTemporaryDir fRuntime;
    QByteArray fOldRuntime;
};

}  // namespace korvane::test
