/*
 * Checks the dialog layer: turning pipe-separated description/pattern pairs into Qt filter
 * strings, setting up a real QMessageBox and QFileDialog from a kind or a TFileDialogRequest, and
 * the TScriptedDialogs fake. As these tests expect, while a TScriptedDialogs lives AppDialogs()
 * goes to it. It answers from Answers, Texts and ModalScripts in call order, records each box in
 * Boxes, and passes boxes it has no script for to OnUnscripted and Unscripted(). Tests that create
 * widgets call test::WidgetApp() first.
 */
#include "platform/widgets/Dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

#include "platform/widgets/ScriptedDialogs.h"
#include "tests/platform/WidgetApp.h"

namespace korvane {
namespace {

// One filter in pipe form and the exact Qt filter string expected from it.
struct FilterCase {
    const char* Vcl;
    const char* Qt;
};

class QtFileFilterTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(QtFileFilterTest, TurnsPairsIntoQtFilters) {
    EXPECT_EQ(QtFileFilter(QString::fromUtf8(GetParam().Vcl)), QString::fromUtf8(GetParam().Qt));
}

// Traced by the cases: a pattern list is added in parentheses after its description, "*.*" becomes
// "*", ";" between patterns becomes a space, and pairs are joined by ";;". A description with no
// pattern after it yields an empty filter, as an empty input does.
INSTANTIATE_TEST_SUITE_P(
    Filters, QtFileFilterTest,
    ::testing::Values(FilterCase{"Korvane project (*.korvane)|*.korvane|All files (*.*)|*.*",
                                 "Korvane project (*.korvane);;All files (*)"},
                      FilterCase{"Excel workbook|*.xlsx", "Excel workbook (*.xlsx)"},
                      FilterCase{"Pictures (*.png;*.jpg)|*.png;*.jpg", "Pictures (*.png *.jpg)"},
                      FilterCase{"", ""}, FilterCase{"Dangling description", ""}));

// A box given plain text shows markup as written (every "<" and "href" takes
// room); left to Qt's guess, the same text becomes a link and bold letters.
TEST(MessageBoxes, ABoxOfPlainTextShowsMarkupAsWritten) {
    test::WidgetApp();
    const QString text = "HTTP 404: <a href=\"file:///etc\">Click</a> <b>here</b>";
    // Each call builds a fresh box, so the two widths are measured on boxes that share nothing;
    // the label is found by the object name QMessageBox gives its text label.
    const auto shownWidth = [&](Qt::TextFormat format) {
        QMessageBox box;
        ConfigureMessageBox(box, text, TMsgKind::mkError, format);
        box.show();
        const QLabel* label = box.findChild<QLabel*>("qt_msgbox_label");
        EXPECT_NE(label, nullptr);
        // Returning 0 keeps the lambda going after the non-fatal check, and the width comparison
        // below then fails as well.
        if (!label) return 0;
        EXPECT_EQ(label->textFormat(), format);
        EXPECT_EQ(label->text(), text);
        EXPECT_EQ(box.icon(), QMessageBox::Critical);
        return label->sizeHint().width();
    };
    const int plain = shownWidth(Qt::PlainText);
    const int guessed = shownWidth(Qt::AutoText);
    // Plain text must be wider by at least the advance of the anchor markup, which only plain text
    // draws as characters.
    EXPECT_GT(plain,
              guessed + QFontMetrics(QApplication::font()).horizontalAdvance("<a href=\"\">"));
}

TEST(FileDialogs, SpecBecomesTheDialogsFilterSuffixAndOptions) {
    test::WidgetApp();
    TFileDialogRequest request;
    request.Title = "Save As";
    request.Filter = "Korvane project (*.korvane)|*.korvane|All files (*.*)|*.*";
    request.DefaultSuffix = "korvane";
    request.OverwritePrompt = true;
    // The same dialog is configured twice, so turning OverwritePrompt off must set
    // DontConfirmOverwrite, and turning it on must leave it cleared.
    QFileDialog save;
    ConfigureFileDialog(save, request, true);
    EXPECT_EQ(save.windowTitle(), "Save As");
    EXPECT_EQ(save.nameFilters(), QStringList({"Korvane project (*.korvane)", "All files (*)"}));
    EXPECT_EQ(save.defaultSuffix(), "korvane");
    EXPECT_EQ(save.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_FALSE(save.testOption(QFileDialog::DontConfirmOverwrite));
    request.OverwritePrompt = false;
    ConfigureFileDialog(save, request, true);
    EXPECT_TRUE(save.testOption(QFileDialog::DontConfirmOverwrite));

    request.FileMustExist = true;
    QFileDialog open;
    // The third argument false asks for an open dialog; FileMustExist then chooses between
    // ExistingFile and AnyFile.
    ConfigureFileDialog(open, request, false);
    EXPECT_EQ(open.acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(open.fileMode(), QFileDialog::ExistingFile);
    request.FileMustExist = false;
    ConfigureFileDialog(open, request, false);
    EXPECT_EQ(open.fileMode(), QFileDialog::AnyFile);
}

TEST(ScriptedDialogs, AnswersFromTheScriptAndRecordsEveryBox) {
    TScriptedDialogs fake;
    // Answers are taken in call order: daYes for AskYesNo, daNo for AskYesNoCancel. Texts answer
    // the two file dialogs in order, nullopt standing for a cancelled save.
    fake.Answers = {TDialogAnswer::daYes, TDialogAnswer::daNo};
    fake.Texts = {QStringLiteral("/tmp/a.korvane"), std::nullopt};
    EXPECT_TRUE(AppDialogs().AskYesNo("Build schedule?"));
    EXPECT_EQ(AppDialogs().AskYesNoCancel("Save?"), TDialogAnswer::daNo);
    TFileDialogRequest request;
    request.Title = "Open";
    request.Filter = "Korvane project (*.korvane)|*.korvane";
    EXPECT_EQ(AppDialogs().OpenFileName(request), QStringLiteral("/tmp/a.korvane"));
    EXPECT_EQ(AppDialogs().SaveFileName(request), std::nullopt);  // scripted as cancelled
    AppDialogs().Message("Saved", TMsgKind::mkError);

    // Every call adds one box, Message included, though it takes no answer; index 2 is the open
    // dialog, which keeps the request's filter.
    ASSERT_EQ(fake.Boxes.size(), 5u);
    EXPECT_EQ(fake.Boxes[0].Type, TBoxType::btYesNo);
    EXPECT_EQ(fake.Boxes[0].Kind, TMsgKind::mkConfirmation);
    EXPECT_EQ(fake.Boxes[0].Text, "Build schedule?");
    EXPECT_EQ(fake.Boxes[2].File.Filter, request.Filter);
    EXPECT_EQ(fake.Boxes[3].Type, TBoxType::btSave);
    EXPECT_EQ(fake.Boxes[4].Kind, TMsgKind::mkError);
    EXPECT_TRUE(fake.Unscripted().empty());
}

// With nothing scripted, each call gets the answer a cancelled box would give: false, daCancel,
// nullopt or Rejected. All six calls are reported.
TEST(ScriptedDialogs, UnscriptedBoxesGetTheCancelAnswerAndAreReported) {
    TScriptedDialogs fake;
    int reported = 0;
    fake.OnUnscripted = [&](const TRecordedBox&) { ++reported; };
    EXPECT_FALSE(AppDialogs().AskYesNo("Delete?"));
    EXPECT_EQ(AppDialogs().AskYesNoCancel("Save?"), TDialogAnswer::daCancel);
    EXPECT_EQ(AppDialogs().InputQuery("Name", "Name:", "x"), std::nullopt);
    EXPECT_EQ(AppDialogs().ChooseFolder("Folder", "/"), std::nullopt);
    EXPECT_EQ(AppDialogs().ChooseColor(Qt::red), std::nullopt);
    // Only the QDialog needs a widget application; the earlier boxes are answered by the fake
    // without any widget.
    test::WidgetApp();
    QDialog dialog;
    dialog.setObjectName("FormNewProject");
    EXPECT_EQ(AppDialogs().ExecModal(dialog), QDialog::Rejected);
    EXPECT_EQ(reported, 6);
    ASSERT_EQ(fake.Unscripted().size(), 6u);
    // An unscripted modal dialog is recorded under the dialog's object name.
    EXPECT_EQ(fake.Unscripted().back().Text, "FormNewProject");
}

TEST(ScriptedDialogs, ModalScriptDrivesTheShownDialog) {
    test::WidgetApp();
    TScriptedDialogs fake;
    QDialog dialog;
    auto* edit = new QLineEdit(&dialog);
    // The script runs while the dialog is shown, and its return value becomes ExecModal's result;
    // afterwards the dialog is hidden and carries that result.
    fake.ModalScripts.push_back([&](QDialog& d) {
        EXPECT_TRUE(d.isVisible());
        edit->setText("typed");
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(AppDialogs().ExecModal(dialog), QDialog::Accepted);
    EXPECT_EQ(edit->text(), "typed");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// Destroying the inner fake must hand AppDialogs() back to the outer one, so "outer" lands in the
// outer fake's Boxes.
TEST(ScriptedDialogs, NestedFakesRestoreTheirPredecessor) {
    TScriptedDialogs outer;
    {
        TScriptedDialogs inner;
        AppDialogs().Message("inner");
        EXPECT_EQ(inner.Boxes.size(), 1u);
    }
    AppDialogs().Message("outer");
    EXPECT_EQ(outer.Boxes.size(), 1u);
}

}  // namespace
}  // namespace korvane
