/*
 * Builds XLSX packages from plain values. SheetXml turns rows of fixture values into a worksheet
 * part, and TWorkbookFixture gathers such parts with options for the workbook part.
 * WorkbookEntries then makes the zip entries: sheets, optional shared strings, the workbook, its
 * relationships and the content types, and WriteWorkbook hands them to WriteZip. Sheet i always
 * becomes xl/worksheets/sheet{i+1}.xml with relationship rId{i+1}, so the workbook part, the
 * relationships and the entry names agree by index. A test that needs one part broken can take the
 * entries from WorkbookEntries and edit them before zipping.
 */
#pragma once
// Hand-written XLSX workbooks for reader tests: the package parts are written as
// XML text and zipped with ZipBuilder, so a test can make any part as odd,
// damaged or hostile as it needs.

#include <QString>
#include <QStringList>
#include <variant>
#include <vector>

#include "tests/platform/ZipBuilder.h"

namespace korvane::test {

// One cell value of a generated sheet: a text (an inline string), a number, or
// nothing (the cell is left out).
struct TFixtureValue {
    // The default holds std::monostate, which SheetXml writes as no cell at all.
    TFixtureValue() = default;
    // Lets a string literal in a row's brace list become a text in one step, since going through
    // QString would need two user-defined conversions; the bytes are read as UTF-8.
    TFixtureValue(const char* text) : Value(QString::fromUtf8(text)) {}
    TFixtureValue(const QString& text) : Value(text) {}
    TFixtureValue(double number) : Value(number) {}
    // An int is stored as a double, so 3 and 3.0 write the same value.
    TFixtureValue(int number) : Value(static_cast<double>(number)) {}
    std::variant<std::monostate, QString, double> Value;
};
using TFixtureRow = std::vector<TFixtureValue>;

// toHtmlEscaped also escapes the double quote, so the result fits both element text and the
// double-quoted attributes used here, such as sheet names.
inline QString XmlEscaped(const QString& text) {
    return text.toHtmlEscaped();
}

// Zero-based column to letters, base 26 without a zero digit: column 0 gives c=1 and "A"; column
// 26 gives c=27, then 'A' and c=1, then 'A', so "AA"; column 16383 gives "XFD".
inline QString ColumnName(int column) {
    QString name;
    for (int c = column + 1; c > 0; c = (c - 1) / 26) name.prepend(QChar('A' + (c - 1) % 26));
    return name;
}

// A worksheet part from its rows, row 1 first; texts as inline strings.
inline QString SheetXml(const std::vector<TFixtureRow>& rows) {
    QString xml = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<worksheet "
        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>");
    // Rows are numbered by position from 1, and every row and cell carries an explicit reference,
    // even an empty row.
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const int rowNumber = static_cast<int>(r) + 1;
        xml += QStringLiteral("<row r=\"%1\">").arg(rowNumber);
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            const QString ref = ColumnName(static_cast<int>(c)) + QString::number(rowNumber);
            const auto& value = rows[r][c].Value;
            // Texts are inline strings with xml:space="preserve", so leading and trailing spaces
            // are kept.
            if (const QString* text = std::get_if<QString>(&value)) {
                xml +=
                    QStringLiteral(
                        "<c r=\"%1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">%2</t></is></c>")
                        .arg(ref, XmlEscaped(*text));
            } else if (const double* number = std::get_if<double>(&value)) {
                // Seventeen significant digits let a double read back exactly, e.g. 0.1 is written
                // as 0.10000000000000001. A monostate value writes nothing, and later cells keep
                // their own column letters.
                xml +=
                    QStringLiteral("<c r=\"%1\"><v>%2</v></c>").arg(ref).arg(*number, 0, 'g', 17);
            }
        }
        xml += QStringLiteral("</row>");
    }
    return xml + QStringLiteral("</sheetData></worksheet>");
}

// One sheet of a fixture; Xml goes into the package unchanged, so it may be any text, broken or
// not.
struct TFixtureSheet {
    QString Name;
    QString Xml;  // the worksheet part
};

struct TWorkbookFixture {
    std::vector<TFixtureSheet> Sheets;
    QString SharedStringsXml;      // left out when empty
    bool AbsoluteTargets = false;  // "/xl/worksheets/..." instead of "worksheets/..."
    QString SpreadsheetPrefix;     // e.g. "x" for <x:workbook xmlns:x="...">
};

// A fixture of one sheet with every option at its default.
inline TWorkbookFixture OneSheet(const QString& name, const QString& sheetXml) {
    TWorkbookFixture fixture;
    fixture.Sheets.push_back({name, sheetXml});
    return fixture;
}

// Index 0 gives "xl/worksheets/sheet1.xml".
inline QString SheetPartName(std::size_t index) {
    return QStringLiteral("xl/worksheets/sheet%1.xml").arg(index + 1);
}

inline std::vector<TZipFixtureEntry> WorkbookEntries(const TWorkbookFixture& fixture) {
    // p is put before every element name of the workbook part, and ns binds the main namespace
    // either as the default or to that prefix. The relationships namespace is always bound to r.
    const QString p =
        fixture.SpreadsheetPrefix.isEmpty() ? QString() : fixture.SpreadsheetPrefix + ":";
    const QString ns = fixture.SpreadsheetPrefix.isEmpty()
                           ? QStringLiteral("xmlns")
                           : QStringLiteral("xmlns:") + fixture.SpreadsheetPrefix;
    QString workbook = QStringLiteral(
                           "<?xml version=\"1.0\" encoding=\"UTF-8\"?><%1workbook "
                           "%2=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                           "relationships\"><%1sheets>")
                           .arg(p, ns);
    QString rels = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">");
    std::vector<TZipFixtureEntry> entries;
    for (std::size_t i = 0; i < fixture.Sheets.size(); ++i) {
        workbook += QStringLiteral("<%1sheet name=\"%2\" sheetId=\"%3\" r:id=\"rId%3\"/>")
                        .arg(p, XmlEscaped(fixture.Sheets[i].Name))
                        .arg(i + 1);
        // A relative target drops the leading "xl/" (mid(3)), because it is resolved against xl/,
        // where the workbook part lies; an absolute one starts at the package root.
        const QString target = fixture.AbsoluteTargets ? QStringLiteral("/") + SheetPartName(i)
                                                       : SheetPartName(i).mid(3);
        rels += QStringLiteral(
                    "<Relationship Id=\"rId%1\" Type=\"http://schemas.openxmlformats.org/"
                    "officeDocument/2006/relationships/worksheet\" Target=\"%2\"/>")
                    .arg(i + 1)
                    .arg(target);
        entries.push_back({SheetPartName(i), fixture.Sheets[i].Xml.toUtf8(), true});
    }
    // The shared strings relationship has the fixed Id rIdS, which cannot clash with the numbered
    // sheet Ids.
    if (!fixture.SharedStringsXml.isEmpty()) {
        rels += QStringLiteral(
            "<Relationship Id=\"rIdS\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
            "2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>");
        entries.push_back({"xl/sharedStrings.xml", fixture.SharedStringsXml.toUtf8(), true});
    }
    workbook += QStringLiteral("</%1sheets></%1workbook>").arg(p);
    rels += QStringLiteral("</Relationships>");
    entries.push_back({"xl/workbook.xml", workbook.toUtf8(), true});
    entries.push_back({"xl/_rels/workbook.xml.rels", rels.toUtf8(), true});
    // The content types part declares no types at all.
    entries.push_back({"[Content_Types].xml",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
                       "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>",
                       true});
    return entries;
}

inline void WriteWorkbook(const QString& fileName, const TWorkbookFixture& fixture) {
    WriteZip(fileName, WorkbookEntries(fixture));
}

}  // namespace korvane::test
