// Qt's own texts in the interface language: the buttons of a box and the file
// dialog's, at start-up and after a language change; English where Qt has none.

#include "platform/widgets/KorvaneQtTranslations.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "app/UnitFormUserSettings.h"
#include "tests/app/ToolWindowsFixture.h"

namespace korvane {
namespace {

struct TQtTextsCase {
    // The language index passed to LoadQtTranslations; Found is what that call should return.
    int Language;
    bool Found;
    QString Yes, No, Cancel;
};

void PrintTo(const TQtTextsCase& c, std::ostream* os) {
    *os << "language " << c.Language;
}

// A fresh box is built on each call, so its buttons carry the texts of whichever translation is
// loaded at that moment.
QStringList BoxButtons() {
    QMessageBox box(QMessageBox::Question, QString(), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    return {box.button(QMessageBox::Yes)->text(), box.button(QMessageBox::No)->text(),
            box.button(QMessageBox::Cancel)->text()};
}

class QtTextsInLanguage : public test::ToolWindowsTest,
                          public ::testing::WithParamInterface<TQtTextsCase> {};

TEST_P(QtTextsInLanguage, BoxButtonsSpeakTheLanguageOrStayEnglish) {
    const TQtTextsCase& c = GetParam();
    // The return says whether a Qt translation was found for the language; the buttons follow it
    // either way.
    EXPECT_EQ(LoadQtTranslations(c.Language), c.Found);
    EXPECT_EQ(BoxButtons(), QStringList({c.Yes, c.No, c.Cancel}));
    // Back to English: the translation in use goes.
    EXPECT_FALSE(LoadQtTranslations(0));
    EXPECT_EQ(BoxButtons(), QStringList({"&Yes", "&No", "Cancel"}));
}

// Indices 0, 1 and 7 load nothing and keep Qt's English, while 2 and 3 give Russian and Turkish
// buttons.
INSTANTIATE_TEST_SUITE_P(Languages, QtTextsInLanguage,
                         ::testing::Values(TQtTextsCase{0, false, "&Yes", "&No", "Cancel"},
                                           TQtTextsCase{1, false, "&Yes", "&No",
                                                        "Cancel"},  // Qt has no Azerbaijani
                                           TQtTextsCase{2, true, "&Да", "&Нет", "Отмена"},
                                           TQtTextsCase{3, true, "&Evet", "&Hayır", "İptal"},
                                           TQtTextsCase{7, false, "&Yes", "&No", "Cancel"}));

TEST(QtLocaleName, FollowsTheTextTableOrder) {
    EXPECT_EQ(QtLocaleName(0), "en");
    EXPECT_EQ(QtLocaleName(1), "az");
    EXPECT_EQ(QtLocaleName(2), "ru");
    EXPECT_EQ(QtLocaleName(3), "tr");
    // An index outside the table falls back to English.
    EXPECT_EQ(QtLocaleName(-1), "en");
}

class QtTexts : public test::ToolWindowsTest {};

// The stored language at start-up, then a change in the settings dialog.
TEST_F(QtTexts, FollowTheStartUpLanguageAndALanguageChange) {
    // The language is stored before the main window is made, so start-up reads it from the
    // registry.
    AppRegistry().SetLanguageIndex(2);
    MainWindow();
    EXPECT_EQ(BoxButtons().mid(0, 2), QStringList({"&Да", "&Нет"}));
    QFileDialog files(nullptr, QString(), QString());
    // The non-native dialog is Qt's own widget, and its button box carries Qt's translated texts.
    files.setOption(QFileDialog::DontUseNativeDialog);
    const auto* buttons = files.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), "Отмена");

    TFormUserSettings dialog;
    dialog.show();
    dialog.fCmbLang->setCurrentIndex(3);
    // Apply must switch the language at once; CurrentLanguage is checked before the buttons.
    QTest::mouseClick(dialog.fBtnApply, Qt::LeftButton);
    ASSERT_EQ(CurrentLanguage(), 3);
    EXPECT_EQ(BoxButtons().mid(0, 2), QStringList({"&Evet", "&Hayır"}));
    // Index 1 loads no Qt translation, so the buttons go back to English.
    dialog.fCmbLang->setCurrentIndex(1);
    QTest::mouseClick(dialog.fBtnApply, Qt::LeftButton);
    EXPECT_EQ(BoxButtons().mid(0, 2), QStringList({"&Yes", "&No"}));
}

}  // namespace
}  // namespace korvane
