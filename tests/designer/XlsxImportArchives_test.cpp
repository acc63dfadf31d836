// Browse and both imports on archives of odd end records and directories: each
// refused with its line, leaving the school as it was, or read as a workbook;
// each within a bound of processor time and of memory, whatever the archive's
// size. Times are the process's own processor time, so a loaded machine does not
// fail them; memory is the growth of the peak resident size past where it stood.

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

#include "designer/KorvaneXlsxImport.h"
#include "designer/UnitFormImportMapping.h"
#include "document/KorvaneClasses.h"
#include "document/UnitTranslate.h"
#include "engine/UnitVyTableJson.h"
#include "platform/WorkbookReader.h"
#include "tests/document/SmallSchool.h"
#include "tests/platform/ProcessCost.h"
#include "tests/platform/QStringPrinter.h"
#include "tests/platform/ZipArchiveShapes.h"

namespace korvane {
namespace {

using test::TArchiveCase;

constexpr double kGoalSeconds = 0.3 * test::kSanitizerSlowdown;
constexpr long kGoalKiB = 50 * 1024;

using test::CostOf;

QStringList FixedLayoutSheets() {
    return {ClassesSheetName(), SubjectsSheetName(), TeachersSheetName(), LoadsSheetName()};
}

class XlsxImportArchives : public ::testing::TestWithParam<TArchiveCase> {
  protected:
    void SetUp() override {
        SetCurrentLanguage(0);
        test::FillSmallSchoolInput(fProject.Input());
        fProject.SetIsModified(false);
        fBefore = ToJson(fProject.Input());
    }

    // The line a reader that takes the archive's own end record gives, empty for a workbook.
    QString ExpectedLine(const QString& path) const {
        const TArchiveCase& c = GetParam();
        if (!c.Failure) return c.Entries > 0 ? QString() : TWorkbookReader::NotAWorkbookText();
        return *c.Failure == TZipFailure::zfNotZip ? TWorkbookReader::NotAWorkbookText()
                                                   : TWorkbookReader::DamagedText(QFileInfo(path).fileName());
    }

    void ExpectWithinTheGoals(const char* step, const std::pair<double, long>& cost) {
        EXPECT_LT(cost.first, kGoalSeconds) << step;
        EXPECT_LT(cost.second, kGoalKiB) << step;
        std::printf("%s: %.3f s, peak %+ld KiB\n", step, cost.first, cost.second);
    }

    QTemporaryDir fDir;
    TKorvane_Project fProject{psNew, "School"};
    std::string fBefore;
};

TEST_P(XlsxImportArchives, BrowseAndBothImportsRefuseOrReadItWithinTheGoals) {
    const QString path = fDir.filePath("archive.xlsx");
    test::WriteAll(path, GetParam().Make());
    const QString line = ExpectedLine(path);

    QString browsed;
    ExpectWithinTheGoals("Browse", CostOf([&] {
        try {
            browsed = TWorkbookReader(path).SheetNames().join(u'|');
        } catch (const EWorkbookRead& e) {
            browsed = QString::fromUtf8(e.what());
        }
    }));
    EXPECT_EQ(browsed, line.isEmpty() ? FixedLayoutSheets().join(u'|') : line);

    QStringList errors;
    ExpectWithinTheGoals("fixed import", CostOf([&] { ImportFromXlsx(&fProject, path, errors); }));
    if (!line.isEmpty()) {
        EXPECT_EQ(errors, QStringList{FileNotOpenedText() + line});
        EXPECT_TRUE(ToJson(fProject.Input()) == fBefore);
        EXPECT_FALSE(fProject.IsModified());
    } else {
        EXPECT_EQ(errors, QStringList());
        EXPECT_EQ(fProject.Input().ClassCount(), 1) << ToJson(fProject.Input());
        EXPECT_EQ(fProject.Input().LoadCount(), 1);
    }

    const std::string beforeMapped = ToJson(fProject.Input());
    TImportMapping mapping;
    for (TMappedSheet* sheet : {&mapping.Classes, &mapping.Subjects, &mapping.Teachers, &mapping.Loads})
        *sheet = {ClassesSheetName(), 2};
    QStringList mapped;
    ExpectWithinTheGoals("mapping import", CostOf([&] { mapped = ImportMapped(fProject, path, mapping); }));
    if (!line.isEmpty()) {
        EXPECT_EQ(mapped.value(0), FileNotOpenedText() + line);
        EXPECT_TRUE(ToJson(fProject.Input()) == beforeMapped);
    } else {
        EXPECT_FALSE(mapped.join(u'\n').contains(FileNotOpenedText())) << mapped.join(u'\n').toStdString();
        EXPECT_EQ(fProject.Input().ClassCount(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Archives, XlsxImportArchives,
                         ::testing::ValuesIn(test::ArchiveCases({"Classes", "Subjects", "Teachers", "Loads"})),
                         test::TArchiveCaseName());

}  // namespace
}  // namespace korvane
