#pragma once
// Workbooks within every cap of the reader that a reader building whole trees
// pays for in gigabytes: a few hundred kilobytes on disk, tens of MiB inflated.
// For the memory tests and the import benchmark.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

#include "tests/platform/WorkbookFixture.h"

namespace korvane::test {

enum class TLargeWorkbook {
    lwFourSheetsOfNumbers,  // four sheets of about 62 MiB of number cells in full rows
    lwSheetOfSharedText,    // one sheet of about 62 MiB of cells of one shared string
    lwManySheetNames,       // 1.25 million sheets (all of one small part)
    lwManyEntries,          // a small workbook among 200,000 empty entries
};

inline constexpr qsizetype kLargeSheetBytes = 62LL * 1024 * 1024;
inline constexpr int kManySheets = 1250000;
inline constexpr int kManyEntries = 200000;

// A worksheet part of rows of all 16,384 columns, each cell as given, until it
// holds about kLargeSheetBytes.
inline QByteArray FullRowsSheet(const QByteArray& cell) {
    QByteArray row;
    for (int c = 0; c < 16384; ++c) row += cell;
    QByteArray xml(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>");
    xml.reserve(kLargeSheetBytes + row.size() * 2);
    for (int r = 1; xml.size() + row.size() < kLargeSheetBytes; ++r)
        xml += "<row r=\"" + QByteArray::number(r) + "\">" + row + "</row>";
    return xml + "</sheetData></worksheet>";
}

// sheetNames: the names of the sheets of cells (four for lwFourSheetsOfNumbers).
inline void WriteLargeWorkbook(TLargeWorkbook kind, const QString& fileName,
                               const QStringList& sheetNames = {"Sheet1", "Sheet2", "Sheet3",
                                                                "Sheet4"}) {
    TWorkbookFixture fixture;
    switch (kind) {
        case TLargeWorkbook::lwFourSheetsOfNumbers:
            for (const QString& name : sheetNames.mid(0, 4)) fixture.Sheets.push_back({name, {}});
            break;
        case TLargeWorkbook::lwSheetOfSharedText:
            fixture.Sheets.push_back({sheetNames.value(0), {}});
            fixture.SharedStringsXml =
                "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                "<si><t>x</t></si></sst>";
            break;
        case TLargeWorkbook::lwManySheetNames:
        case TLargeWorkbook::lwManyEntries:
            fixture.Sheets.push_back({QStringLiteral("S1"), {}});
            break;
    }
    std::vector<TZipFixtureEntry> entries = WorkbookEntries(fixture);
    const bool smallSheet =
        kind == TLargeWorkbook::lwManySheetNames || kind == TLargeWorkbook::lwManyEntries;
    const QByteArray cells = smallSheet ? QByteArray(SheetXml({{1}}).toUtf8())
                             : kind == TLargeWorkbook::lwSheetOfSharedText
                                 ? FullRowsSheet("<c t=\"s\"><v>0</v></c>")
                                 : FullRowsSheet("<c><v>1</v></c>");
    if (kind == TLargeWorkbook::lwManyEntries)
        for (int i = 0; i < kManyEntries; ++i)
            entries.push_back({QStringLiteral("xl/p/%1").arg(i), {}, false});
    for (TZipFixtureEntry& entry : entries) {
        if (entry.Name.startsWith(QStringLiteral("xl/worksheets/"))) entry.Bytes = cells;
        if (kind == TLargeWorkbook::lwManySheetNames && entry.Name == "xl/workbook.xml") {
            // Every sheet names the one relationship of the first.
            QByteArray workbook(
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook "
                "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                "relationships\"><sheets>");
            for (int i = 1; i <= kManySheets; ++i)
                workbook += "<sheet name=\"S" + QByteArray::number(i) + "\" sheetId=\"" +
                            QByteArray::number(i) + "\" r:id=\"rId1\"/>";
            entry.Bytes = workbook + "</sheets></workbook>";
        }
    }
    WriteZip(fileName, entries);
}

// Workbooks within the caps that try the reader's bounds rather than its size: each
// puts one hostile shape of about kLargeSheetBytes into the first sheet (named by
// the first of the names given, the other sheets small), its shared strings or
// its workbook part.
enum class THostileWorkbook {
    hwDeepSheet,               // millions of elements nested, never closed
    hwDeepWorkbookPart,        // the same after the sheet list of xl/workbook.xml
    hwManyAttributesSheet,     // one row tag of millions of attributes
    hwManyAttributesWorkbook,  // one sheet tag of xl/workbook.xml the same
    hwLongCellText,            // one inline string cell of one text run
    hwLongSharedString,        // one shared string, used by one cell
    hwBlankRunsSheet,          // two rows of names parted by runs of blanks
    hwBlankRunsWorkbookPart,   // the sheets of xl/workbook.xml the same
    hwBlankRunInAValue,        // a number cell whose value is blanks
    hwLongestNames,            // rows of names of the longest cell text
};

struct THostileShape {
    THostileWorkbook Kind;
    const char* Name;
    bool Refused;  // by the damaged-workbook line; otherwise the import reads it
    // The hostile part written in UTF-16 (little-endian, with its byte order mark),
    // of about the same bytes as the others.
    bool Utf16 = false;
};

inline constexpr THostileShape kHostileShapes[] = {
    {THostileWorkbook::hwDeepSheet, "DeepSheet", true},
    {THostileWorkbook::hwDeepWorkbookPart, "DeepWorkbookPart", true},
    {THostileWorkbook::hwManyAttributesSheet, "ManyAttributesSheet", true},
    {THostileWorkbook::hwManyAttributesWorkbook, "ManyAttributesWorkbook", true},
    {THostileWorkbook::hwLongCellText, "LongCellText", true},
    {THostileWorkbook::hwLongSharedString, "LongSharedString", true},
    {THostileWorkbook::hwBlankRunsSheet, "BlankRunsSheet", false},
    {THostileWorkbook::hwBlankRunsWorkbookPart, "BlankRunsWorkbookPart", false},
    {THostileWorkbook::hwBlankRunInAValue, "BlankRunInAValue", true},
    {THostileWorkbook::hwLongestNames, "LongestNames", false},
    {THostileWorkbook::hwBlankRunsSheet, "Utf16BlankRunsSheet", false, true},
    {THostileWorkbook::hwDeepSheet, "Utf16DeepSheet", true, true},
    {THostileWorkbook::hwLongSharedString, "Utf16LongSharedString", true, true},
    {THostileWorkbook::hwBlankRunsWorkbookPart, "Utf16BlankRunsWorkbookPart", false, true},
};

inline constexpr int kLongestNameRows = 250;

// The name of row r of the longest-names sheet: 32767 characters, the first 8 the row.
inline QByteArray LongestName(int r) {
    return QByteArray::number(r).rightJustified(8, '0') + QByteArray(32767 - 8, 'n');
}

// The first class of the hostile sheet (where it holds any), which the load of the
// other sheets names, so that the school read is whole.
inline QString HostileFirstClass(THostileWorkbook kind) {
    return kind == THostileWorkbook::hwLongestNames ? QString::fromLatin1(LongestName(2))
                                                    : QStringLiteral("5a");
}

// What repeats, repeated until the whole holds about bytes.
inline QByteArray Repeated(const QByteArray& what, qsizetype bytes = kLargeSheetBytes) {
    return what.repeated(bytes / what.size());
}

// UTF-16LE with its byte order mark.
inline QByteArray Utf16Part(const QByteArray& utf8) {
    const QString text = QString::fromUtf8(utf8);
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the units are copied as they lie");
    return QByteArray("\xFF\xFE", 2) +
           QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

inline QByteArray HostileSheet(THostileWorkbook kind, qsizetype bytes = kLargeSheetBytes) {
    const auto Repeated = [bytes](const QByteArray& what) { return test::Repeated(what, bytes); };
    const QByteArray open(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>");
    const QByteArray close("</sheetData></worksheet>");
    const QByteArray firstRow("<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>5a</t></is></c></row>");
    switch (kind) {
        case THostileWorkbook::hwDeepSheet:
            return open + Repeated("<x>");
        case THostileWorkbook::hwManyAttributesSheet:
            return open + "<row" + Repeated(" a=\"1\"") + "/>" + close;
        case THostileWorkbook::hwLongCellText:
            return open + "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>" + Repeated("x") +
                   "</t></is></c></row>" + close;
        case THostileWorkbook::hwLongSharedString:
            return open + "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>0</v></c></row>" + close;
        case THostileWorkbook::hwBlankRunsSheet:
            return open + firstRow + Repeated(" \n") +
                   "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>5b</t></is></c></row>" + close;
        case THostileWorkbook::hwBlankRunInAValue:
            return open + firstRow + "<row r=\"3\"><c r=\"C3\"><v>" + Repeated(" ") + "</v></c></row>" +
                   close;
        case THostileWorkbook::hwLongestNames: {
            QByteArray xml = open;
            for (int r = 2; r < 2 + kLongestNameRows; ++r)
                xml += "<row r=\"" + QByteArray::number(r) + "\"><c t=\"inlineStr\"><is><t>" +
                       LongestName(r) + "</t></is></c></row>";
            return xml + close;
        }
        default:
            return open + firstRow + close;
    }
}

inline bool InWorkbookPart(THostileWorkbook kind) {
    return kind == THostileWorkbook::hwDeepWorkbookPart ||
           kind == THostileWorkbook::hwManyAttributesWorkbook ||
           kind == THostileWorkbook::hwBlankRunsWorkbookPart;
}

inline void WriteHostileWorkbook(const THostileShape& shape, const QString& fileName,
                                 const QStringList& sheetNames) {
    const THostileWorkbook kind = shape.Kind;
    // Each UTF-16 unit of the hostile text takes two bytes.
    const qsizetype bytes = shape.Utf16 ? kLargeSheetBytes / 2 : kLargeSheetBytes;
    const auto Repeated = [bytes](const QByteArray& what) { return test::Repeated(what, bytes); };
    TWorkbookFixture fixture;
    // Every other sheet read as subjects, teachers or loads: "x", and one load of the first class.
    for (const QString& name : sheetNames)
        fixture.Sheets.push_back({name, SheetXml({{"Name"}, {"x", "x", HostileFirstClass(kind), 1}})});
    if (kind == THostileWorkbook::hwLongSharedString)
        fixture.SharedStringsXml =
            "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>" +
            QString::fromLatin1(Repeated("x")) + "</t></si></sst>";
    const QString hostilePart = InWorkbookPart(kind)                           ? "xl/workbook.xml"
                                : kind == THostileWorkbook::hwLongSharedString ? "xl/sharedStrings.xml"
                                                                               : SheetPartName(0);
    std::vector<TZipFixtureEntry> entries = WorkbookEntries(fixture);
    for (TZipFixtureEntry& entry : entries) {
        if (entry.Name == SheetPartName(0)) entry.Bytes = HostileSheet(kind, bytes);
        if (entry.Name == "xl/workbook.xml") {
            const qsizetype sheetsEnd = entry.Bytes.indexOf("</sheets>");
            if (kind == THostileWorkbook::hwDeepWorkbookPart)
                entry.Bytes = entry.Bytes.left(sheetsEnd + 9) + Repeated("<x>");
            if (kind == THostileWorkbook::hwManyAttributesWorkbook)
                entry.Bytes.insert(entry.Bytes.indexOf("<sheet ") + 6, Repeated(" a=\"1\""));
            if (kind == THostileWorkbook::hwBlankRunsWorkbookPart)
                entry.Bytes.insert(entry.Bytes.indexOf("/><sheet ") + 2, Repeated(" "));
        }
        if (shape.Utf16 && entry.Name == hostilePart) entry.Bytes = Utf16Part(entry.Bytes);
    }
    WriteZip(fileName, entries);
}

// A small school (a class, a subject, a teacher and a load on the sheets named) whose
// central directory holds blocks × 65,536 empty entries more than its end record
// counts, as writers without ZIP64 count past 65,535 entries.
inline void WriteWrappedCountWorkbook(const QString& fileName, int blocks,
                                      const QStringList& sheetNames) {
    TWorkbookFixture fixture;
    for (const QString& name : sheetNames)
        fixture.Sheets.push_back({name, SheetXml({{"Name"}, {"x", "x", "x", 1}})});
    WriteWorkbook(fileName, fixture);
    QByteArray archive = ReadAll(fileName);
    AppendCentralHeaders(archive, blocks * kWrappedBlock);
    WriteAll(fileName, archive);
}

}  // namespace korvane::test
