#pragma once
// An open designer window on an A4 page at zoom 1 with the page's corner at the
// canvas's top-left, for the property panel, in-place editing and clipboard tests.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QTest>
#include <memory>

#include "designer/UnitFormDesigner.h"
#include "document/KorvaneValueStream.h"
#include "document/UnitTranslate.h"
#include "platform/widgets/PaintBox.h"
#include "platform/widgets/ScriptedDialogs.h"
#include "tests/designer/DesignerFixtures.h"
#include "tests/designer/DesignerWindow.h"
#include "tests/platform/ScriptedBoxes.h"
#include "tests/platform/WidgetApp.h"

namespace korvane::test {

class DesignerPanelFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        WidgetApp();
        SetCurrentLanguage(0);
        FailOnUnscripted(fDialogs);
        fProject = MakeA4PageProject({"Page 1", "Page 2"});
    }

    void TearDown() override { fForm.reset(); }

    void Open() {
        fForm = ShowDesigner(Page(0), *fProject, 900);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(fForm.get()));
        QCoreApplication::processEvents();
        const int w = Canvas().width();
        const int h = Canvas().height();
        fForm->ZoomToRect(TRect{0, 0, w, h}, 1);
        fForm->ZoomAt(0, 0, 1);
    }

    TKorvane_PrintLayout& Page(int i) { return *fProject->PrintLayouts()[i]; }

    template <typename T>
    T& Add(const TRect& bounds, int page = 0) {
        return AddItem<T>(Page(page), bounds);
    }

    template <typename T = QWidget>
    T& Child(const char* name) {
        return DesignerChild<T>(*fForm, name);
    }

    TPaintBox& Canvas() { return Child<TPaintBox>("fCanvas"); }

    QPoint Screen(TPoint page) const {
        const TPoint s = fForm->PageToScreen(page.X, page.Y);
        return QPoint(s.X, s.Y);
    }

    // A user's choice in a list: the item becomes current and the list reports it.
    static void Choose(QComboBox& combo, int index) {
        combo.setCurrentIndex(index);
        emit combo.activated(index);
    }

    static QByteArray StreamOf(const TKorvane_GraphicItem& item) {
        QByteArray bytes;
        TKorvaneValueWriter writer(bytes);
        item.WriteTo(writer);
        return bytes;
    }

    TScriptedDialogs fDialogs;
    std::unique_ptr<TKorvane_Project> fProject;
    std::unique_ptr<TFormDesigner> fForm;
};

}  // namespace korvane::test
