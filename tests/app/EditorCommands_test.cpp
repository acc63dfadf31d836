// The editor commands of the main window's ribbon: each opens its dialog on the
// current project and the window shows what the edit changed.

#include <QLineEdit>
#include <QTabWidget>

#include "app/UnitFormEditClassSubjectValue.h"
#include "app/UnitFormEditClasses.h"
#include "app/UnitFormEditNamedItems.h"
#include "app/UnitMain.h"
#include "document/KorvaneAtomCard.h"
#include "document/UnitRegistry.h"
#include "platform/widgets/Ribbon.h"
#include "tests/app/ListEditorFixture.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/document/SmallSchool.h"

namespace korvane {
namespace {

using test::Child;
using test::Click;
using test::ClickRow;
using test::List;

class EditorCommands : public test::MainWindowFixture {
  protected:
    void SetUp() override {
        test::MainWindowFixture::SetUp();
        if (HasFatalFailure()) return;
        PointUpdateCheckNowhere();
        ASSERT_TRUE(ShowWindow());
        auto project = test::MakeSmallSchool();
        project->RebuildGraphicsFromResult();
        project->SetIsModified(false);
        SetCurrentProject(std::move(project));
        fWindow->RebuildSchedulePages();
        fWindow->UpdateCaption();
        fWindow->UpdateCommandStates();
    }
    // The next modal dialog is handed to script and closed.
    template <typename T>
    void OnDialog(std::function<void(T&)> script) {
        test::OnAcceptedDialog<T>(fDialogs, std::move(script));
    }

    test::TStrictDialogs fDialogs;
};

TEST_F(EditorCommands, SubjectsRenameTheCardsAndMarkTheCaption) {
    OnDialog<TFormEditNamedItems>([](TFormEditNamedItems& dialog) {
        ClickRow(List(dialog), 0);
        Child<QLineEdit>(dialog, "EditName").setText("Algebra");
        Click(dialog, "BtnUpdate");
    });
    ASSERT_TRUE(fWindow->fBtnSubjects->isEnabled());
    fWindow->fBtnSubjects->click();
    EXPECT_TRUE(fDialogs.ModalScripts.empty());
    EXPECT_TRUE(fWindow->windowTitle().endsWith(" *")) << fWindow->windowTitle().toStdString();
    for (const auto& card : CurrentProject()->GridSheets().at(0)->AtomCards())
        if (card->SubjectID() == test::kMath) EXPECT_EQ(card->SubjectText(), "Algebra");
    EXPECT_EQ(fWindow->PageControl->count(), 1);
}

TEST_F(EditorCommands, ClassesMoveAClassAndThePagesFollow) {
    OnDialog<TFormEditClasses>([](TFormEditClasses& dialog) {
        ClickRow(List(dialog), 1);
        Click(dialog, "fBtnUp");
    });
    fWindow->fBtnClasses->click();
    TClassInfo first;
    ASSERT_TRUE(CurrentProject()->Input().FindClass(1, first));
    EXPECT_EQ(first.Name, "5B");
    EXPECT_TRUE(fWindow->windowTitle().endsWith(" *"));
    EXPECT_EQ(fWindow->PageControl->count(), 1);
}

TEST_F(EditorCommands, EachCommandOpensItsDialog) {
    CurrentProject()->SetUseRoomMode(true);
    fWindow->UpdateCommandStates();
    const std::pair<TBarLargeButton*, const char*> commands[] = {
        {fWindow->fBtnSubjects, "FormEditNamedItems"},
        {fWindow->fBtnRooms, "FormEditNamedItems"},
        {fWindow->fBtnClasses, "FormEditClasses"},
        {fWindow->fBtnTeachers, "FormEditTeachers"},
        {fWindow->fBtnEarly, "FormEditClassSubjectValue"},
        {fWindow->fBtnConsec, "FormEditClassSubjectValue"},
        {fWindow->fBtnSplit, "FormEditClassSubjectValue"}};
    for (const auto& [button, dialogName] : commands) {
        ASSERT_TRUE(button->isEnabled()) << dialogName;
        fDialogs.ModalScripts.push_back([](QDialog&) { return int{QDialog::Rejected}; });
        button->click();
        ASSERT_FALSE(fDialogs.Boxes.empty()) << dialogName;
        EXPECT_EQ(fDialogs.Boxes.back().Type, TBoxType::btModal);
        EXPECT_EQ(fDialogs.Boxes.back().Text, dialogName);
        fDialogs.Boxes.clear();
    }
}

}  // namespace
}  // namespace korvane
