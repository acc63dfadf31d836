#pragma once
// The settings, help and tool-command tests: their own settings file and lock folder,
// English at the start, no current project, scripted boxes that fail the test at the
// first unscripted one, and pictures of windows under the build folder.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <stdexcept>

#include "app/UnitMain.h"
#include "document/UnitRegistry.h"
#include "document/UnitTranslate.h"
#include "platform/widgets/ScriptedDialogs.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/platform/QStringPrinter.h"

namespace korvane::test {

class ToolWindowsTest : public MainWindowFixture {
  protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        PointUpdateCheckNowhere();
        FailOnUnscripted(fBoxes);
    }

    TFormMain& MainWindow() {
        fWindow = std::make_unique<TFormMain>(QStringList{QStringLiteral("Korvane")});
        return *fWindow;
    }

    // The next modal dialog must be a T; it is shown, handed to script and closed
    // with the script's result.
    template <typename T>
    void OnDialog(std::function<int(T&)> script) {
        fBoxes.ModalScripts.push_back([script](QDialog& dialog) {
            T* typed = dynamic_cast<T*>(&dialog);
            if (typed == nullptr) {
                ADD_FAILURE() << "unexpected dialog " << dialog.objectName().toStdString();
                return int{QDialog::Rejected};
            }
            typed->show();
            QApplication::processEvents();
            return script(*typed);
        });
    }

    TScriptedDialogs fBoxes;
    QTemporaryDir fFiles;
};

template <typename T = QWidget>
T& Child(QWidget& parent, const char* name) {
    T* child = parent.findChild<T*>(QLatin1String(name));
    if (child == nullptr) throw std::runtime_error(std::string("no control ") + name);
    return *child;
}

// Writes what the window shows under the build folder.
inline void SaveShot(QWidget& window, const QString& fileName) {
    QApplication::processEvents();
    QTest::qWait(30);
    EXPECT_TRUE(window.grab().toImage().save(QStringLiteral(KORVANE_BINARY_DIR "/") + fileName));
}

}  // namespace korvane::test
