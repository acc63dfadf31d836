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
#include "tests/document/SmallSchool.h"
#include "tests/platform/TempConfigHome.h"

namespace korvane {
namespace {

using test::Child;
using test::Click;
using test::ClickRow;
using test::List;

class EditorCommands : public test::TempConfigHomeTest {
  protected:
    static void SetUpTestSuite() { test::WidgetApp(); }
    void SetUp() override {
        test::TempConfigHomeTest::SetUp();
        ASSERT_TRUE(fRuntime.isValid());
        fOldRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", fRuntime.path().toUtf8());
        SetCurrentLanguage(0);
        // The version check at the first activation finds no server at once.
        AppRegistry().WriteStrValue(kSectionUpdate, QStringLiteral("ServerURL"),
                                    QStringLiteral("http://127.0.0.1:1"));
        fWindow = std::make_unique<TFormMain>(QStringList{QStringLiteral("Korvane")});
        fWindow->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return fWindow->Initialized(); }, 2000));
        auto project = test::MakeSmallSchool();
        project->RebuildGraphicsFromResult();
        project->SetIsModified(false);
        SetCurrentProject(std::move(project));
        fWindow->RebuildSchedulePages();
        fWindow->UpdateCaption();
        fWindow->UpdateCommandStates();
    }
    void TearDown() override {
        fWindow.reset();
        SetCurrentProject(nullptr);
        qputenv("XDG_RUNTIME_DIR", fOldRuntime);
        test::TempConfigHomeTest::TearDown();
    }
    // The next modal dialog is handed to script and closed.
    template <typename T>
    void OnDialog(std::function<void(T&)> script) {
        fDialogs.ModalScripts.push_back([script](QDialog& dialog) {
            T* typed = dynamic_cast<T*>(&dialog);
            EXPECT_NE(typed, nullptr) << dialog.objectName().toStdString();
            if (typed != nullptr) {
                typed->show();
                script(*typed);
            }
            return int{QDialog::Accepted};
        });
    }

    QTemporaryDir fRuntime;
    QByteArray fOldRuntime;
    test::TStrictDialogs fDialogs;
    std::unique_ptr<TFormMain> fWindow;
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
