// The imports' memory on workbooks within every cap that cost a reader of whole
// trees gigabytes. Each test runs in a process of its own (one ctest test per
// test), and the workbook is written by a child process, so the peak resident
// size the test reads is that of the import alone.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>

#include "designer/KorvaneXlsxImport.h"
#include "designer/UnitFormImportMapping.h"
#include "document/KorvaneClasses.h"
#include "document/UnitTranslate.h"
#include "platform/WorkbookReader.h"
#include "tests/platform/LargeWorkbooks.h"

namespace korvane {
namespace {

using test::TLargeWorkbook;

constexpr long kGoalMiB = 300;

long PeakResidentMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;  // kilobytes on Linux
}

class XlsxImportMemory : public ::testing::Test {
  protected:
    void SetUp() override { SetCurrentLanguage(0); }

    QString WriteInChild(TLargeWorkbook kind, const QStringList& sheetNames) {
        const QString path = fDir.filePath(QStringLiteral("large.xlsx"));
        const pid_t child = fork();
        if (child == 0) {
            try {
                test::WriteLargeWorkbook(kind, path, sheetNames);
            } catch (...) {
                _exit(1);
            }
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the workbook was not written";
        return path;
    }

    QStringList Import(const QString& path) {
        QStringList errors;
        ImportFromXlsx(&fProject, path, errors);
        return errors;
    }

    QTemporaryDir fDir;
    TKorvane_Project fProject{psNew, "School"};
};

QStringList FixedLayoutSheets() {
    return {ClassesSheetName(), SubjectsSheetName(), TeachersSheetName(), LoadsSheetName()};
}

TEST_F(XlsxImportMemory, FourSheetsOfNumberCellsImportWithinTheGoal) {
    const QString path = WriteInChild(TLargeWorkbook::lwFourSheetsOfNumbers, FixedLayoutSheets());
    const QStringList errors = Import(path);
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_FALSE(errors.front().startsWith(FileNotOpenedText())) << errors.front().toStdString();
    ASSERT_EQ(fProject.Input().ClassCount(), 1);  // every row names class "1"
    EXPECT_EQ(fProject.Input().AllClasses()[0].Name, "1");
    EXPECT_LT(PeakResidentMiB(), kGoalMiB);
}

TEST_F(XlsxImportMemory, ASheetOfSharedTextImportsWithinTheGoalByEitherImport) {
    const QString path =
        WriteInChild(TLargeWorkbook::lwSheetOfSharedText, {ClassesSheetName()});
    // The whole sheet is read, and then the workbook, lacking the other three sheets,
    // is refused.
    const QStringList fixed = Import(path);
    ASSERT_FALSE(fixed.isEmpty());
    EXPECT_TRUE(fixed.contains("Sinif \"x\" təkrarlanır (sətir 3)."));
    EXPECT_EQ(fixed.back(), TextOf(386));
    EXPECT_EQ(fProject.Input().ClassCount(), 0);

    TImportMapping mapping;
    for (TMappedSheet* sheet : {&mapping.Classes, &mapping.Subjects, &mapping.Teachers, &mapping.Loads})
        *sheet = {ClassesSheetName(), 1};
    mapping.ClassDays = 25;
    mapping.LoadHours = 25;
    // Every row is read; its hours ("x") are none, so no load comes and nothing is
    // imported.
    const QStringList mapped = ImportMapped(fProject, path, mapping);
    ASSERT_FALSE(mapped.isEmpty());
    EXPECT_EQ(mapped.front(), "Sinif \"x\" təkrarlanır.");
    EXPECT_TRUE(mapped.contains("Yük (sətir 1): saat dəyəri keçərsizdir."));
    EXPECT_EQ(mapped.back(), TextOf(386));
    EXPECT_LT(PeakResidentMiB(), kGoalMiB);
}

TEST_F(XlsxImportMemory, AWorkbookOfManySheetNamesOffersTheFirstWithinTheGoal) {
    const QString path = WriteInChild(TLargeWorkbook::lwManySheetNames, {});
    const QStringList names = TWorkbookReader(path).SheetNames();
    ASSERT_EQ(names.size(), TWorkbookReader::kMaxSheets);
    EXPECT_EQ(names.front(), "S1");
    // None of the four needed sheets is among them: a line each, and the refusal.
    EXPECT_EQ(Import(path).size(), 4 + 1);
    EXPECT_LT(PeakResidentMiB(), kGoalMiB);
}

}  // namespace
}  // namespace korvane
