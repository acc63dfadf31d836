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
};

inline constexpr qsizetype kLargeSheetBytes = 62LL * 1024 * 1024;
inline constexpr int kManySheets = 1250000;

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
            fixture.Sheets.push_back({QStringLiteral("S1"), {}});
            break;
    }
    std::vector<TZipFixtureEntry> entries = WorkbookEntries(fixture);
    const QByteArray cells = kind == TLargeWorkbook::lwSheetOfSharedText
                                 ? FullRowsSheet("<c t=\"s\"><v>0</v></c>")
                                 : FullRowsSheet("<c><v>1</v></c>");
    for (TZipFixtureEntry& entry : entries) {
        if (entry.Name.startsWith(QStringLiteral("xl/worksheets/")))
            entry.Bytes = kind == TLargeWorkbook::lwManySheetNames
                              ? QByteArray(SheetXml({{1}}).toUtf8())
                              : cells;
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

}  // namespace korvane::test
