// The imports' memory on workbooks within every cap that cost a reader of whole
// trees gigabytes, and on workbooks that try the reader's bounds (depth,
// attributes, text length, blank runs, names). Each test runs in a process of its
// own (one ctest test per test), and the workbook is written by a child process,
// so the peak resident size the test reads is that of the import alone. Times are
// the process's own processor time, so a loaded machine does not fail them.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <ostream>

#include "designer/KorvaneXlsxImport.h"
#include "designer/UnitFormImportMapping.h"
#include "document/KorvaneClasses.h"
#include "document/UnitTranslate.h"
#include "platform/WorkbookReader.h"
#include "tests/platform/LargeWorkbooks.h"
#include "tests/platform/ProcessCost.h"

namespace korvane {
namespace test {
void PrintTo(const THostileShape& shape, std::ostream* os) {
    *os << shape.Name;
}
}  // namespace test

namespace {

using test::TLargeWorkbook;

constexpr long kGoalMiB = 300;

// Instrumented builds run several times slower; the memory goal holds for them all.
constexpr double kImportGoalSeconds = 2.0 * test::kSanitizerSlowdown;
constexpr double kBrowseGoalSeconds = 1.0 * test::kSanitizerSlowdown;

long PeakResidentMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;  // kilobytes on Linux
}

using test::SecondsOf;

class XlsxImportMemory : public ::testing::Test {
  protected:
    void SetUp() override { SetCurrentLanguage(0); }

    QString WriteInChild(TLargeWorkbook kind, const QStringList& sheetNames) {
        return WriteInChild([&](const QString& path) { test::WriteLargeWorkbook(kind, path, sheetNames); });
    }

    template <typename Write>
    QString WriteInChild(Write write) {
        const QString path = fDir.filePath(QStringLiteral("large.xlsx"));
        const pid_t child = fork();
        if (child == 0) {
            try {
                write(path);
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

TEST_F(XlsxImportMemory, AWorkbookOfTooManyEntriesIsRefusedByBothImportsWithinTheGoal) {
    const QString path = WriteInChild(TLargeWorkbook::lwManyEntries, {});
    const QString damaged = TWorkbookReader::DamagedText(QFileInfo(path).fileName());
    QString browsed;
    try {
        TWorkbookReader reader(path);
    } catch (const EWorkbookRead& e) {
        browsed = QString::fromUtf8(e.what());
    }
    EXPECT_EQ(browsed, damaged);
    EXPECT_EQ(Import(path), QStringList{FileNotOpenedText() + damaged});
    TImportMapping mapping;
    for (TMappedSheet* sheet : {&mapping.Classes, &mapping.Subjects, &mapping.Teachers, &mapping.Loads})
        *sheet = {"S1", 1};
    const QStringList mapped = ImportMapped(fProject, path, mapping);
    ASSERT_FALSE(mapped.isEmpty());
    EXPECT_EQ(mapped.front(), FileNotOpenedText() + damaged);
    EXPECT_EQ(fProject.Input().ClassCount(), 0);
    EXPECT_LT(PeakResidentMiB(), kGoalMiB);
}

class XlsxImportBounds : public XlsxImportMemory,
                         public ::testing::WithParamInterface<test::THostileShape> {};

TEST_P(XlsxImportBounds, ImportsOrIsRefusedAndBrowsesWithinTheGoals) {
    const test::THostileShape& shape = GetParam();
    const QString path = WriteInChild(
        [&](const QString& file) { test::WriteHostileWorkbook(shape, file, FixedLayoutSheets()); });

    QStringList names;
    const double browse = SecondsOf([&] {
        try {
            names = TWorkbookReader(path).SheetNames();
        } catch (const EWorkbookRead& e) {
            names = QStringList{QString::fromUtf8(e.what())};
        }
    });
    const bool workbookPart = shape.Kind == test::THostileWorkbook::hwDeepWorkbookPart ||
                              shape.Kind == test::THostileWorkbook::hwManyAttributesWorkbook;
    EXPECT_EQ(names, workbookPart ? QStringList{TWorkbookReader::DamagedText("xl/workbook.xml")}
                                  : FixedLayoutSheets());

    QStringList errors;
    const double import = SecondsOf([&] { errors = Import(path); });
    if (shape.Refused) {
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors.front().startsWith(FileNotOpenedText() + "İş kitabı zədələnib: "))
            << errors.front().toStdString();
        EXPECT_EQ(fProject.Input().ClassCount(), 0);
    } else {
        // Read whole: cut names and repeats may be said, but no failure and no refusal.
        EXPECT_FALSE(errors.join(u'\n').contains(FileNotOpenedText())) << errors.join(u'\n').toStdString();
        EXPECT_FALSE(errors.contains(NothingImportedText()));
        EXPECT_EQ(fProject.Input().LoadCount(), 1);
        const int classes = shape.Kind == test::THostileWorkbook::hwLongestNames ? test::kLongestNameRows
                            : shape.Kind == test::THostileWorkbook::hwBlankRunsSheet ? 2
                                                                                      : 1;
        EXPECT_EQ(fProject.Input().ClassCount(), classes);
        for (const TClassInfo& c : fProject.Input().AllClasses())
            EXPECT_LE(QString::fromStdString(c.Name).size(), kMaxNameLength);
    }
    EXPECT_LT(browse, kBrowseGoalSeconds);
    EXPECT_LT(import, kImportGoalSeconds);
    EXPECT_LT(PeakResidentMiB(), kGoalMiB);
    std::printf("%s: browse %.2f s, import %.2f s, peak %ld MiB\n", shape.Name, browse, import,
                PeakResidentMiB());
}

INSTANTIATE_TEST_SUITE_P(HostileShapes, XlsxImportBounds, ::testing::ValuesIn(test::kHostileShapes),
                         [](const ::testing::TestParamInfo<test::THostileShape>& info) {
                             return std::string(info.param.Name);
                         });

}  // namespace
}  // namespace korvane
