/*
 * Tests the workbook model and its saving to XLSX. The model tests check sheet lookup, sheet
 * deletion and cell value kinds directly. Each save test writes a file into a fresh temporary
 * folder, reads single package parts back through XlsxPart and matches exact XML snippets.
 * Leftovers then checks that only the expected files remain in that folder, so a failed or refused
 * save must leave the old target untouched and no temporary file beside it. Refusals arrive as
 * EWorkbook, whose message names the target path and then the cause.
 */
#include "platform/Workbook.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "tests/platform/XlsxParts.h"

namespace korvane {
namespace {

using test::XlsxPart;

// Gives an empty array when the file cannot be opened, so a missing file compares unequal to any
// expected contents.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// On failure, ASSERT_TRUE returns only from this helper; the calling test carries on and its later
// checks fail instead.
void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A sheet using every feature the writer offers, with the values the timetable
// export uses.
void FillTimetableLikeSheet(TWorksheet& sheet) {
    // Cell coordinates are row then column, counted from zero: (4, 2) below is expected as C5, and
    // the merge {0, 0, 0, 2} as A1:C1.
    TWorkbookCell& title = sheet.CreateCell(0, 0);
    title.SetText(QStringLiteral("School – All"));
    TCellStyle& style = title.Style();
    style.FontName = QStringLiteral("Segoe UI Semibold");
    style.FontSize = 14;
    style.Bold = true;
    style.SetFontColor(clBlack);
    // The styles part is expected to hold the three bytes of this value in reverse order behind
    // FF, as fgColor FF98B8C8.
    style.SetFill(0xC8B898);
    style.HorzAlign = TCellHorzAlign::Center;
    style.VertAlign = TCellVertAlign::Center;
    style.SetAllBorders(TCellBorder::Thin);
    sheet.MergeCells({0, 0, 0, 2});
    // The CR of this CRLF is expected in the shared strings as the escape _x000D_, while the LF
    // stays as it is.
    sheet.SetCellText(3, 1, QStringLiteral("1\r\n08:00"));
    sheet.SetCellNumber(4, 2, 2.5);
    sheet.CreateCell(5, 2).Style().SetAllBorders(TCellBorder::Thin);
    // Expected as ht="27", three quarters of the given value; the width of column 2 is expected on
    // col 3 as 18.5703125.
    sheet.SetRowHeight(0, 36);
    sheet.SetColumnWidth(2, 130);
    sheet.FreezePanes(2, 1);
    TWorksheetPrintSetup& print = sheet.PrintSetup();
    print.Landscape = true;
    print.PaperSize = 9;
    print.FitToPage = true;
    print.FitToWidth = 1;
    print.FitToHeight = 0;
    print.MarginsSet = true;
    print.MarginLeft = print.MarginRight = print.MarginTop = print.MarginBottom = 0.4;
    print.MarginHeader = print.MarginFooter = 0.2;
    // The expected oddHeader shows that EscapeHeaderFooterText doubles each ampersand and puts a
    // zero-width space after the pair. The written text is then shown as it is instead of being
    // read as header codes.
    print.HeaderLeft = EscapeHeaderFooterText(QStringLiteral("R&G &[Picture]"));
    // &A here, and &P and &N in the footer, are left unescaped. The writer puts &L or &C in front
    // of each section's text.
    print.HeaderCenter = QStringLiteral("&A");
    print.FooterCenter = QStringLiteral("&P / &N");
}

// The lookup ignores case even for non-ASCII letters such as ğ against Ğ, but it needs the whole
// name: "Sheet" does not find Sheet1.
TEST(WorkbookModel, StartsWithSheet1AndFindsSheetsWithoutRegardToCase) {
    TWorkbook book;
    ASSERT_EQ(book.SheetCount(), 1);
    EXPECT_EQ(book.Sheet(0).Name(), QStringLiteral("Sheet1"));
    book.AddSheet(QStringLiteral("Ağ 5A"));
    EXPECT_EQ(book.IndexOfSheet(QStringLiteral("aĞ 5a")), 1);
    EXPECT_EQ(book.FindSheet(QStringLiteral("SHEET1")), &book.Sheet(0));
    EXPECT_EQ(book.FindSheet(QStringLiteral("Sheet")), nullptr);
}

TEST(WorkbookModel, DeletingSheetsKeepsTheActiveSheet) {
    struct Case {
        int active, deleted;
        QString expectedActive;
    };
    // Every case starts from sheets A, B and C. An active sheet after the deleted one moves down
    // with it: with 2 active, deleting 0 keeps C. Deleting the active sheet selects the one before
    // it, or the new first sheet when it was first: deleting active 1 gives A, deleting active 0
    // gives B.
    for (const Case& c : {Case{2, 0, "C"}, Case{0, 2, "A"}, Case{1, 1, "A"}, Case{0, 0, "B"}}) {
        TWorkbook book;
        book.Sheet(0).SetName(QStringLiteral("A"));
        book.AddSheet(QStringLiteral("B"));
        book.AddSheet(QStringLiteral("C"));
        book.SetActiveSheetIndex(c.active);
        book.DeleteSheet(c.deleted);
        EXPECT_EQ(book.Sheet(book.ActiveSheetIndex()).Name(), c.expectedActive)
            << "active " << c.active << ", deleted " << c.deleted;
    }
}

TEST(WorkbookModel, CellsKeepOneValueKind) {
    TWorksheet sheet(QStringLiteral("S"));
    sheet.SetCellNumber(1, 1, 4);
    // Setting text over a number turns the cell into a text cell and clears its number to 0.
    sheet.SetCellText(1, 1, QStringLiteral("x"));
    const TWorkbookCell* cell = sheet.FindCell(1, 1);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->Kind(), TCellValueKind::Text);
    EXPECT_EQ(cell->Number(), 0);
    // A cell that was never created gives null, not an empty cell.
    EXPECT_EQ(sheet.FindCell(0, 1), nullptr);
}

class WorkbookSave : public ::testing::Test {
  protected:
    // Each test gets its own temporary folder; SetUp stops the test when the folder could not be
    // made.
    void SetUp() override { ASSERT_TRUE(fDir.isValid()); }
    QString PathOf(const QString& name) const { return fDir.filePath(name); }
    // Hidden files are listed too, so a hidden temporary file left by a save would also show up.
    QStringList Leftovers() const {
        return QDir(fDir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    QTemporaryDir fDir;
};

TEST_F(WorkbookSave, WritesSheetsInOrderWithTheActiveOne) {
    TWorkbook book;
    book.AddSheet(QStringLiteral("Ağ & Co"));
    book.AddSheet(QStringLiteral("Third"));
    // Deleting the default Sheet1 leaves two sheets, whose sheetIds are renumbered from 1 in their
    // order. Active index 1 then picks Third, and the ampersand in the first name is escaped as
    // &amp; in workbook.xml.
    book.DeleteSheet(0);
    book.SetActiveSheetIndex(1);
    const QString file = PathOf("order.xlsx");
    book.SaveToFile(file);

    const QString workbook = XlsxPart(file, "xl/workbook.xml");
    EXPECT_TRUE(workbook.contains(R"(activeTab="1")")) << workbook.toStdString();
    const auto first = workbook.indexOf(R"(<sheet name="Ağ &amp; Co" sheetId="1")");
    const auto second = workbook.indexOf(R"(<sheet name="Third" sheetId="2")");
    EXPECT_GE(first, 0) << workbook.toStdString();
    EXPECT_GT(second, first);
    EXPECT_FALSE(workbook.contains("Sheet1"));
    // Only the target remains, so the save left no temporary file behind.
    EXPECT_EQ(Leftovers(), QStringList{"order.xlsx"});
}

TEST_F(WorkbookSave, WritesCellsMergesSizesPanesAndPrintSetup) {
    TWorkbook book;
    FillTimetableLikeSheet(book.Sheet(0));
    const QString file = PathOf("full.xlsx");
    book.SaveToFile(file);

    // Each snippet is matched as an exact substring, so attribute order and number formatting in
    // the written XML both matter.
    const QString sheet = XlsxPart(file, "xl/worksheets/sheet1.xml");
    for (
        const char* expected : {
            R"(<pane xSplit="2" ySplit="3" topLeftCell="C4" activePane="bottomRight" state="frozen"/>)",
            R"(<col min="3" max="3" width="18.5703125" customWidth="1"/>)",
            R"(<row r="1" spans="1:3" ht="27" customHeight="1">)",
            R"(<c r="C5"><v>2.5</v></c>)",
            R"(<mergeCell ref="A1:C1"/>)",
            R"(<pageMargins left="0.4" right="0.4" top="0.4" bottom="0.4" header="0.2" footer="0.2"/>)",
            R"(<pageSetup paperSize="9" fitToHeight="0" orientation="landscape"/>)",
            R"(<pageSetUpPr fitToPage="1"/>)",
            "<oddHeader>&amp;LR&amp;&amp;\u200BG &amp;&amp;\u200B[Picture]&amp;C&amp;A</oddHeader>",
            R"(<oddFooter>&amp;C&amp;P / &amp;N</oddFooter>)",
        })
        EXPECT_TRUE(sheet.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                 << sheet.toStdString();
    const QString strings = XlsxPart(file, "xl/sharedStrings.xml");
    EXPECT_TRUE(strings.contains("1_x000D_\n08:00")) << strings.toStdString();
    const QString styles = XlsxPart(file, "xl/styles.xml");
    EXPECT_TRUE(styles.contains(R"(<fgColor rgb="FF98B8C8"/>)")) << styles.toStdString();
    EXPECT_TRUE(styles.contains(R"(<name val="Segoe UI Semibold"/>)"));
}

TEST_F(WorkbookSave, NumbersUseAPointUnderADecimalCommaLocale) {
    const std::string locale = test::CommaLocale();
    // Skipped, not failed, where no comma locale is installed and none can be built.
    if (locale.empty()) GTEST_SKIP() << "no locale with a decimal comma is available";
    TWorkbook book;
    FillTimetableLikeSheet(book.Sheet(0));
    const QString file = PathOf("comma.xlsx");
    {
        test::CommaNumericScope comma(locale);
        char probe[16];
        // Confirms that the comma locale really applies to printf-style formatting before the
        // save. The later expectations of a point then prove that the writer does not follow the
        // process locale.
        std::snprintf(probe, sizeof probe, "%.1f", 0.5);
        ASSERT_STREQ(probe, "0,5");
        book.SaveToFile(file);
        // The same probe after the save shows that the save left LC_NUMERIC of the process as it
        // found it.
        std::snprintf(probe, sizeof probe, "%.1f", 0.5);
        EXPECT_STREQ(probe, "0,5") << "the locale of the caller was changed";
    }
    const QString sheet = XlsxPart(file, "xl/worksheets/sheet1.xml");
    // Width, cell value and margins are fractional, so each would show a comma if it were written
    // with the process locale.
    EXPECT_TRUE(sheet.contains(R"(width="18.5703125")")) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(R"(<c r="C5"><v>2.5</v></c>)"));
    EXPECT_TRUE(sheet.contains(R"(header="0.2" footer="0.2")"));
}

TEST_F(WorkbookSave, RefusesNamesTheFormatRefusesAndLeavesTheOldFile) {
    struct Case {
        QString name;
        QString cause;
    };
    const QString file = PathOf("old.xlsx");
    // Each refusal message starts with the target path, followed by the rule the sheet names
    // break.
    const QString prefix = QStringLiteral("Cannot write the workbook \"%1\": ").arg(file);
    // The old file is written once before all cases, and every case must leave it intact.
    WriteAll(file, "old contents");
    for (const Case& c : {
             // Names are checked at save time, since AddSheet accepts each of these. "sheet1"
             // clashes with the default Sheet1 because names compare without regard to case. 32
             // characters is one past the longest accepted name.
             Case{"", "a sheet has no name"},
             Case{QString(32, u'x'),
                  "the sheet name \"" + QString(32, u'x') + "\" is longer than 31 characters"},
             Case{"a:b", "the sheet name \"a:b\" holds one of []:*?/\\"},
             Case{"'x", "the sheet name \"'x\" starts or ends with an apostrophe"},
             Case{"x'", "the sheet name \"x'\" starts or ends with an apostrophe"},
             Case{"hiSTory", "the sheet name \"hiSTory\" is reserved"},
             Case{"sheet1", "two sheets are named \"sheet1\""},
         }) {
        TWorkbook book;
        book.AddSheet(c.name);
        try {
            book.SaveToFile(file);
            ADD_FAILURE() << "saved a sheet named " << c.name.toStdString();
        } catch (const EWorkbook& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), prefix + c.cause);
        }
    }
    // After seven refused saves the file still holds its old bytes, and no other file was created.
    EXPECT_EQ(ReadAll(file), QByteArray("old contents"));
    EXPECT_EQ(Leftovers(), QStringList{"old.xlsx"});
}

TEST_F(WorkbookSave, LibraryFailureLeavesTheOldFileAndNoTemporaryFile) {
    const QString file = PathOf("old.xlsx");
    WriteAll(file, "old contents");
    TWorkbook book;
    book.Sheet(0).PrintSetup().HeaderCenter = QString(300, u'h');  // past the format's 255
    // The refused save throws EWorkbook and must not replace old.xlsx.
    EXPECT_THROW(book.SaveToFile(file), EWorkbook);
    // 253 characters of U+0259 plus the two of &C make 255 characters but 508 UTF-8 bytes. This
    // save succeeds, so the limit counts characters, not UTF-8 bytes.
    book.Sheet(0).PrintSetup().HeaderCenter =
        QString(253, QChar(0x259));  // 255 with "&C", of two bytes each
    book.SaveToFile(PathOf("long.xlsx"));
    EXPECT_EQ(ReadAll(file), QByteArray("old contents"));
    EXPECT_EQ(Leftovers(), (QStringList{"long.xlsx", "old.xlsx"}));
}

TEST_F(WorkbookSave, WritesRowBreaksInOrderOnceEach) {
    TWorkbook book;
    TWorksheet& sheet = book.Sheet(0);
    // SetRowBreaks sorts the breaks and drops duplicates, zero and negative values, so {40, 14, 0,
    // 40, -3} is kept as {14, 40}.
    sheet.SetRowBreaks({40, 14, 0, 40, -3});
    EXPECT_EQ(sheet.RowBreaks(), (std::vector<std::int32_t>{14, 40}));
    const QString file = PathOf("breaks.xlsx");
    book.SaveToFile(file);
    const QString xml = XlsxPart(file, "xl/worksheets/sheet1.xml");
    // The breaks are written in the kept order, each once, with the same max and man attributes.
    EXPECT_TRUE(xml.contains(R"(<brk id="14" max="16383" man="1"/><brk id="40" max="16383" man="1"/>)"))
        << xml.toStdString();
}

// Print titles belong to their own sheet: a sheet without them names none.
TEST_F(WorkbookSave, WritesPrintTitleRowsOfTheirSheetOnly) {
    TWorkbook book;
    book.AddSheet("All schedules");
    TWorksheetPrintSetup& print = book.Sheet(1).PrintSetup();
    // Title rows count from zero, so row 2 appears as $3:$3. localSheetId 1 ties the name to the
    // second sheet, and that sheet's name is quoted because it holds a space.
    print.TitleFirstRow = 2;
    print.TitleLastRow = 2;
    const QString file = PathOf("titles.xlsx");
    book.SaveToFile(file);
    const QString xml = XlsxPart(file, "xl/workbook.xml");
    EXPECT_TRUE(xml.contains(
        R"(<definedName name="_xlnm.Print_Titles" localSheetId="1">'All schedules'!$3:$3</definedName>)"))
        << xml.toStdString();
    // A single occurrence shows that Sheet1, which has no titles, gets no Print_Titles name.
    EXPECT_EQ(xml.count("_xlnm.Print_Titles"), 1);
}

TEST_F(WorkbookSave, AFolderThatIsAFileGivesTheSystemsReason) {
    // A plain file named plain stands where the target's folder should be. The save fails, and its
    // message ends with the system's error text.
    WriteAll(PathOf("plain"), "x");
    const QString file = PathOf("plain/book.xlsx");
    try {
        TWorkbook().SaveToFile(file);
        FAIL() << "saved into a file";
    } catch (const EWorkbook& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("Cannot write the workbook \"%1\": Not a directory").arg(file));
    }
}

// The temporary file beside the target must fit the file system's name limit
// whenever the target does; a target past it is refused with the system's reason.
TEST_F(WorkbookSave, ANameUpToTheFileSystemsLimitIsWrittenAndOnePastItIsExplained) {
    const qsizetype limit = 255;  // bytes of one name on the usual Linux file systems
    // 250 letters plus .xlsx make 255 bytes, exactly the limit. The CJK name has only 85
    // characters but 245 bytes.
    const QString fits = QString(limit - 5, u'n') + ".xlsx";
    const QString cjk = QString(80, QChar(0x674E)) + ".xlsx";  // 245 bytes in UTF-8
    for (const QString& name : {fits, cjk}) {
        TWorkbook book;
        EXPECT_NO_THROW(book.SaveToFile(PathOf(name))) << name.toStdString();
    }
    QStringList written = Leftovers();
    written.sort();
    // Sorted, so the comparison does not depend on the order in which the folder lists files.
    EXPECT_EQ(written, (QStringList{fits, cjk}));

    // 251 letters plus .xlsx make 256 bytes, one past the limit.
    const QString tooLong = PathOf(QString(limit - 4, u'n') + ".xlsx");
    try {
        TWorkbook().SaveToFile(tooLong);
        FAIL() << "saved a name past the limit";
    } catch (const EWorkbook& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("Cannot write the workbook \"%1\": File name too long")
                      .arg(tooLong));
    }
    EXPECT_EQ(Leftovers().size(), 2);  // no temporary file stays
}

}  // namespace
}  // namespace korvane
