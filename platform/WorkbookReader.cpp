/*
 * Reads an XLSX package lazily. The constructor opens the ZIP, requires xl/workbook.xml, and reads
 * the workbook relationships and sheet list so that each offered sheet name maps to its part.
 * Shared strings are read on the first Sheet call that parses a part. Each sheet part is parsed by
 * TSheetPartReader into a TWorkbookSheetData, which is cached with the column set it was read for;
 * asking later for more columns rereads the part for the union. Every part is read through
 * ScanPart, which streams the entry through TXmlScanner under per-part and total inflation caps
 * and turns scanner or ZIP failures into EWorkbookRead messages.
 */
#include "platform/WorkbookReader.h"

#include <QFileInfo>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/XmlScanner.h"
#include "platform/Zip.h"

namespace korvane {

namespace {

// Fixed part names; the shared strings name is used only when no workbook relationship names that
// part.
const QString kWorkbookPart = QStringLiteral("xl/workbook.xml");
const QString kWorkbookRelsPart = QStringLiteral("xl/_rels/workbook.xml.rels");
const QString kDefaultSharedStringsPart = QStringLiteral("xl/sharedStrings.xml");

// --- Text: _xHHHH_ stands for the UTF-16 unit HHHH (so "_x005F_" is an underscore).

int HexValue(QChar c) {
    // Only ASCII hex digits count; -1 lets the caller reject the escape.
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

// Needs all seven units "_xHHHH_"; returns the unit 0..0xFFFF, or -1 when the text at `at` is no
// escape, e.g. "_x0041_" gives 65.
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
    // Without "_x" no escape can match, so the text comes back unchanged and nothing is copied.
    if (!text.contains(QStringLiteral("_x"))) return text;
    QString decoded;
    decoded.reserve(text.size());
    // A match consumes seven units, anything else one. For "a_x005F_x0041_" the escape at 1 yields
    // "_", then scanning resumes at the "x" after it, so the result is "a_x0041_": a decoded
    // underscore never starts a new escape.
    for (qsizetype i = 0; i < text.size();) {
        const int unit = EscapedUnitAt(text, i);
        if (unit >= 0) {
            // Each escape yields exactly one UTF-16 unit, so a character outside the BMP needs two
            // escapes in a row.
            decoded.append(QChar(static_cast<char16_t>(unit)));
            i += 7;
        } else {
            decoded.append(text[i++]);
        }
    }
    return decoded;
}

// --- Cell references.

struct TCellRef {
    // Row is 1-based as written in references; Column is 0-based.
    int Row = 0;
    int Column = -1;
};

// Plain decimal digits (no sign, no blanks) from 0 to 999999999.
bool ParseDigits(std::string_view text, int& value) {
    // Nine digits at most keeps the result within int without overflow checks.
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
    // Rejects 0, so row numbers stay 1-based; maxValue is inclusive.
    if (!ParseDigits(text, result) || result < 1 || result > maxValue) return false;
    value = result;
    return true;
}

// Up to four letters, in either case, are read as bijective base 26 and the rest must be a row
// number: "AB12" gives 1*26+2 = 28, so column 27 and row 12.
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
    // Column is still 1-based here, so kMaxColumns itself passes and becomes kMaxColumns-1.
    if (letters == 0 || column > TWorkbookReader::kMaxColumns) return false;
    if (!ParseUnsigned(text.substr(letters), TWorkbookReader::kMaxRows, ref.Row)) return false;
    ref.Column = column - 1;
    return true;
}

// Without a colon substr(0, npos) is the whole text, giving a one-cell range. Corners are
// normalised: "C5:A2" gives rows 2..5 and columns 0..2; rows stay 1-based.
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
    // Relative targets start under xl, "." is dropped and ".." removes a segment.
    // "worksheets/s1.xml" gives "xl/worksheets/s1.xml", "../docProps/a.xml" gives
    // "docProps/a.xml", and "../../a" fails, since the second ".." finds nothing left to remove.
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
    // An empty target or "/" resolves to no part and is refused.
    if (segments.isEmpty()) return false;
    partName = segments.join(u'/');
    return true;
}

// Only space, tab, CR and LF count as blanks; an empty text is blank.
bool IsBlankText(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// Only spaces and tabs are trimmed; from_chars must consume the rest entirely, so "12abc", a
// leading "+" or a value out of double's range fails.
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

// The bytes of one cell's text as written: enough for kMaxCellLength characters of
// any script, with room for the _xHHHH_ escapes that shrink when decoded.
constexpr std::size_t kMaxCellBytes = 4 * TWorkbookReader::kMaxCellLength;

// Text can arrive in several pieces; the bound is on their total, checked before appending.
void AppendCellBytes(std::string& bytes, const std::string& text, const QString& partName) {
    if (bytes.size() + text.size() > kMaxCellBytes) RaiseDamaged(partName);
    bytes += text;
}

// The text a cell holds, escapes decoded; longer than a cell may be, damage.
QString CellString(const std::string& bytes, const QString& partName) {
    // The length is checked after decoding, so each escape counts as one character.
    QString text =
        DecodeEscapes(QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (text.size() > TWorkbookReader::kMaxCellLength) RaiseDamaged(partName);
    return text;
}

// A function-local static, empty until SetWorkbookAllocationHook, shared by every reader in the
// process.
TWorkbookAllocationHook& AllocationHook() {
    static TWorkbookAllocationHook hook;
    return hook;
}

// Called before each value is stored, so a hook that throws stops the read before the store.
void WillKeep(std::size_t bytes) {
    if (AllocationHook()) AllocationHook()(bytes);
}

// The text of a string item (<si> or <is>, at depth itemDepth): its own <t>, or
// its rich runs' <t> joined; phonetic runs (<rPh>) are no part of the text.
class TStringItemText {
  public:
    // The part name is held by reference and must outlive the item.
    TStringItemText(int itemDepth, const QString& partName)
        : fItemDepth(itemDepth), fPartName(partName) {}

    // Depth() counts the element just started, the root being 1. Each child of the item sets
    // fInRun anew, so a <t> under <rPh> at itemDepth+2 is not taken.
    void Start(const TXmlScanner& xml) {
        const int depth = xml.Depth();
        const std::string_view name = xml.LocalName();
        if (depth == fItemDepth + 1) fInRun = name == "r";
        if (name == "t" && (depth == fItemDepth + 1 || (fInRun && depth == fItemDepth + 2)))
            fTextDepth = depth;
    }
    void End(const TXmlScanner& xml) {
        // At an end Depth() excludes the ended element, hence the +1 to match the <t>'s own depth.
        if (xml.Depth() + 1 == fTextDepth) fTextDepth = 0;
    }
    void Text(const TXmlScanner& xml) {
        if (fTextDepth > 0) AppendCellBytes(fBytes, xml.Text(), fPartName);
    }
    // Inside a <t> of the item: its text is read.
    bool InText() const { return fTextDepth > 0; }
    // The text so far, escapes decoded; starts the next item.
    QString Take() {
        QString text = CellString(fBytes, fPartName);
        fBytes.clear();
        fInRun = false;
        fTextDepth = 0;
        return text;
    }

  private:
    int fItemDepth;
    // Held by reference, like the reader's own part name.
    const QString& fPartName;
    bool fInRun = false;
    int fTextDepth = 0;
    std::string fBytes;
};

// --- Sheet parts: worksheet > sheetData > row > c > (v | is > ...), and
// worksheet > mergeCells > mergeCell.

class TSheetPartReader {
  public:
    TSheetPartReader(const std::vector<QString>& sharedStrings, int maxRows, TColumnSet columns,
                     const QString& partName)
        : fSharedStrings(sharedStrings),
          fMaxRows(maxRows),
          fColumns(columns),
          fPartName(partName) {}

    // KeepText is set after the token is handled, so the state entered at a <v> or <t> start asks
    // the scanner for the text that follows.
    void Visit(TXmlScanner& xml, TXmlToken token) {
        if (token == TXmlToken::xtStart) Start(xml);
        else if (token == TXmlToken::xtEnd) End(xml);
        else if (fCell.Kept) Text(xml);
        xml.KeepText(fCell.Kept && (fCell.InValue || (fInline && fInline->InText())));
    }
    // Leaves fSheet null; meant to be called once, after the scan.
    std::unique_ptr<TWorkbookSheetData> Take() { return std::move(fSheet); }

  private:
    struct TCellState {
        bool Kept = false;
        TCellRef Ref;
        std::string Type;
        bool HasValue = false;
        std::string Value;  // of <v>
        bool InValue = false;
        bool HasInline = false;
        bool PastLimit = false;  // in a row past the limit: read to be counted, not kept
    };

    // Depth 1 is <worksheet>; each depth-2 start picks the area, so rows or merges outside
    // <sheetData> and <mergeCells> are ignored.
    void Start(TXmlScanner& xml) {
        const int depth = xml.Depth();
        const std::string_view name = xml.LocalName();
        if (depth == 2) {
            fArea = name == "sheetData" ? aSheetData : name == "mergeCells" ? aMerges : aOther;
        } else if (depth == 3 && fArea == aSheetData && name == "row") {
            StartRow(xml);
        } else if (depth == 3 && fArea == aMerges && name == "mergeCell") {
            ReadMergedRange(xml);
        } else if (depth == 4 && fInRow && name == "c") {
            StartCell(xml);
        } else if (depth >= 5 && fCell.Kept) {
            StartInCell(xml, depth, name);
        }
    }

    void StartInCell(const TXmlScanner& xml, int depth, std::string_view name) {
        // Only a cell's first <v> and first <is> count; later ones are ignored.
        if (depth == 5 && name == "v" && !fCell.HasValue) {
            fCell.HasValue = true;
            fCell.InValue = true;
        } else if (depth == 5 && name == "is" && !fCell.HasInline) {
            fCell.HasInline = true;
            // Item depth 5 because <is> itself stands at depth 5.
            fInline.emplace(5, fPartName);
        } else if (fInline && depth > 5) {
            fInline->Start(xml);
        }
    }

    // At an end, depth 3 with "c" means a cell just closed and depth 2 with "row" a row.
    void End(TXmlScanner& xml) {
        const int depth = xml.Depth();  // without the element just ended
        if (depth == 3 && xml.LocalName() == "c" && fInRow) {
            EndCell();
            // Cells may stand in any order: once every column asked for has been
            // met, the rest of the row is of no use; nor is it of a row past the
            // limit once the row has been counted.
            if (fRowColumns.Covers(fColumns) || fRowCounted) xml.SkipContent();
        } else if (depth == 2 && xml.LocalName() == "row") {
            fInRow = false;
        } else if (fCell.Kept) {
            // Depth 4 here means an element at depth 5 (<v> or <is>) ended.
            if (depth == 4) fCell.InValue = false;
            if (fInline && depth >= 5) fInline->End(xml);
        }
    }

    void Text(const TXmlScanner& xml) {
        if (fCell.InValue) AppendCellBytes(fCell.Value, xml.Text(), fPartName);
        else if (fInline) fInline->Text(xml);
    }

    // Rows and cells without a reference follow the one before them.
    void StartRow(TXmlScanner& xml) {
        // A row without r follows the previous one; fLastRow starts at 0, so an unnumbered first
        // row is row 1. An r outside 1..kMaxRows is damage.
        int rowNumber = fLastRow + 1;
        if (xml.Attribute("r", fScratch) &&
            !ParseUnsigned(fScratch, TWorkbookReader::kMaxRows, rowNumber))
            RaiseDamaged(fPartName);
        // Reached when implicit numbering runs past the last row, e.g. after a row numbered
        // kMaxRows.
        if (rowNumber > TWorkbookReader::kMaxRows) RaiseDamaged(fPartName);
        fLastRow = rowNumber;
        fRow = rowNumber;
        // A first cell without r is then column A.
        fColumn = -1;
        fRowColumns = TColumnSet();
        fInRow = true;
        fRowCounted = false;
    }

    void StartCell(const TXmlScanner& xml) {
        // A cell without r is the next column of the current row; a cell's own r may name another
        // row.
        TCellRef ref{fRow, fColumn + 1};
        if (xml.Attribute("r", fScratch) && !ParseCellRef(fScratch, ref)) RaiseDamaged(fPartName);
        // ParseCellRef already bounds an explicit column; this catches implicit numbering past the
        // last column.
        if (ref.Column >= TWorkbookReader::kMaxColumns) RaiseDamaged(fPartName);
        fColumn = ref.Column;
        // Reset for every cell, wanted or not, so no state of the previous cell carries over.
        fCell = TCellState{};
        fInline.reset();
        // An unwanted column is not read, but fColumn has advanced, so implicit references after
        // it stay right.
        if (!fColumns.Contains(ref.Column)) return;
        // A row past the limit is only looked at until it is known to hold a value.
        if (fRow > fMaxRows) fCell.PastLimit = true;
        else if (ref.Row > fMaxRows) return;
        else fRowColumns.Add(ref.Column);
        fCell.Kept = true;
        fCell.Ref = ref;
        xml.Attribute("t", fCell.Type);
    }

    // Past-limit cells are only counted; blank values are neither reported nor stored.
    void EndCell() {
        if (!fCell.Kept) return;
        if (fCell.PastLimit) {
            if (HoldsValue()) CountRowPastLimit();
            fCell.Kept = false;
            fInline.reset();
            return;
        }
        TReadCell value = CellValue();
        fCell.Kept = false;
        fInline.reset();
        if (value.Type == TReadCellType::rcBlank) return;
        // Estimated size: the cell record plus its text's UTF-16 units.
        WillKeep(sizeof(TReadCell) + static_cast<std::size_t>(value.Text.size()) * sizeof(QChar));
        fSheet->SetCell(fCell.Ref.Row, fCell.Ref.Column, std::move(value));
    }

    TReadCell CellValue() {
        TReadCell result;
        const std::string_view type = fCell.Type;
        if (type == "inlineStr") {
            if (fInline) {
                // An inlineStr cell without <is> reads as blank.
                result.Type = TReadCellType::rcText;
                result.Text = fInline->Take();
            }
            return result;
        }
        // A formula without a cached value reads as blank: nothing is evaluated.
        if (!fCell.HasValue) return result;
        const std::string& value = fCell.Value;
        if (type == "s") {
            int index = 0;
            // Shared strings are loaded before any sheet part is parsed, so the index is checked
            // against the full list.
            if (!ParseDigits(value, index) || index >= static_cast<int>(fSharedStrings.size()))
                RaiseDamaged(fPartName);
            result.Type = TReadCellType::rcText;
            result.Text = fSharedStrings[static_cast<std::size_t>(index)];
        } else if (type == "b") {
            result.Type = TReadCellType::rcBoolean;
            // Only "1" and "true" read as true; any other value is false.
            result.Boolean = value == "1" || value == "true";
        } else if (type == "e") {
            result.Type = TReadCellType::rcError;
            result.Text = QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
            // Error values are limited in length but not escape-decoded.
            if (result.Text.size() > TWorkbookReader::kMaxCellLength) RaiseDamaged(fPartName);
        } else if (type.empty() || type == "n") {
            // Spreadsheet programs read an empty value as a blank cell.
            if (IsBlankText(value)) return result;
            if (!ParseNumber(value, result.Number)) RaiseDamaged(fPartName);
            result.Type = TReadCellType::rcNumber;
        } else {
            // "str" (a formula's text result), "d" (an ISO date) and the like.
            result.Type = TReadCellType::rcText;
            // Other types are decoded like shared strings.
            result.Text = CellString(value, fPartName);
        }
        return result;
    }

    // Whether the cell holds more than blanks; not checked further, since it is not kept.
    bool HoldsValue() {
        // Take on the inline item consumes its text, which is fine here since the cell is
        // discarded. An out-of-range shared index is not damage here: the raw index text counts as
        // a value.
        const std::string_view type = fCell.Type;
        if (type == "inlineStr") return fInline && !fInline->Take().trimmed().isEmpty();
        if (!fCell.HasValue) return false;
        int index = 0;
        if (type == "s" && ParseDigits(fCell.Value, index) && index < static_cast<int>(fSharedStrings.size()))
            return !fSharedStrings[static_cast<std::size_t>(index)].trimmed().isEmpty();
        return !IsBlankText(fCell.Value);
    }

    void CountRowPastLimit() {
        fRowCounted = true;
        fSheet->CountRowPastLimit();
    }

    // A <mergeCell> without a valid ref is damage. A range starting past the row limit is dropped,
    // one starting within it is kept whole.
    void ReadMergedRange(const TXmlScanner& xml) {
        TWorkbookRange range;
        if (!xml.Attribute("ref", fScratch) || !ParseRange(fScratch, range)) RaiseDamaged(fPartName);
        if (range.FirstRow > fMaxRows) return;
        WillKeep(sizeof(TWorkbookRange));
        fSheet->AddMergedRange(range);
    }

    enum TArea { aOther, aSheetData, aMerges };

    const std::vector<QString>& fSharedStrings;
    int fMaxRows;
    TColumnSet fColumns;
    const QString& fPartName;
    // Created with the reader; Take hands it over.
    std::unique_ptr<TWorkbookSheetData> fSheet = std::make_unique<TWorkbookSheetData>();
    TArea fArea = aOther;
    bool fInRow = false;
    int fRow = 0;
    int fColumn = -1;
    // Reset for each row; once it covers every wanted column the rest of the row is skipped.
    TColumnSet fRowColumns;  // the columns asked for met in the row so far
    bool fRowCounted = false;  // a row past the limit known to hold a value
    // Starts at 0 so an unnumbered first row is row 1.
    int fLastRow = 0;
    TCellState fCell;
    std::optional<TStringItemText> fInline;
    std::string fScratch;
};

}  // namespace

// --- Cells

TColumnSet TColumnSet::Of(std::initializer_list<int> columns) {
    TColumnSet set;
    for (int column : columns) set.Add(column);
    return set;
}

void TColumnSet::Add(int column) {
    // Columns outside 0..kCapacity-1 are ignored.
    if (column >= 0 && column < kCapacity) fBits |= std::uint64_t{1} << column;
}

// Replaces the process-wide hook; an empty hook stops reporting.
void SetWorkbookAllocationHook(TWorkbookAllocationHook hook) {
    AllocationHook() = std::move(hook);
}

// Numbers use to_chars' shortest round-trip form, e.g. 3.0 gives "3" and 0.1 gives "0.1".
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
// Row above the low 16 bits, column in them: row 2, column 3 gives 0x20003. Keys are distinct for
// columns below 65536.
std::uint64_t CellKey(int row, int column) {
    return (static_cast<std::uint64_t>(row) << 16) | static_cast<std::uint32_t>(column);
}
}  // namespace

// Rows are 1-based here; row 0, negative or too large columns give null.
const TReadCell* TWorkbookSheetData::Cell(int row, int column) const {
    if (row < 1 || column < 0 || column >= TWorkbookReader::kMaxColumns) return nullptr;
    const auto found = fCells.find(CellKey(row, column));
    return found != fCells.end() ? &found->second : nullptr;
}

QString TWorkbookSheetData::CellText(int row, int column) const {
    const TReadCell* cell = Cell(row, column);
    return cell != nullptr ? cell->AsText() : QString();
}

// A repeated reference replaces the earlier cell; fLastRow keeps the highest row stored.
void TWorkbookSheetData::SetCell(int row, int column, TReadCell cell) {
    fCells.insert_or_assign(CellKey(row, column), std::move(cell));
    fLastRow = std::max(fLastRow, row);
}

// --- The reader

QString TWorkbookReader::NotAWorkbookText() {
    // A fixed message for a file that opens but holds no workbook.
    return QStringLiteral("Fayl XLSX iş kitabı deyil.");
}

// The shown name is cut at 120 characters with "..." added, and control characters or line and
// paragraph separators become "?", so a crafted name cannot break the message into lines.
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

// MaxRows is clamped to 0..kMaxRows. An unopenable file keeps the ZIP message; too many entries or
// a damaged archive reads as damage named by the file's base name; any other ZIP failure reads as
// not a workbook.
TWorkbookReader::TWorkbookReader(const QString& fileName, const TWorkbookLimits& limits)
    : fLimits(limits) {
    fLimits.MaxRows = std::clamp(fLimits.MaxRows, 0, kMaxRows);
    try {
        fZip = std::make_unique<TZipReader>(fileName, kMaxEntries);
    } catch (const EZip& e) {
        if (e.Failure() == TZipFailure::zfCannotOpen) throw EWorkbookRead(e.what());
        // Past the cap, or ZIP64 end records that lead nowhere: a workbook's package, damaged.
        if (e.Failure() == TZipFailure::zfTooManyEntries || e.Failure() == TZipFailure::zfDamaged)
            RaiseDamaged(QFileInfo(fileName).fileName());
        throw EWorkbookRead(NotAWorkbookText().toStdString());
    }
    if (fZip->IndexOf(kWorkbookPart) < 0) throw EWorkbookRead(NotAWorkbookText().toStdString());
    ReadWorkbookPart();
    // One empty slot per offered sheet, filled by Sheet on demand.
    fSheets.resize(fSheetParts.size());
}

TWorkbookReader::~TWorkbookReader() = default;

// An exact lookup first, then a case-insensitive scan of every entry, where the last match wins.
void TWorkbookReader::ScanPart(const QString& partName, const TPartVisit& visit, bool counted) {
    std::int64_t index = fZip->IndexOf(partName);
    if (index < 0) {
        // Part names are case-insensitive in the package.
        for (const TZipEntry& entry : fZip->Entries()) {
            if (entry.Name.compare(partName, Qt::CaseInsensitive) == 0) index = entry.Index;
        }
    }
    if (index < 0) RaiseDamaged(partName);
    // The smaller of the per-part cap and what remains of the total, never below 0: PartBytes 10
    // MB, TotalBytes 50 MB, 45 MB inflated gives 5 MB.
    const std::int64_t cap =
        std::max<std::int64_t>(0, std::min(fLimits.PartBytes, fLimits.TotalBytes - fInflated));
    try {
        TZipEntryStream stream(*fZip, index, cap);
        try {
            TXmlScanner xml([&](char* data, std::size_t size) { return stream.Read(data, size); });
            // The visitors that read text ask for it where they do.
            xml.KeepText(false);
            // One text piece never exceeds what a cell may hold.
            xml.SetTextBound(kMaxCellBytes);
            for (TXmlToken token = xml.Next(); token != TXmlToken::xtEndOfDocument;
                 token = xml.Next())
                visit(xml, token);
        } catch (const EXmlScan&) {
            // A part past the caps is too large, whatever its bytes are.
            char rest[16 * 1024];
            // Reading the rest lets a cap hit surface as zfTooLarge, reported as too large rather
            // than damaged.
            while (stream.Read(rest, sizeof rest) > 0) {
            }
            RaiseDamaged(partName);
        }
        // Only a complete scan is counted; a part scanned uncounted does not count twice against
        // the total.
        if (counted) fInflated += stream.BytesRead();
    } catch (const EZip& e) {
        if (e.Failure() == TZipFailure::zfTooLarge)
            throw EWorkbookRead(TooLargeText().toStdString());
        RaiseDamaged(partName);
    }
}

namespace {

struct TRelationship {
    std::string Id;
    QString Part;
};

// An internal relationship of the workbook to keep; the shared strings' part, when
// it is one.
void VisitRelationship(const TXmlScanner& xml, TXmlToken token, QString& sharedStringsPart,
                       const std::function<void(const TRelationship&)>& keep) {
    // Only <Relationship> elements at depth 2; external targets and targets that do not resolve
    // are passed over. When several name shared strings, the last wins.
    if (token != TXmlToken::xtStart || xml.Depth() != 2 || xml.LocalName() != "Relationship")
        return;
    if (xml.AttributeOr("TargetMode") == "External") return;
    QString part;
    if (!ResolveTarget(QString::fromStdString(xml.AttributeOr("Target")), part)) return;
    if (QString::fromStdString(xml.AttributeOr("Type")).endsWith(QStringLiteral("/sharedStrings")))
        sharedStringsPart = part;
    keep(TRelationship{xml.AttributeOr("Id"), part});
}

}  // namespace

// Three scans: the relationships for the shared strings part (counted), workbook.xml for at most
// kMaxSheets names and ids, then the relationships again (uncounted) keeping only the targets of
// those ids. A sheet without a target is damage.
void TWorkbookReader::ReadWorkbookPart() {
    // The relationships are checked first and read once the sheets are known, so
    // that only the targets of the offered sheets are kept.
    QString sharedStringsPart;
    ScanPart(kWorkbookRelsPart, [&](TXmlScanner& xml, TXmlToken token) {
        VisitRelationship(xml, token, sharedStringsPart, [](const TRelationship&) {});
    });

    std::vector<std::string> sheetIds;
    ScanPart(kWorkbookPart, [&](TXmlScanner& xml, TXmlToken token) {
        // An end at depth 2 means a <sheet> just closed; once the list is full, the rest of its
        // parent is skipped.
        const bool full = static_cast<int>(sheetIds.size()) >= kMaxSheets;
        // The sheets past the last offered are passed over unread.
        if (token == TXmlToken::xtEnd && xml.Depth() == 2 && full) xml.SkipContent();
        if (token != TXmlToken::xtStart || xml.Depth() != 3 || xml.LocalName() != "sheet") return;
        if (full) return;
        fSheetNames << QString::fromStdString(xml.AttributeOr("name"));
        sheetIds.push_back(xml.AttributeOr("id"));
    });

    std::unordered_map<std::string, QString> targets;
    // Seeded with the wanted ids only, so the other relationships are never stored.
    for (const std::string& id : sheetIds) targets.emplace(id, QString());
    const auto keep = [&](const TRelationship& rel) {
        const auto found = targets.find(rel.Id);
        if (found != targets.end()) found->second = rel.Part;
    };
    QString again;
    ScanPart(
        kWorkbookRelsPart,
        [&](TXmlScanner& xml, TXmlToken token) { VisitRelationship(xml, token, again, keep); },
        false);
    for (const std::string& id : sheetIds) {
        const QString& part = targets[id];
        if (part.isEmpty()) RaiseDamaged(kWorkbookRelsPart);
        fSheetParts.push_back(part);
    }

    // Falls back on the default part when no relationship names one but it exists.
    if (sharedStringsPart.isEmpty() && fZip->IndexOf(kDefaultSharedStringsPart) >= 0)
        sharedStringsPart = kDefaultSharedStringsPart;
    fSharedStringsPart = sharedStringsPart;
}

// Each <si> at depth 2 becomes one string; reaching the SharedStrings limit raises too large
// before the next item is read.
void TWorkbookReader::ReadSharedStrings() {
    fSharedStrings.clear();
    if (fSharedStringsPart.isEmpty()) return;
    const QString& partName = fSharedStringsPart;
    std::optional<TStringItemText> item;
    ScanPart(partName, [&](TXmlScanner& xml, TXmlToken token) {
        const int depth = xml.Depth();
        if (token == TXmlToken::xtStart) {
            if (depth == 2 && xml.LocalName() == "si") {
                if (static_cast<int>(fSharedStrings.size()) >= fLimits.SharedStrings)
                    throw EWorkbookRead(TooLargeText().toStdString());
                item.emplace(2, partName);
            } else if (item && depth > 2) {
                item->Start(xml);
            }
        } else if (token == TXmlToken::xtEnd) {
            // At an end the depth excludes the ended element, so depth 1 means an <si> closed.
            if (depth == 1 && item && xml.LocalName() == "si") {
                QString text = item->Take();
                WillKeep(sizeof(QString) + static_cast<std::size_t>(text.size()) * sizeof(QChar));
                fSharedStrings.push_back(std::move(text));
                item.reset();
            } else if (item) {
                item->End(xml);
            }
        } else if (item) {
            item->Text(xml);
        }
        xml.KeepText(item && item->InText());
    });
}

// The first case-insensitive match wins; -1 when none.
int TWorkbookReader::IndexOfSheet(const QString& name) const {
    for (int i = 0; i < fSheetNames.size(); ++i) {
        if (fSheetNames[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

// A cached sheet is reused when it was read for every asked column; otherwise the part is reread
// for the union of old and new columns. The returned reference is valid until a later call rereads
// the same sheet.
const TWorkbookSheetData& TWorkbookReader::Sheet(int index, TColumnSet columns) {
    if (index < 0 || index >= static_cast<int>(fSheets.size()))
        throw std::out_of_range("TWorkbookReader::Sheet: no such sheet");
    TReadSheet& sheet = fSheets[static_cast<std::size_t>(index)];
    if (!sheet.Data || !sheet.Columns.Covers(columns)) {
        if (!fSharedStringsRead) {
            ReadSharedStrings();
            fSharedStringsRead = true;
        }
        const QString& partName = fSheetParts[static_cast<std::size_t>(index)];
        const TColumnSet wanted = sheet.Data ? (sheet.Columns | columns) : columns;
        // Reset before scanning, so a failure leaves no data and the next call tries again.
        sheet.Data.reset();
        TSheetPartReader reader(fSharedStrings, fLimits.MaxRows, wanted, partName);
        ScanPart(partName, [&](TXmlScanner& xml, TXmlToken token) { reader.Visit(xml, token); });
        sheet.Data = reader.Take();
        sheet.Columns = wanted;
    }
    return *sheet.Data;
}

}  // namespace korvane
