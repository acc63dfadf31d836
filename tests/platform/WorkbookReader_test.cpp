/*
 * Tests TWorkbookReader by writing workbooks with the fixture into a temporary folder and reading
 * them back. Each test checks one of: sheet lists and lookup by name, cell kinds and cached
 * values, column sets that grow on later reads, where cells without a reference land, merged
 * ranges, row caps, and the single-line failures for damaged, hostile or oversized files.
 * WorkbookReaderTest gives every written file a new name in one folder. FailureReading reads every
 * sheet, so a failure anywhere, including in shared strings read only with the first sheet, comes
 * back as the exception's text. Failure texts are compared whole, so each case also checks which
 * part or file the message names.
 */
#include "platform/WorkbookReader.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/XmlScanner.h"
#include "tests/platform/WorkbookFixture.h"

namespace korvane {
namespace {

using test::TFixtureSheet;
using test::TWorkbookFixture;

// The sheet parts here have no XML declaration; Sheet puts row markup between this opening and
// kSheetClose.
const QString kSheetOpen = QStringLiteral(
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>");
const QString kSheetClose = QStringLiteral("</sheetData></worksheet>");

QString Sheet(const QString& rows) {
    return kSheetOpen + rows + kSheetClose;
}

QString SharedStrings(const QString& items) {
    return QStringLiteral(
               "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">") +
           items + QStringLiteral("</sst>");
}

// A workbook of one sheet and what reading it gives: the line of its failure, or "".
struct TFailureCase {
    const char* Name;
    QString SheetXml;
    QString SharedStrings;
    QString Expected;
};

class WorkbookReaderTest : public ::testing::Test {
  protected:
    // fCount numbers the files, so a file written later in a test never overwrites one an earlier
    // reader still has open.
    QString Write(const TWorkbookFixture& fixture) {
        const QString path = fDir.filePath(QStringLiteral("book%1.xlsx").arg(fCount++));
        test::WriteWorkbook(path, fixture);
        return path;
    }

    // An empty sharedStrings leaves out both the shared strings part and its relationship.
    QString WriteOneSheet(const QString& sheetXml, const QString& sharedStrings = {}) {
        TWorkbookFixture fixture;
        fixture.Sheets = {{"Data", sheetXml}};
        fixture.SharedStringsXml = sharedStrings;
        return Write(fixture);
    }

    // Opens the file and reads every sheet; the message of the failure, or "" when
    // all of it was read.
    static QString FailureReading(const QString& path, const TWorkbookLimits& limits = {}) {
        // The constructor alone does not reach the sheet parts or the shared strings, so every
        // sheet is read to bring out their failures. Only EWorkbookRead is caught; any other
        // exception fails the test.
        try {
            TWorkbookReader reader(path, limits);
            for (int i = 0; i < reader.SheetNames().size(); ++i) reader.Sheet(i);
        } catch (const EWorkbookRead& e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    }

    QTemporaryDir fDir;
    int fCount = 0;
};

TEST_F(WorkbookReaderTest, ListsSheetsInWorkbookOrderAndFindsThemWithoutCase) {
    // Four combinations of prefixed or default namespace and relative or absolute targets must
    // give the same sheets.
    for (const QString& prefix : {QString(), QStringLiteral("x")}) {
        for (const bool absolute : {false, true}) {
            TWorkbookFixture fixture;
            fixture.SpreadsheetPrefix = prefix;
            fixture.AbsoluteTargets = absolute;
            fixture.Sheets = {{"Siniflər", Sheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")},
                              {"Loads", Sheet("<row r=\"1\"><c r=\"A1\"><v>2</v></c></row>")}};
            TWorkbookReader reader(Write(fixture));
            EXPECT_EQ(reader.SheetNames(), QStringList({"Siniflər", "Loads"}));
            // The lookup ignores case for non-ASCII names too; the index is the sheet's place in
            // the workbook part.
            EXPECT_EQ(reader.IndexOfSheet("siniflər"), 0);
            EXPECT_EQ(reader.IndexOfSheet("LOADS"), 1);
            EXPECT_EQ(reader.IndexOfSheet("Rooms"), -1);
            // Rows are counted from 1 and columns from 0.
            EXPECT_EQ(reader.Sheet(1).CellText(1, 0), "2");
        }
    }
}

TEST_F(WorkbookReaderTest, ReadsEveryKindOfCellByItsCachedValue) {
    // Item 1 joins its two runs into "rich " and leaves out the phonetic text. In item 2, _x000D_
    // becomes a carriage return and _x005F_ stands for an underscore, so "_x005F_x0041_" comes out
    // as the literal "_x0041_".
    const QString shared = SharedStrings(
        "<si><t>plain</t></si>"
        "<si><r><rPr><b/></rPr><t>ri</t></r><r><t xml:space=\"preserve\">ch </t></r>"
        "<rPh><t>phonetic</t></rPh></si>"
        "<si><t>a_x000D_b_x005F_x0041_</t></si>");
    // F2's exponent form comes back as "1e+21". D2 has a formula but no cached value, and D3 is
    // styled but empty.
    const QString rows =
        "<row r=\"1\">"
        "<c r=\"A1\" t=\"s\"><v>0</v></c>"
        "<c r=\"B1\" t=\"s\"><v>1</v></c>"
        "<c r=\"C1\" t=\"s\"><v>2</v></c>"
        "<c r=\"D1\" t=\"inlineStr\"><is><t>inline &amp; more</t></is></c>"
        "<c r=\"E1\" t=\"inlineStr\"><is><r><t>in</t></r><r><t>runs</t></r></is></c>"
        "</row>"
        "<row r=\"2\">"
        "<c r=\"A2\"><v>5</v></c>"
        "<c r=\"B2\" t=\"n\"><v>2.5</v></c>"
        "<c r=\"C2\"><f>1+1</f><v>2</v></c>"
        "<c r=\"D2\"><f>NOW()</f></c>"
        "<c r=\"E2\" t=\"str\"><f>\"x\"&amp;\"y\"</f><v>xy</v></c>"
        "<c r=\"F2\"><v>1E+21</v></c>"
        "<c r=\"G2\"><v>-0.125</v></c>"
        "</row>"
        "<row r=\"3\">"
        "<c r=\"A3\" t=\"b\"><v>1</v></c>"
        "<c r=\"B3\" t=\"b\"><v>0</v></c>"
        "<c r=\"C3\" t=\"e\"><v>#DIV/0!</v></c>"
        "<c r=\"D3\" s=\"1\"/>"
        "</row>";
    TWorkbookReader reader(WriteOneSheet(Sheet(rows), shared));
    const TWorkbookSheetData& sheet = reader.Sheet(0);

    const struct {
        int Row;
        int Column;
        TReadCellType Type;
        const char* Text;
    } cases[] = {
        {1, 0, TReadCellType::rcText, "plain"},
        {1, 1, TReadCellType::rcText, "rich "},
        {1, 2, TReadCellType::rcText, "a\rb_x0041_"},
        {1, 3, TReadCellType::rcText, "inline & more"},
        {1, 4, TReadCellType::rcText, "inruns"},
        {2, 0, TReadCellType::rcNumber, "5"},
        {2, 1, TReadCellType::rcNumber, "2.5"},
        {2, 2, TReadCellType::rcNumber, "2"},
        {2, 4, TReadCellType::rcText, "xy"},
        {2, 5, TReadCellType::rcNumber, "1e+21"},
        {2, 6, TReadCellType::rcNumber, "-0.125"},
        {3, 0, TReadCellType::rcBoolean, "TRUE"},
        {3, 1, TReadCellType::rcBoolean, "FALSE"},
        {3, 2, TReadCellType::rcError, "#DIV/0!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.Row << " column " << c.Column);
        const TReadCell* cell = sheet.Cell(c.Row, c.Column);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->Type, c.Type);
        EXPECT_EQ(sheet.CellText(c.Row, c.Column), QString::fromUtf8(c.Text));
    }
    // Number holds the parsed value, not only its text.
    EXPECT_EQ(sheet.Cell(2, 1)->Number, 2.5);
    // A formula without a cached value and a styled empty cell are blank.
    EXPECT_EQ(sheet.Cell(2, 3), nullptr);
    EXPECT_EQ(sheet.Cell(3, 3), nullptr);
    EXPECT_EQ(sheet.CellText(2, 3), "");
    // A cell beyond every row gives an empty text, not a failure.
    EXPECT_EQ(sheet.CellText(9, 9), "");
}

TEST_F(WorkbookReaderTest, KeepsOnlyTheColumnsAskedForAndAddsThoseAskedForLater) {
    const QString rows =
        "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><v>2</v></c><c r=\"C1\"><v>3</v></c>"
        "<c r=\"XFD1\"><v>9</v></c></row>";
    TWorkbookReader reader(WriteOneSheet(Sheet(rows)));
    // 99 and -1 in the set cause no failure, and column 1 is not kept.
    const TWorkbookSheetData& first = reader.Sheet(0, TColumnSet::Of({0, 2, 99, -1}));
    EXPECT_EQ(first.CellText(1, 0), "1");
    EXPECT_EQ(first.Cell(1, 1), nullptr);
    EXPECT_EQ(first.CellText(1, 2), "3");
    // A later read that asks for column 1 keeps columns 0 and 2 as well: the columns asked for add
    // up.
    const TWorkbookSheetData& again = reader.Sheet(0, TColumnSet::Of({1}));
    EXPECT_EQ(again.CellText(1, 0), "1");
    EXPECT_EQ(again.CellText(1, 1), "2");
    EXPECT_EQ(again.CellText(1, 2), "3");
    // XFD is column 16383, which no column set holds, so that cell is never kept.
    EXPECT_EQ(reader.Sheet(0).Cell(1, 16383), nullptr);  // past what a set can hold
}

// Other programs write a row's cells in any order, and what follows the cells asked
// for is passed over by its tokens, so an end tag inside a comment or CDATA ends no row.
TEST_F(WorkbookReaderTest, ReadsARowsCellsInAnyOrderAndSkipsItsRestByItsTokens) {
    // Row 2 lists D, A, C, B, and the fake "</row>" in the comment and the CDATA comes after them.
    // If the rest were searched as text for the end tag, the row would end early and F2 would
    // spill into the next one. In row 3 the CDATA is inside A3, a column asked for, so it is read
    // as its text.
    const QString rows =
        "<row r=\"2\"><c r=\"D2\"><v>4</v></c><c r=\"A2\"><v>1</v></c><c r=\"C2\"><v>3</v></c>"
        "<c r=\"B2\"><v>2</v></c><!-- </row> --><c r=\"E2\" t=\"str\"><v><![CDATA[</row>]]></v></c>"
        "<c r=\"F2\"><v>6</v></c></row>"
        "<row r=\"3\"><c r=\"B3\"><v>32</v></c><!-- </row> --><c r=\"A3\" t=\"str\">"
        "<v><![CDATA[</row>]]></v></c></row><row r=\"4\"><c r=\"A4\"><v>41</v></c></row>";
    TWorkbookReader reader(WriteOneSheet(Sheet(rows)));
    const TWorkbookSheetData& sheet = reader.Sheet(0, TColumnSet::Of({0, 1, 2, 3}));
    for (int column = 0; column < 4; ++column)
        EXPECT_EQ(sheet.CellText(2, column), QString::number(column + 1)) << column;
    EXPECT_EQ(sheet.Cell(2, 5), nullptr);
    EXPECT_EQ(sheet.CellText(3, 0), "</row>");
    EXPECT_EQ(sheet.CellText(3, 1), "32");
    EXPECT_EQ(sheet.CellText(4, 0), "41");
}

// The rest of a row past the columns asked for is held to the bound on attributes
// as a row read is.
TEST_F(WorkbookReaderTest, RefusesAnAttributeBombInTheSkippedRestOfARow) {
    // Each cell gets attributes a0, a1, … besides r, so a count of n makes n + 1 attributes on the
    // tag.
    const auto row = [](int attributes) {
        QString cell = "<c r=\"B2\"";
        for (int i = 0; i < attributes; ++i) cell += QStringLiteral(" a%1=\"1\"").arg(i);
        return Sheet("<row r=\"2\"><c r=\"A2\"><v>1</v></c>" + cell + "><v>2</v></c></row>");
    };
    const struct {
        int Attributes;
        QString Expected;
    } cases[] = {
        {TXmlScanner::kMaxAttributes - 1, ""},  // with r, as many as a tag may have
        {TXmlScanner::kMaxAttributes, "İş kitabı zədələnib: xl/worksheets/sheet1.xml."},
        {100000, "İş kitabı zədələnib: xl/worksheets/sheet1.xml."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Attributes);
        QString failure;
        try {
            TWorkbookReader reader(WriteOneSheet(row(c.Attributes)));
            // Only column 0 is asked for, so B2 lies in the skipped rest of the row.
            EXPECT_EQ(reader.Sheet(0, TColumnSet::Of({0})).CellText(2, 0), "1");
        } catch (const EWorkbookRead& e) {
            failure = QString::fromUtf8(e.what());
        }
        EXPECT_EQ(failure, c.Expected);
    }
}

// The sheet names come from the workbook part alone: shared strings that cannot be
// read stop the first sheet read, not the list.
TEST_F(WorkbookReaderTest, ListsTheSheetsWithoutReadingTheSharedStrings) {
    // The t element of the only item is never closed.
    const QString path = WriteOneSheet(Sheet(""), SharedStrings("<si><t>open</si>"));
    TWorkbookReader reader(path);
    EXPECT_EQ(reader.SheetNames(), QStringList{"Data"});
    EXPECT_EQ(FailureReading(path), "İş kitabı zədələnib: xl/sharedStrings.xml.");
}

// Text longer than a cell may hold is damage where it is read, and costs nothing in a
// cell not asked for.
TEST_F(WorkbookReaderTest, RefusesACellTextLongerThanACellMayHoldWhereItIsRead) {
    // The limit counts characters, not UTF-8 bytes: kMaxCellLength copies of 'ə' take twice as
    // many bytes and still pass.
    const QString longest(TWorkbookReader::kMaxCellLength, u'ə');
    const QString tooLong = longest + "x";
    // The text is split into two runs at character 20000, so for a longer text the length that
    // counts is that of the joined runs.
    const auto inlineCell = [](const QString& ref, const QString& text) {
        return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><r><t>" + text.left(20000) +
               "</t></r><r><t>" + text.mid(20000) + "</t></r></is></c>";
    };
    const QString sheetPart = "İş kitabı zədələnib: xl/worksheets/sheet1.xml.";
    // "too deep" nests 70 elements after the row, and "too many attributes" puts 300 on one row.
    // Each names the sheet part in its message.
    const TFailureCase cases[] = {
        {"longest inline", Sheet("<row r=\"1\">" + inlineCell("A1", longest) + "</row>"), {}, ""},
        {"inline", Sheet("<row r=\"1\">" + inlineCell("A1", tooLong) + "</row>"), {}, sheetPart},
        {"formula text", Sheet("<row r=\"1\"><c r=\"A1\" t=\"str\"><v>" + tooLong + "</v></c></row>"),
         {}, sheetPart},
        {"shared", Sheet(""), SharedStrings("<si><t>" + tooLong + "</t></si>"),
         "İş kitabı zədələnib: xl/sharedStrings.xml."},
        {"too deep", Sheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>" +
                           QString("<x>").repeated(70) + QString("</x>").repeated(70)),
         {}, sheetPart},
        {"too many attributes",
         Sheet("<row r=\"1\"" + QString(" a=\"1\"").repeated(300) + "/>"), {}, sheetPart},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(FailureReading(WriteOneSheet(c.SheetXml, c.SharedStrings)), c.Expected);
    }
    // B1 is 20 times too long, yet reading column 0 alone costs nothing. Asking later for column 1
    // on the same reader throws, so the check follows the columns asked for.
    TWorkbookReader reader(
        WriteOneSheet(Sheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c>" +
                            inlineCell("B1", tooLong.repeated(20)) + "</row>")));
    EXPECT_EQ(reader.Sheet(0, TColumnSet::Of({0})).CellText(1, 0), "1");
    EXPECT_THROW(reader.Sheet(0, TColumnSet::Of({1})), EWorkbookRead);
}

// Spreadsheet programs show an empty value as a blank cell.
TEST_F(WorkbookReaderTest, AnEmptyNumberValueIsABlankCell) {
    // An empty v, a self-closed v and a v holding only a space all leave no cell, neither zero nor
    // a failure.
    const QString rows =
        "<row r=\"1\"><c r=\"A1\"><v></v></c><c r=\"B1\"><v/></c><c r=\"C1\" t=\"n\"><v> </v>"
        "</c><c r=\"D1\"><v>4</v></c></row>";
    TWorkbookReader reader(WriteOneSheet(Sheet(rows)));
    const TWorkbookSheetData& sheet = reader.Sheet(0);
    for (int column = 0; column < 3; ++column) EXPECT_EQ(sheet.Cell(1, column), nullptr) << column;
    EXPECT_EQ(sheet.CellText(1, 3), "4");
}

TEST_F(WorkbookReaderTest, OffersAtMostTheFirstSheetsOfAWorkbookOfVeryMany) {
    TWorkbookFixture fixture;
    // Cells without a reference land in column A, so each sheet has "1" in A1.
    for (int i = 1; i <= TWorkbookReader::kMaxSheets + 5; ++i)
        fixture.Sheets.push_back({QStringLiteral("S%1").arg(i), Sheet("<row r=\"1\"><c><v>1</v></c></row>")});
    TWorkbookReader reader(Write(fixture));
    // Only the first kMaxSheets sheets are listed, and names past them are not found.
    ASSERT_EQ(reader.SheetNames().size(), TWorkbookReader::kMaxSheets);
    EXPECT_EQ(reader.SheetNames().back(), QStringLiteral("S%1").arg(TWorkbookReader::kMaxSheets));
    EXPECT_EQ(reader.IndexOfSheet(QStringLiteral("S%1").arg(TWorkbookReader::kMaxSheets + 1)), -1);
    EXPECT_EQ(reader.Sheet(TWorkbookReader::kMaxSheets - 1).CellText(1, 0), "1");
}

TEST_F(WorkbookReaderTest, PlacesCellsAndRowsWithoutReferenceAfterThePreviousOne) {
    // In row 1 the cells without a reference take A and B, E1 is placed by its reference, and the
    // next cell follows it at F. The row without a number after row 4 becomes row 5.
    const QString rows =
        "<row><c><v>11</v></c><c><v>12</v></c><c r=\"E1\"><v>15</v></c><c><v>16</v></c></row>"
        "<row r=\"4\"><c><v>41</v></c></row>"
        "<row><c r=\"B5\"><v>52</v></c></row>";
    TWorkbookReader reader(WriteOneSheet(Sheet(rows)));
    const TWorkbookSheetData& sheet = reader.Sheet(0);
    EXPECT_EQ(sheet.CellText(1, 0), "11");
    EXPECT_EQ(sheet.CellText(1, 1), "12");
    EXPECT_EQ(sheet.CellText(1, 4), "15");
    EXPECT_EQ(sheet.CellText(1, 5), "16");
    EXPECT_EQ(sheet.CellText(4, 0), "41");
    EXPECT_EQ(sheet.CellText(5, 1), "52");
    EXPECT_EQ(sheet.LastRow(), 5);
}

TEST_F(WorkbookReaderTest, ReadsMergedRangesAndOnlyRowsUpToTheCap) {
    const QString xml = kSheetOpen +
                        "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                        "<row r=\"3\"><c r=\"A3\"><v>3</v></c></row>"
                        "<row r=\"4\"><c r=\"A4\"><v>4</v></c></row>"
                        "</sheetData><mergeCells count=\"3\"><mergeCell ref=\"A1:C2\"/>"
                        "<mergeCell ref=\"XFD3:XFA1\"/><mergeCell ref=\"A4:B9\"/></mergeCells>"
                        "</worksheet>";
    TWorkbookLimits limits;
    // Rows up to 3 are kept; row 4 is dropped.
    limits.MaxRows = 3;
    TWorkbookReader reader(WriteOneSheet(xml), limits);
    const TWorkbookSheetData& sheet = reader.Sheet(0);
    EXPECT_EQ(sheet.CellText(3, 0), "3");
    EXPECT_EQ(sheet.Cell(4, 0), nullptr);
    EXPECT_EQ(sheet.LastRow(), 3);
    ASSERT_EQ(sheet.MergedRanges().size(), 2u);
    // A range is {first row, first column, last row, last column}. A1:C2 gives {1, 0, 2, 2}.
    // XFD3:XFA1 has its corners reversed and comes out ordered, with XFA as column 16380. A4:B9
    // starts past the cap and is dropped.
    EXPECT_EQ(sheet.MergedRanges()[0], (TWorkbookRange{1, 0, 2, 2}));
    EXPECT_EQ(sheet.MergedRanges()[1], (TWorkbookRange{1, 16380, 3, 16383}));
}

// Past the cap a row is counted, not kept, when a column asked for holds more than
// blanks; the cells there are looked at no further.
TEST_F(WorkbookReaderTest, CountsTheRowsPastTheCapThatHoldAValue) {
    const QString xml = kSheetOpen +
                        "<row r=\"2\"><c r=\"A2\"><v>2</v></c></row>"
                        "<row r=\"3\"><c r=\"A3\"><v>1</v></c><c r=\"B3\"><v>2</v></c></row>"
                        "<row r=\"4\"><c r=\"A4\" t=\"inlineStr\"><is><t> </t></is></c>"
                        "<c r=\"B4\"><v></v></c><c r=\"E4\"><v>5</v></c></row>"
                        "<row r=\"5\"><c r=\"C5\" t=\"s\"><v>0</v></c></row>"
                        "<row r=\"6\"/>"
                        "<row r=\"7\"><c r=\"D7\" t=\"s\"><v>1</v></c></row>"
                        "<row r=\"9\"><c r=\"A9\" t=\"inlineStr\"><is><t>x</t></is></c>"
                        "<c r=\"B9\"><v>not a number</v></c></row>"
                        "</sheetData></worksheet>";
    const QString shared =
        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<si><t>  </t></si><si><t>seven</t></si></sst>";
    TWorkbookLimits limits;
    // With the cap at 2 and columns 0–3 asked for, row 3 counts. Row 4 does not: a blank text, an
    // empty value, and E4 in a column not asked for. Row 5's shared string is only spaces, so it
    // does not count, and row 6 is empty. Row 7 counts for "seven". Row 9 counts for "x", and its
    // B9, which would be damage within the cap, is never parsed.
    limits.MaxRows = 2;
    TWorkbookReader reader(WriteOneSheet(xml, shared), limits);
    const TWorkbookSheetData& sheet = reader.Sheet(0, TColumnSet::Of({0, 1, 2, 3}));
    EXPECT_EQ(sheet.LastRow(), 2);
    EXPECT_EQ(sheet.RowsPastLimit(), 3);  // rows 3, 7 and 9
}

TEST_F(WorkbookReaderTest, RefusesDamagedAndHostileFilesWithOneLine) {
    const QString sheetPart = "İş kitabı zədələnib: xl/worksheets/sheet1.xml.";
    const QString sharedPart = "İş kitabı zədələnib: xl/sharedStrings.xml.";
    // Each level repeats the one before six times, so &c; would expand to 36 copies of "lol". The
    // failure names the shared strings part.
    const QString lol =
        "<!DOCTYPE sst [<!ENTITY a \"lol\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;\">]>";
    // 1048576 is the last row and XFD the last column. A shared index must fall inside the items
    // that exist, and an untyped value must parse as a number. A DOCTYPE is refused even when it
    // declares nothing.
    const TFailureCase cases[] = {
        {"row past the last row",
         Sheet("<row r=\"2\"><c r=\"A1048577\"><v>1</v></c></row>"),
         {},
         sheetPart},
        {"row number past the last row",
         Sheet("<row r=\"1048577\"><c><v>1</v></c></row>"),
         {},
         sheetPart},
        {"column past XFD", Sheet("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>"), {}, sheetPart},
        {"unreadable reference",
         Sheet("<row r=\"1\"><c r=\"1A\"><v>1</v></c></row>"),
         {},
         sheetPart},
        {"row zero", Sheet("<row r=\"0\"><c><v>1</v></c></row>"), {}, sheetPart},
        {"shared index out of range",
         Sheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>99999</v></c></row>"),
         SharedStrings("<si><t>only</t></si>"), sheetPart},
        {"shared index without strings",
         Sheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"),
         {},
         sheetPart},
        {"negative shared index", Sheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>-1</v></c></row>"),
         SharedStrings("<si><t>only</t></si>"), sheetPart},
        {"number that is none",
         Sheet("<row r=\"1\"><c r=\"A1\"><v>abc</v></c></row>"),
         {},
         sheetPart},
        {"broken sheet XML", kSheetOpen + "<row r=\"1\"><c r=\"A1\"><v>1</v></row>", {}, sheetPart},
        {"DOCTYPE in a sheet", "<!DOCTYPE worksheet>" + Sheet(""), {}, sheetPart},
        {"entity bomb in shared strings", Sheet(""), lol + SharedStrings("<si><t>&c;</t></si>"),
         sharedPart},
        {"broken merged range",
         kSheetOpen + "</sheetData><mergeCells><mergeCell ref=\"A1:\"/>"
                      "</mergeCells></worksheet>",
         {},
         sheetPart},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(FailureReading(WriteOneSheet(c.SheetXml, c.SharedStrings)), c.Expected);
    }
}

TEST_F(WorkbookReaderTest, RefusesWhatIsNoWorkbookOrMissesAPart) {
    const QString notWorkbook = "Fayl XLSX iş kitabı deyil.";
    const QString good = WriteOneSheet(Sheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"));
    // A good file is read first, so the cases below fail only because of what each one changes.
    ASSERT_EQ(FailureReading(good), "");
    const QByteArray bytes = test::ReadAll(good);

    const QString truncated = fDir.filePath("truncated.xlsx");
    // Cutting the last 30 bytes is reported as "not a workbook", not as damage.
    test::WriteAll(truncated, bytes.left(bytes.size() - 30));
    EXPECT_EQ(FailureReading(truncated), notWorkbook);

    const QString xls = fDir.filePath("old.xls");
    // Bytes that do not make a zip at all give the same message.
    test::WriteAll(xls, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, '\0'));
    EXPECT_EQ(FailureReading(xls), notWorkbook);

    const QString plainZip = fDir.filePath("plain.zip");
    // A valid zip without workbook parts is not a workbook either.
    test::WriteZip(plainZip, {{"readme.txt", "hello", true}});
    EXPECT_EQ(FailureReading(plainZip), notWorkbook);

    std::vector<test::TZipFixtureEntry> entries =
        test::WorkbookEntries(test::OneSheet("Data", Sheet("")));
    // The workbook still names sheet1, so its missing entry is damage, and the message names that
    // part.
    std::erase_if(entries, [](const auto& e) { return e.Name == test::SheetPartName(0); });
    const QString missingSheet = fDir.filePath("missing-sheet.xlsx");
    test::WriteZip(missingSheet, entries);
    EXPECT_EQ(FailureReading(missingSheet), "İş kitabı zədələnib: xl/worksheets/sheet1.xml.");

    // More entries than any workbook has: damaged, before its directory is read.
    std::vector<test::TZipFixtureEntry> crowded = test::WorkbookEntries(test::OneSheet("Data", Sheet("")));
    const auto parts = static_cast<int>(crowded.size());
    // Empty entries fill the zip up to exactly kMaxEntries, which still reads. One more entry is
    // damage that names the file, not a part.
    for (int i = parts; i < TWorkbookReader::kMaxEntries; ++i) crowded.push_back({QString::number(i), {}, false});
    const QString full = fDir.filePath("full.xlsx");
    test::WriteZip(full, crowded);
    EXPECT_EQ(FailureReading(full), "");
    crowded.push_back({"one more", {}, false});
    const QString past = fDir.filePath("past.xlsx");
    test::WriteZip(past, crowded);
    EXPECT_EQ(FailureReading(past), "İş kitabı zədələnib: past.xlsx.");

    // A file that does not exist fails with some message; its text is not pinned down.
    EXPECT_FALSE(FailureReading(fDir.filePath("none.xlsx")).isEmpty());

    // A missing part named by the file itself is shown on one short line.
    EXPECT_EQ(TWorkbookReader::DamagedText("xl/a\nb\tc.xml"), "İş kitabı zədələnib: xl/a?b?c.xml.");
    EXPECT_EQ(TWorkbookReader::DamagedText(QString(500, 'x')),
              "İş kitabı zədələnib: " + QString(120, 'x') + "....");
}

TEST_F(WorkbookReaderTest, RefusesWorkbooksPastTheSizeLimits) {
    const QString tooLarge = "İş kitabı həddən artıq böyükdür.";
    // Small limits let the test reach each one with small files.
    TWorkbookLimits small;
    small.PartBytes = 64 * 1024;
    small.TotalBytes = 100 * 1024;
    small.SharedStrings = 3;

    const QString bomb = fDir.filePath("bomb.xlsx");
    std::vector<test::TZipFixtureEntry> entries =
        test::WorkbookEntries(test::OneSheet("Data", Sheet("")));
    for (auto& e : entries) {
        // One sheet part of PartBytes + 1 zero bytes is refused for its size, not as damage.
        if (e.Name == test::SheetPartName(0)) e.Bytes = QByteArray(small.PartBytes + 1, '\0');
    }
    test::WriteZip(bomb, entries);
    EXPECT_EQ(FailureReading(bomb, small), tooLarge);

    TWorkbookFixture twoSheets;
    // Each sheet is about 50 KiB, below the 64 KiB part limit, but the two together pass the 100
    // KiB total.
    const QString padded = Sheet(QString(50 * 1024, u' '));
    twoSheets.Sheets = {{"A", padded}, {"B", padded}};
    const QString total = Write(twoSheets);
    EXPECT_EQ(FailureReading(total, small), tooLarge);
    {
        // The first sheet alone fits: the limit counts what was inflated so far.
        TWorkbookReader reader(total, small);
        EXPECT_NO_THROW(reader.Sheet(0));
        EXPECT_THROW(reader.Sheet(1), EWorkbookRead);
    }

    // Four items against a limit of three is refused; raising the limit to four lets the same file
    // read.
    const QString strings = WriteOneSheet(Sheet(""), SharedStrings("<si/><si/><si/><si/>"));
    EXPECT_EQ(FailureReading(strings, small), tooLarge);
    small.SharedStrings = 4;
    EXPECT_EQ(FailureReading(strings, small), "");
}

}  // namespace
}  // namespace korvane
