// Locks on the solved sample school through the window when there is no timetable: a
// shape change that clears it, an editor, an import, Save and Open, and F5. Every lock
// stays on the lesson it was made on, and the status line says what each change did.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>

#include "app/UnitFormEditClasses.h"
#include "app/UnitFormEditTeachers.h"
#include "app/UnitFormNewProject.h"
#include "app/UnitMain.h"
#include "document/KorvaneCommands.h"
#include "engine/UnitVyTableAtoms.h"
#include "platform/widgets/ScriptedDialogs.h"
#include "tests/app/ListEditorFixture.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/app/SchoolWorkbook.h"
#include "tests/document/SolvedSampleSchool.h"
#include "tests/platform/QStringPrinter.h"

namespace korvane {
namespace {

int WaitUntilClosed(QDialog& dialog) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 120000));
    return dialog.result();
}

// The row of the editor's list that shows text.
int RowOf(QTreeWidget& list, const QString& text) {
    for (int row = 0; row < list.topLevelItemCount(); ++row)
        for (int column = 0; column < list.columnCount(); ++column)
            if (list.topLevelItem(row)->text(column) == text) return row;
    ADD_FAILURE() << "no row " << text.toStdString();
    return 0;
}

// Each lock as "class subject (teachers, cell)" by the school's own lessons.
QStringList LockedLessons(const TKorvane_Project& project) {
    const std::vector<TAtomLesson> atoms = TAtomDecomposer(&project.Input()).Decompose().Atoms;
    QStringList names;
    for (const auto& [atomID, cell] : project.LockedSlots()) {
        EXPECT_LT(atomID, static_cast<std::int32_t>(atoms.size()));
        if (atomID < static_cast<std::int32_t>(atoms.size()))
            names << LessonName(project.Input(), atoms[static_cast<std::size_t>(atomID)], cell);
    }
    names.sort();
    return names;
}

class LockCarryWindow : public test::MainWindowFixture {
  protected:
    static void SetUpTestSuite() {
        test::MainWindowFixture::SetUpTestSuite();
        auto project = test::SolvedSampleSchool(20000, 200);
        Solved() = std::make_unique<QByteArray>();
        TKorvaneValueWriter writer(*Solved());
        project->WriteTo(writer);
    }
    static std::unique_ptr<QByteArray>& Solved() {
        static std::unique_ptr<QByteArray> bytes;
        return bytes;
    }

    void SetUp() override {
        test::MainWindowFixture::SetUp();
        test::FailOnUnscripted(fDialogs);
        ASSERT_TRUE(fFiles.isValid());
        ASSERT_TRUE(ShowWindow<test::TNoUpdateMainWindow>());
        fWindow->resize(1600, 1000);
        auto project = std::make_unique<TKorvane_Project>(psNew, QStringLiteral("Sample school"));
        TKorvaneValueReader reader(*Solved());
        project->ReadFrom(reader);
        SetCurrentProject(std::move(project));
        fWindow->RebuildSchedulePages();
        fWindow->UpdateCommandStates();
        LockFirstLessonsOf({"I", "II", "III"});
    }

    // The first placed lesson of each class, locked in its cell as the card menu locks it.
    void LockFirstLessonsOf(std::initializer_list<const char*> classes) {
        TKorvane_Project& project = *CurrentProject();
        const TScheduleResult& result = *project.Result();
        for (const char* name : classes) {
            for (const TAtomLesson& each : result.Atoms()) {
                // The lock's recheck hands the result new atoms: a copy of this one.
                const TAtomLesson atom = each;
                TClassInfo cls;
                project.Input().FindClass(atom.ClassID, cls);
                const TSchedule::Row& row = result.Schedule().ClassRow(atom.ClassID);
                const auto at = std::find(row.begin(), row.end(), atom.AtomID);
                if (cls.Name != name || at == row.end()) continue;
                const TSlotKey cell = result.Schedule().SlotFromIndex(static_cast<std::int32_t>(at - row.begin()));
                fLocked[name] = LessonName(project.Input(), atom, cell);
                project.ExecuteCommand(std::make_unique<TKorvaneToggleLockCommand>(atom.AtomID, cell, true));
                break;
            }
        }
        fWindow->RefreshAfterEdit();
        ASSERT_EQ(project.LockedSlots().size(), classes.size());
    }

    void DeleteRow(const QString& text, bool classes) {
        const auto script = [this, text](auto& dialog) {
            test::ClickRow(test::List(dialog), RowOf(test::List(dialog), text));
            fDialogs.Answers.push_back(TDialogAnswer::daYes);
            test::Click(dialog, "BtnDelete");
        };
        if (classes) {
            test::OnAcceptedDialog<TFormEditClasses>(fDialogs, script);
            fWindow->ActEditClasses();
        } else {
            test::OnAcceptedDialog<TFormEditTeachers>(fDialogs, script);
            fWindow->ActEditTeachers();
        }
        EXPECT_TRUE(fDialogs.ModalScripts.empty());
    }

    void Import(const test::TWorkbookChanges& changes) {
        const QString file = fFiles.filePath("school.xlsx");
        test::WriteWorkbook(file, test::SchoolWorkbook(CurrentProject()->Input(), changes));
        fDialogs.Answers.push_back(TDialogAnswer::daYes);
        fDialogs.Texts.push_back(file);
        fWindow->ActImportXlsx();
        ASSERT_EQ(CurrentProject()->Result(), nullptr);
    }

    void Shot(const char* name) { EXPECT_TRUE(fWindow->grab().save(QStringLiteral(KORVANE_BINARY_DIR "/%1.png").arg(name))); }

    QStringList Locked(std::initializer_list<const char*> classes) const {
        QStringList names;
        for (const char* name : classes) names << fLocked.at(name);
        names.sort();
        return names;
    }

    QTemporaryDir fFiles;
    TScriptedDialogs fDialogs;
    std::map<std::string, QString> fLocked;  // class -> its locked lesson, named
};

// Eight hours a day clear the timetable and keep the locks; a class delete then
// renumbers every lesson after it; F5 pins the lessons that were locked.
TEST_F(LockCarryWindow, AShapeChangeThenAClassDeleteThenARunKeepEachLockOnItsLesson) {
    test::OnAcceptedDialog<TFormNewProject>(fDialogs, [](TFormNewProject& form) { form.SpinHours->setValue(8); });
    fDialogs.Answers.push_back(TDialogAnswer::daYes);
    fWindow->ApplyProjectSettings();
    ASSERT_EQ(CurrentProject()->Result(), nullptr);
    // No outcome of the run that made the timetable: it is gone.
    EXPECT_EQ(fWindow->StatusText(), "Timetable cleared | Locks kept for the next run: 3");
    Shot("main-locks-shape-cleared");
    const QStringList locked = LockedLessons(*CurrentProject());
    ASSERT_EQ(locked.size(), 3);
    EXPECT_EQ(locked, Locked({"I", "II", "III"}));

    DeleteRow(QString::fromUtf8("Məktəbəhazırlıq"), true);
    EXPECT_EQ(LockedLessons(*CurrentProject()), locked);
    EXPECT_EQ(fWindow->StatusText(), "Locks kept for the next run: 3");

    fWindow->SolverBuilderSetup = [](TScheduleBuilder& builder) { builder.SetAttemptSeed(7); };
    fDialogs.Answers.push_back(TDialogAnswer::daYes);
    fDialogs.ModalScripts.push_back([](QDialog& d) { return WaitUntilClosed(d); });
    fWindow->ActScheduleRun();
    ASSERT_NE(CurrentProject()->Result(), nullptr);
    EXPECT_EQ(LockedLessons(*CurrentProject()), locked);
    // Each lock counted once; a lesson its cell refuses is named, and is one of them.
    const QString line = fWindow->StatusText();
    const QString counts = line.section(" | ", 2, 2);
    EXPECT_TRUE(counts.startsWith("Locked cards: ")) << line.toStdString();
    const QStringList numbers = QString(counts).remove(QRegularExpression("[^0-9 ]")).simplified().split(' ');
    ASSERT_EQ(numbers.size(), 2) << line.toStdString();
    EXPECT_EQ(numbers[0].toInt() + numbers[1].toInt(), 3) << line.toStdString();
    for (const QString& lesson : line.section("Locks not enforced: ", 1).split("; ", Qt::SkipEmptyParts))
        EXPECT_TRUE(locked.contains(lesson)) << lesson.toStdString();
    Shot("main-locks-shape-delete-run");
}

// A workbook of the same school, its rows turned around and class III renamed: the
// locks of I and II follow their lessons' names, III's goes and the line names it; a
// Save keeps that line; the file read back keeps the locks on the same lessons, and
// a class delete after it as well.
TEST_F(LockCarryWindow, AnImportThenSaveAndOpenKeepEachLockOnItsLesson) {
    Import({.Reversed = true, .Renamed = {{"III", "III-a"}}});
    const QString removed = "Locks removed, their lessons are no longer in the school: " + fLocked.at("III");
    const QString line = fWindow->StatusText();
    EXPECT_TRUE(line.startsWith("Import Excel: 12 / ")) << line.toStdString();
    EXPECT_TRUE(line.endsWith(" | Locks kept for the next run: 2 | " + removed)) << line.toStdString();
    EXPECT_EQ(LockedLessons(*CurrentProject()), Locked({"I", "II"}));
    Shot("main-locks-import");

    const QString path = fFiles.filePath("school.korvane");
    ASSERT_TRUE(fWindow->SaveProjectFile(path));
    EXPECT_EQ(fWindow->StatusText(), "Saved: " + path + " | Locks kept for the next run: 2 | " + removed);
    Shot("main-locks-import-saved");

    fWindow->OpenProjectFile(path);
    ASSERT_NE(CurrentProject(), nullptr);
    EXPECT_EQ(LockedLessons(*CurrentProject()), Locked({"I", "II"}));
    DeleteRow("I", true);
    EXPECT_EQ(LockedLessons(*CurrentProject()), Locked({"II"}));
    EXPECT_TRUE(fWindow->StatusText().endsWith("Locks removed, their lessons are no longer in the school: " +
                                               fLocked.at("I")))
        << fWindow->StatusText().toStdString();
}

// After an import that numbered every table anew, a teacher delete before any run drops
// the lock of that teacher's lesson at once, named as it was.
TEST_F(LockCarryWindow, ATeacherDeleteAfterAnImportNamesTheLockAtOnce) {
    Import({.Reversed = true, .Renamed = {}});
    ASSERT_EQ(LockedLessons(*CurrentProject()), Locked({"I", "II", "III"}));
    const QString lesson = fLocked.at("I");
    const QString teacher = lesson.section('(', 1).section(',', 0, 0).section('/', 0, 0);
    DeleteRow(teacher, false);
    EXPECT_FALSE(LockedLessons(*CurrentProject()).contains(lesson));
    EXPECT_TRUE(fWindow->StatusText().contains("Locks removed, their lessons are no longer in the school: " + lesson))
        << fWindow->StatusText().toStdString();
    Shot("main-locks-import-teacher-deleted");
}

}  // namespace
}  // namespace korvane
