// The user-settings dialog driven offscreen: loading the stored step, Apply for the
// grid step and the language, the version line, and pictures of both tabs.

#include "app/UnitFormUserSettings.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>

#include "app/UnitFormHelp.h"
#include "designer/DesignerView.h"
#include "platform/EmbedFileVersion.h"  // the test program carries the version, as Korvane does
#include "platform/widgets/PaintBox.h"
#include "platform/widgets/Ribbon.h"
#include "tests/document/SmallSchool.h"
#include "tests/app/ToolWindowsFixture.h"

namespace korvane {
namespace {

// Shared helpers for the dialog tests: picking a combo item, pressing Apply with a real mouse
// click, and the two caption lists that one test compares.
class UserSettings : public test::ToolWindowsTest {
  protected:
    // Only sets the index, as a user pick would; nothing reaches the registry until Apply is
    // clicked.
    void Choose(QComboBox& combo, int item) { combo.setCurrentIndex(item); }
    // A real left click on the Apply button, so the dialog's own click handling runs and not a
    // direct method call.
    void Apply(TFormUserSettings& dialog) { QTest::mouseClick(dialog.fBtnApply, Qt::LeftButton); }
    // The dialog's own captions, in the order of its controls.
    static QStringList Captions(const TFormUserSettings& d) {
        // The order here is the order of rows in CaptionsIn, so the two lists compare item by
        // item: title, both tab texts, the two labels, then Apply and Close.
        return {d.windowTitle(),        d.fPageControl->tabText(0), d.fPageControl->tabText(1),
                d.fLblGridStep->text(), d.fLblLang->text(),         d.fBtnApply->text(),
                d.fBtnClose->text()};
    }
    // The expected captions for one language, looked up by text row in the same order as Captions;
    // the test compares both lists in English and in Russian.
    static QStringList CaptionsIn(int language) {
        QStringList texts;
        // Each row is read in the given language; the seven rows pair one to one with the seven
        // captions above.
        for (int row : {232, 247, 234, 248, 249, 251, 35}) texts << TextOf(row, language);
        return texts;
    }
};

// A stored step that is one of the offered values (5, 10, 15, 20) is shown as it is; any other
// value, such as 12 or a negative -5, falls back to showing "10 mm".
TEST_F(UserSettings, ShowsTheStoredStepOrTenMillimetres) {
    const std::pair<int, QString> cases[] = {{5, "5 mm"},   {10, "10 mm"}, {15, "15 mm"},
                                             {20, "20 mm"}, {12, "10 mm"}, {-5, "10 mm"}};
    for (const auto& [stored, shown] : cases) {
        // The value goes into the registry before the dialog is built, so the constructor reads
        // it.
        AppRegistry().SetDesignerGridStepMm(stored);
        TFormUserSettings dialog;
        // Streaming the stored value names the failing case in the output.
        EXPECT_EQ(dialog.fCmbGridStep->currentText(), shown) << stored;
    }
}

// With 12 stored the combo shows 10 mm; Apply writes the shown 10, replacing the 12, even though
// the user changed nothing.
TEST_F(UserSettings, ApplyWritesTheShownStepEvenWhenUnchanged) {
    AppRegistry().SetDesignerGridStepMm(12);
    TFormUserSettings dialog;
    dialog.show();
    Apply(dialog);
    // Read back as a raw integer so the check does not go through the registry's own step getter.
    EXPECT_EQ(AppRegistry().ReadIntValue(kSectionInterface, kValueDesignerGridStepMm), 10);
    // The expected pixel steps scale with the millimetres: 5 mm gives 19, 10 mm gives 38 and 20 mm
    // gives 76.
    EXPECT_EQ(GridStepPx(), 38);
}

TEST_F(UserSettings, ApplyOfTwentyMillimetresSetsTheDesignerStep) {
    TFormUserSettings dialog;
    dialog.show();
    // Item 3 is the 20 mm entry; item 0 below is 5 mm, which gives 19 px.
    Choose(*dialog.fCmbGridStep, 3);
    Apply(dialog);
    EXPECT_EQ(AppRegistry().DesignerGridStepMm(), 20);
    EXPECT_EQ(GridStepPx(), 76);
    Choose(*dialog.fCmbGridStep, 0);
    Apply(dialog);
    EXPECT_EQ(GridStepPx(), 19);
    EXPECT_TRUE(dialog.isVisible());  // Apply leaves the dialog open
}

// Applying with English still chosen must not re-translate anything: both captions are set to a
// marker first, and Apply must leave each marker in place.
TEST_F(UserSettings, TheCurrentLanguageTranslatesNothing) {
    TFormMain& window = MainWindow();
    window.fBtnNew->SetCaption("unchanged");
    TFormUserSettings dialog;
    dialog.fLblLang->setText("unchanged");
    // English is item 0 and is the language at the start of each test.
    EXPECT_EQ(dialog.fCmbLang->currentText(), "English");
    Apply(dialog);
    EXPECT_EQ(window.fBtnNew->Caption(), "unchanged");
    EXPECT_EQ(dialog.fLblLang->text(), "unchanged");
    // Apply writes no language value either: the entry still reads back empty, as it did before.
    EXPECT_EQ(AppRegistry().ReadStrValue(kSectionInterface, kValueLanguageIndex), "");
    EXPECT_EQ(CurrentLanguage(), 0);
}

// After Apply with Russian chosen, the open dialog and the main window's ribbon show Russian at
// once, with no restart.
TEST_F(UserSettings, RussianSwitchesTheDialogAndTheRibbonAtOnce) {
    TFormMain& window = MainWindow();
    TFormUserSettings dialog;
    dialog.show();
    // Before any change, the captions match the English rows.
    EXPECT_EQ(Captions(dialog), CaptionsIn(0));
    const QStringList languages = {"English", "Azərbaycan", "Русский", "Türkçe"};
    for (int i = 0; i < languages.size(); ++i)
        EXPECT_EQ(dialog.fCmbLang->itemText(i), languages[i]);
    // Item 2 is "Русский" in the list checked just above.
    Choose(*dialog.fCmbLang, 2);
    Apply(dialog);
    EXPECT_EQ(CurrentLanguage(), 2);
    // The choice is stored as well as made current, so both the live language and the registry
    // read 2.
    EXPECT_EQ(AppRegistry().LanguageIndex(), 2);
    EXPECT_EQ(Captions(dialog), CaptionsIn(2));
    // Ribbon captions and hints come from the same text rows as the dialog, read in the new
    // language.
    EXPECT_EQ(window.fBtnNew->Caption(), TextOf(14, 2));
    EXPECT_EQ(window.fBtnHelp->Hint(), TextOf(221, 2));
    // The language names stay as they are; a help window opened now is in Russian.
    EXPECT_EQ(dialog.fCmbLang->itemText(0), "English");
    // A window built after the switch takes the new language in its constructor.
    TFormHelp help;
    EXPECT_EQ(help.windowTitle(), "Korvane — Справка");
}

// The week tabs and the sheets are rebuilt on a language switch, so the day names drawn on the
// sheets change too.
TEST_F(UserSettings, RussianRenamesTheWeekTabsAndRedrawsTheDayNamesOfTheSheets) {
    TFormMain& window = MainWindow();
    window.resize(1200, 700);
    window.show();
    auto project = test::MakeSmallSchool();
    // The sheets' graphics must be built from the result before the pages are made from them.
    project->RebuildGraphicsFromResult();
    SetCurrentProject(std::move(project));
    window.RebuildSchedulePages();
    ASSERT_EQ(window.PageControl->tabText(0), "Week 1");
    QScrollArea* scrollBox = nullptr;
    TPaintBox* paintBox = nullptr;
    // Finds the scroll area and paint box on the first page; both out-parameters are filled here
    // and again after the switch.
    ASSERT_TRUE(TFormMain::FindSheetPaintBox(window.PageControl->widget(0), scrollBox, paintBox));
    // A guarded pointer becomes null once the widget is destroyed, which shows below whether the
    // page was rebuilt.
    const QPointer<TPaintBox> englishBox = paintBox;
    // The English picture is kept to compare with the Russian one after the switch.
    const QImage english = paintBox->grab().toImage();

    TFormUserSettings dialog;
    dialog.show();
    Choose(*dialog.fCmbLang, 2);
    Apply(dialog);
    EXPECT_EQ(window.PageControl->tabText(0), QString::fromUtf8("Неделя 1"));
    // The sheet is on a page made anew, which draws "Пн" ... in place of "Mon" ...
    EXPECT_TRUE(englishBox.isNull());
    ASSERT_TRUE(TFormMain::FindSheetPaintBox(window.PageControl->widget(0), scrollBox, paintBox));
    const QImage russian = paintBox->grab().toImage();
    // Same size but different pixels: only the drawn text changes, not the layout.
    EXPECT_EQ(russian.size(), english.size());
    EXPECT_NE(russian, english);
    EXPECT_EQ(DayShortName(wdMonday), QString::fromUtf8("Пн"));
    test::SaveShot(window, QStringLiteral("main_window_after_russian.png"));
}

// Close discards the combo choices: the ini file stays byte for byte as before and the language
// stays English.
TEST_F(UserSettings, ClosingWithoutApplyWritesNothing) {
    const QByteArray before = ReadIni();
    TFormUserSettings dialog;
    dialog.show();
    Choose(*dialog.fCmbGridStep, 3);
    Choose(*dialog.fCmbLang, 2);
    QTest::mouseClick(dialog.fBtnClose, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    // Close still ends the dialog as Accepted; what tells the two buttons apart is whether
    // anything gets written.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(ReadIni(), before);
    EXPECT_EQ(CurrentLanguage(), 0);
}

// The version line is four spaces followed by "v" and the four dotted numbers; without a version
// only the four spaces remain.
TEST_F(UserSettings, VersionLineWithAndWithoutAVersion) {
    EXPECT_EQ(VersionLineText(TFileVersion{1, 2, 3, 45}), "    v 1.2.3.45");
    EXPECT_EQ(VersionLineText(std::nullopt), "    ");
    TFormUserSettings dialog;
    // The about tab holds exactly two labels: the bold product name, then the version line in a
    // normal font.
    ASSERT_EQ(dialog.fAboutLabels.size(), 2u);
    EXPECT_EQ(dialog.fAboutLabels[0]->text(), "Korvane");
    EXPECT_TRUE(dialog.fAboutLabels[0]->font().bold());
    // The test binary embeds a file version, so the line is never just the padding here.
    ASSERT_TRUE(OwnFileVersion().has_value());
    EXPECT_EQ(dialog.fAboutLabels[1]->text(), VersionLineText(OwnFileVersion()));
    EXPECT_FALSE(dialog.fAboutLabels[1]->font().bold());
}

// Runs in English and in Russian, checking the fixed geometry and saving a picture of each tab per
// language.
TEST_F(UserSettings, LayoutAndPicturesOfBothTabs) {
    for (int language : {0, 2}) {
        // Set before the dialog is built, so its constructor takes the language.
        SetCurrentLanguage(language);
        TFormUserSettings dialog;
        dialog.show();
        EXPECT_EQ(dialog.size(), QSize(720, 560));
        EXPECT_EQ(dialog.minimumSize(), QSize(640, 480));
        EXPECT_EQ(dialog.fPanelBottom->height(), 48);
        EXPECT_EQ(dialog.fBtnClose->size(), QSize(110, 30));
        // QRect::right() is left + width - 1, hence the extra 1: the gap from the Close button to
        // the bottom panel's right edge is 12 px.
        EXPECT_EQ(dialog.fPanelBottom->width() - dialog.fBtnClose->geometry().right() - 1, 12);
        EXPECT_TRUE(dialog.fBtnClose->isDefault());
        // The interface tab is page 0 and the about tab page 1, as the pictures below assume.
        EXPECT_EQ(dialog.fPageControl->widget(0), dialog.fTabInterface);
        const QString suffix = language == 0 ? "-en.png" : "-ru.png";
        dialog.fPageControl->setCurrentIndex(0);
        test::SaveShot(dialog, "settings-interface" + suffix);
        dialog.fPageControl->setCurrentIndex(1);
        test::SaveShot(dialog, "settings-about" + suffix);
    }
}

}  // namespace
}  // namespace korvane
