#include "platform/WorkbookReader.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <pugixml.hpp>
#include <string_view>
#include <system_error>

#include "platform/Zip.h"

namespace korvane {

namespace {

const QString kWorkbookPart = QStringLiteral("xl/workbook.xml");
const QString kWorkbookRelsPart = QStringLiteral("xl/_rels/workbook.xml.rels");
const QString kDefaultSharedStringsPart = QStringLiteral("xl/sharedStrings.xml");

// --- XML by local name: workbooks may put any prefix on the spreadsheet namespace.

std::string_view LocalName(const char* name) {
    const char* colon = std::strrchr(name, ':');
    return colon != nullptr ? std::string_view(colon + 1) : std::string_view(name);
}

bool IsElement(const pugi::xml_node& node, std::string_view localName) {
    return node.type() == pugi::node_element && LocalName(node.name()) == localName;
}

pugi::xml_node ChildElement(const pugi::xml_node& parent, std::string_view localName) {
    for (pugi::xml_node child : parent.children()) {
        if (IsElement(child, localName)) return child;
    }
    return {};
}

template <typename F>
void ForEachChild(const pugi::xml_node& parent, std::string_view localName, F&& visit) {
    for (pugi::xml_node child : parent.children()) {
        if (IsElement(child, localName)) visit(child);
    }
}

pugi::xml_attribute Attribute(const pugi::xml_node& node, std::string_view localName) {
    for (pugi::xml_attribute attribute : node.attributes()) {
        if (LocalName(attribute.name()) == localName) return attribute;
    }
    return {};
}

QString AttributeText(const pugi::xml_node& node, std::string_view localName) {
    return QString::fromUtf8(Attribute(node, localName).value());
}

pugi::xml_node RootElement(const pugi::xml_document& document) {
    for (pugi::xml_node child : document.children()) {
        if (child.type() == pugi::node_element) return child;
    }
    return {};
}

// --- Text: _xHHHH_ stands for the UTF-16 unit HHHH (so "_x005F_" is an underscore).

int HexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

int EscapedUnitAt(const QString& text, qsizetype at) {
    if (at + 7 > text.size() || text[at] != u'_' || text[at + 1] != u'x' || text[at + 6] != u'_')
        return -1;
    int value = 0;
    for (qsizetype i = at + 2; i < at + 6; ++i) {
        const int digit = HexValue(text[i]);
        if (digit < 0) return -1;
        value = value * 16 + digit;
    }
    return value;
}

QString DecodeEscapes(QString text) {
    if (!text.contains(QStringLiteral("_x"))) return text;
    QString decoded;
    decoded.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const int unit = EscapedUnitAt(text, i);
        if (unit >= 0) {
            decoded.append(QChar(static_cast<char16_t>(unit)));
            i += 7;
        } else {
            decoded.append(text[i++]);
        }
    }
    return decoded;
}

QString TextOfElement(const pugi::xml_node& node) {
    return QString::fromUtf8(node.text().get());
}

// A string item (<si> or <is>): its own <t>, or its rich runs' <t> joined;
// phonetic runs (<rPh>) are no part of the text.
QString StringItemText(const pugi::xml_node& item) {
    QString text;
    for (pugi::xml_node child : item.children()) {
        if (IsElement(child, "t")) {
            text += TextOfElement(child);
        } else if (IsElement(child, "r")) {
            ForEachChild(child, "t", [&](const pugi::xml_node& t) { text += TextOfElement(t); });
        }
    }
    return DecodeEscapes(text);
}

// --- Cell references.

struct TCellRef {
    int Row = 0;
    int Column = -1;
};

// Plain decimal digits (no sign, no blanks) from 0 to 999999999.
bool ParseDigits(std::string_view text, int& value) {
    if (text.empty() || text.size() > 9) return false;
    int result = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        result = result * 10 + (c - '0');
    }
    value = result;
    return true;
}

bool ParseUnsigned(std::string_view text, int maxValue, int& value) {
    int result = 0;
    if (!ParseDigits(text, result) || result < 1 || result > maxValue) return false;
    value = result;
    return true;
}

bool ParseCellRef(std::string_view text, TCellRef& ref) {
    std::size_t letters = 0;
    int column = 0;
    while (letters < text.size() && letters < 4) {
        const char c = text[letters];
        const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        if (upper < 'A' || upper > 'Z') break;
        column = column * 26 + (upper - 'A' + 1);
        ++letters;
    }
    if (letters == 0 || column > TWorkbookReader::kMaxColumns) return false;
    if (!ParseUnsigned(text.substr(letters), TWorkbookReader::kMaxRows, ref.Row)) return false;
    ref.Column = column - 1;
    return true;
}

bool ParseRange(std::string_view text, TWorkbookRange& range) {
    const std::size_t colon = text.find(':');
    TCellRef first;
    TCellRef last;
    if (!ParseCellRef(text.substr(0, colon), first)) return false;
    if (colon == std::string_view::npos) {
        last = first;
    } else if (!ParseCellRef(text.substr(colon + 1), last)) {
        return false;
    }
    range = {std::min(first.Row, last.Row), std::min(first.Column, last.Column),
             std::max(first.Row, last.Row), std::max(first.Column, last.Column)};
    return true;
}

// --- Part names: targets are relative to xl/ or absolute from the package root,
// and may not leave the package.

bool ResolveTarget(const QString& target, QString& partName) {
    QStringList segments;
    if (!target.startsWith(u'/')) segments << QStringLiteral("xl");
    for (const QString& segment : target.split(u'/', Qt::SkipEmptyParts)) {
        if (segment == QStringLiteral(".")) continue;
        if (segment == QStringLiteral("..")) {
            if (segments.isEmpty()) return false;
            segments.removeLast();
            continue;
        }
        segments << segment;
    }
    if (segments.isEmpty()) return false;
    partName = segments.join(u'/');
    return true;
}

bool ParseNumber(std::string_view text, double& value) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

[[noreturn]] void RaiseDamaged(const QString& partName) {
    throw EWorkbookRead(TWorkbookReader::DamagedText(partName).toStdString());
}

struct TParsedXml {
    QByteArray Bytes;  // the document parses in place, so it keeps its buffer
    pugi::xml_document Document;
};

void ParseXml(TParsedXml& xml, const QString& partName) {
    const unsigned flags = pugi::parse_default | pugi::parse_doctype | pugi::parse_ws_pcdata_single;
    const pugi::xml_parse_result result = xml.Document.load_buffer_inplace(
        xml.Bytes.data(), static_cast<std::size_t>(xml.Bytes.size()), flags);
    if (!result) RaiseDamaged(partName);
    for (pugi::xml_node child : xml.Document.children()) {
        // A DOCTYPE is how entity bombs and external entities get in: none is needed.
        if (child.type() == pugi::node_doctype) RaiseDamaged(partName);
    }
}

// --- Sheet parts

class TSheetPartReader {
  public:
    TSheetPartReader(const std::vector<QString>& sharedStrings, int maxRows,
                     const QString& partName)
        : fSharedStrings(sharedStrings), fMaxRows(maxRows), fPartName(partName) {}

    std::unique_ptr<TWorkbookSheetData> Read(const pugi::xml_document& document) {
        fSheet = std::make_unique<TWorkbookSheetData>();
        const pugi::xml_node worksheet = RootElement(document);
        ForEachChild(ChildElement(worksheet, "sheetData"), "row",
                     [&](const pugi::xml_node& row) { ReadRow(row); });
        ForEachChild(ChildElement(worksheet, "mergeCells"), "mergeCell",
                     [&](const pugi::xml_node& merge) { ReadMergedRange(merge); });
        return std::move(fSheet);
    }

  private:
    // Rows and cells without a reference follow the one before them.
    void ReadRow(const pugi::xml_node& row) {
        const pugi::xml_attribute r = Attribute(row, "r");
        int rowNumber = fLastRow + 1;
        if (r && !ParseUnsigned(r.value(), TWorkbookReader::kMaxRows, rowNumber))
            RaiseDamaged(fPartName);
        if (rowNumber > TWorkbookReader::kMaxRows) RaiseDamaged(fPartName);
        fLastRow = rowNumber;
        if (rowNumber > fMaxRows) return;
        int column = -1;
        ForEachChild(row, "c", [&](const pugi::xml_node& cell) {
            TCellRef ref{rowNumber, column + 1};
            const pugi::xml_attribute cellRef = Attribute(cell, "r");
            if (cellRef && !ParseCellRef(cellRef.value(), ref)) RaiseDamaged(fPartName);
            if (ref.Column >= TWorkbookReader::kMaxColumns) RaiseDamaged(fPartName);
            column = ref.Column;
            if (ref.Row > fMaxRows) return;
            TReadCell value = ReadCell(cell);
            if (value.Type != TReadCellType::rcBlank)
                fSheet->SetCell(ref.Row, ref.Column, std::move(value));
        });
    }

    TReadCell ReadCell(const pugi::xml_node& cell) const {
        TReadCell result;
        const std::string_view type = Attribute(cell, "t").value();
        if (type == "inlineStr") {
            const pugi::xml_node item = ChildElement(cell, "is");
            if (item) {
                result.Type = TReadCellType::rcText;
                result.Text = StringItemText(item);
            }
            return result;
        }
        // A formula without a cached value reads as blank: nothing is evaluated.
        const pugi::xml_node v = ChildElement(cell, "v");
        if (!v) return result;
        const char* value = v.text().get();
        if (type == "s") {
            int index = 0;
            if (!ParseDigits(value, index) || index >= static_cast<int>(fSharedStrings.size()))
                RaiseDamaged(fPartName);
            result.Type = TReadCellType::rcText;
            result.Text = fSharedStrings[static_cast<std::size_t>(index)];
        } else if (type == "b") {
            result.Type = TReadCellType::rcBoolean;
            result.Boolean = std::string_view(value) == "1" || std::string_view(value) == "true";
        } else if (type == "e") {
            result.Type = TReadCellType::rcError;
            result.Text = QString::fromUtf8(value);
        } else if (type.empty() || type == "n") {
            if (!ParseNumber(value, result.Number)) RaiseDamaged(fPartName);
            result.Type = TReadCellType::rcNumber;
        } else {
            // "str" (a formula's text result), "d" (an ISO date) and the like.
            result.Type = TReadCellType::rcText;
            result.Text = DecodeEscapes(QString::fromUtf8(value));
        }
        return result;
    }

    void ReadMergedRange(const pugi::xml_node& merge) {
        TWorkbookRange range;
        if (!ParseRange(Attribute(merge, "ref").value(), range)) RaiseDamaged(fPartName);
        if (range.FirstRow <= fMaxRows) fSheet->AddMergedRange(range);
    }

    const std::vector<QString>& fSharedStrings;
    int fMaxRows;
    const QString& fPartName;
    std::unique_ptr<TWorkbookSheetData> fSheet;
    int fLastRow = 0;
};

}  // namespace

// --- Cells

QString TReadCell::AsText() const {
    switch (Type) {
        case TReadCellType::rcNumber: {
            char buffer[64];
            const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, Number);
            return error == std::errc() ? QString::fromLatin1(buffer, end - buffer) : QString();
        }
        case TReadCellType::rcBoolean:
            return Boolean ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        case TReadCellType::rcText:
        case TReadCellType::rcError:
            return Text;
        case TReadCellType::rcBlank:
            break;
    }
    return QString();
}

namespace {
std::uint64_t CellKey(int row, int column) {
    return (static_cast<std::uint64_t>(row) << 16) | static_cast<std::uint32_t>(column);
}
}  // namespace

const TReadCell* TWorkbookSheetData::Cell(int row, int column) const {
    if (row < 1 || column < 0 || column >= TWorkbookReader::kMaxColumns) return nullptr;
    const auto found = fCells.find(CellKey(row, column));
    return found != fCells.end() ? &found->second : nullptr;
}

QString TWorkbookSheetData::CellText(int row, int column) const {
    const TReadCell* cell = Cell(row, column);
    return cell != nullptr ? cell->AsText() : QString();
}

void TWorkbookSheetData::SetCell(int row, int column, TReadCell cell) {
    fCells.insert_or_assign(CellKey(row, column), std::move(cell));
    fLastRow = std::max(fLastRow, row);
}

// --- The reader

QString TWorkbookReader::NotAWorkbookText() {
    return QStringLiteral("Fayl XLSX iş kitabı deyil.");
}

QString TWorkbookReader::DamagedText(const QString& partName) {
    // The name may come from the file itself: it stays one short line.
    constexpr qsizetype kMaxShownName = 120;
    QString shown = partName.left(kMaxShownName);
    for (QChar& c : shown) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = u'?';
    }
    if (partName.size() > kMaxShownName) shown += QStringLiteral("...");
    return QStringLiteral("İş kitabı zədələnib: %1.").arg(shown);
}

QString TWorkbookReader::TooLargeText() {
    return QStringLiteral("İş kitabı həddən artıq böyükdür.");
}

TWorkbookReader::TWorkbookReader(const QString& fileName, const TWorkbookLimits& limits)
    : fLimits(limits) {
    fLimits.MaxRows = std::clamp(fLimits.MaxRows, 0, kMaxRows);
    try {
        fZip = std::make_unique<TZipReader>(fileName);
    } catch (const EZip& e) {
        if (e.Failure() == TZipFailure::zfCannotOpen) throw EWorkbookRead(e.what());
        throw EWorkbookRead(NotAWorkbookText().toStdString());
    }
    if (fZip->IndexOf(kWorkbookPart) < 0) throw EWorkbookRead(NotAWorkbookText().toStdString());
    ReadWorkbookPart();
    fSheets.resize(fSheetParts.size());
}

TWorkbookReader::~TWorkbookReader() = default;

QByteArray TWorkbookReader::ReadPart(const QString& partName) {
    std::int64_t index = fZip->IndexOf(partName);
    if (index < 0) {
        // Part names are case-insensitive in the package.
        for (const TZipEntry& entry : fZip->Entries()) {
            if (entry.Name.compare(partName, Qt::CaseInsensitive) == 0) index = entry.Index;
        }
    }
    if (index < 0) RaiseDamaged(partName);
    const std::int64_t cap =
        std::max<std::int64_t>(0, std::min(fLimits.PartBytes, fLimits.TotalBytes - fInflated));
    try {
        QByteArray bytes = fZip->Read(index, cap);
        fInflated += bytes.size();
        return bytes;
    } catch (const EZip& e) {
        if (e.Failure() == TZipFailure::zfTooLarge)
            throw EWorkbookRead(TooLargeText().toStdString());
        RaiseDamaged(partName);
    }
}

void TWorkbookReader::ReadWorkbookPart() {
    TParsedXml rels;
    rels.Bytes = ReadPart(kWorkbookRelsPart);
    ParseXml(rels, kWorkbookRelsPart);
    std::unordered_map<std::string, QString> targets;
    QString sharedStringsPart;
    ForEachChild(RootElement(rels.Document), "Relationship", [&](const pugi::xml_node& rel) {
        QString part;
        const bool external = AttributeText(rel, "TargetMode") == QStringLiteral("External");
        if (external || !ResolveTarget(AttributeText(rel, "Target"), part)) return;
        targets[Attribute(rel, "Id").value()] = part;
        if (AttributeText(rel, "Type").endsWith(QStringLiteral("/sharedStrings")))
            sharedStringsPart = part;
    });

    TParsedXml workbook;
    workbook.Bytes = ReadPart(kWorkbookPart);
    ParseXml(workbook, kWorkbookPart);
    const pugi::xml_node sheets = ChildElement(RootElement(workbook.Document), "sheets");
    ForEachChild(sheets, "sheet", [&](const pugi::xml_node& sheet) {
        const auto target = targets.find(Attribute(sheet, "id").value());
        if (target == targets.end()) RaiseDamaged(kWorkbookRelsPart);
        fSheetNames << AttributeText(sheet, "name");
        fSheetParts.push_back(target->second);
    });

    if (sharedStringsPart.isEmpty() && fZip->IndexOf(kDefaultSharedStringsPart) >= 0)
        sharedStringsPart = kDefaultSharedStringsPart;
    if (!sharedStringsPart.isEmpty()) ReadSharedStrings(sharedStringsPart);
}

void TWorkbookReader::ReadSharedStrings(const QString& partName) {
    TParsedXml xml;
    xml.Bytes = ReadPart(partName);
    ParseXml(xml, partName);
    ForEachChild(RootElement(xml.Document), "si", [&](const pugi::xml_node& item) {
        if (static_cast<int>(fSharedStrings.size()) >= fLimits.SharedStrings)
            throw EWorkbookRead(TooLargeText().toStdString());
        fSharedStrings.push_back(StringItemText(item));
    });
}

int TWorkbookReader::IndexOfSheet(const QString& name) const {
    for (int i = 0; i < fSheetNames.size(); ++i) {
        if (fSheetNames[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

const TWorkbookSheetData& TWorkbookReader::Sheet(int index) {
    if (index < 0 || index >= static_cast<int>(fSheets.size()))
        throw std::out_of_range("TWorkbookReader::Sheet: no such sheet");
    if (!fSheets[index]) {
        const QString& partName = fSheetParts[index];
        TParsedXml xml;
        xml.Bytes = ReadPart(partName);
        ParseXml(xml, partName);
        fSheets[index] =
            TSheetPartReader(fSharedStrings, fLimits.MaxRows, partName).Read(xml.Document);
    }
    return *fSheets[index];
}

}  // namespace korvane
