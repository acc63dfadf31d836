#pragma once
// Reading XLSX workbooks that come from outside, for the imports: the sheets of
// xl/workbook.xml in order, their cells (shared and inline strings, cached
// formula results, numbers, booleans, errors) and merged ranges. Formulas are
// never evaluated. A damaged, huge or hostile file raises EWorkbookRead with one
// line of text and nothing is half-read: each part is inflated under a cap, no
// DOCTYPE is accepted (so no entity is ever expanded) and every cell reference
// is checked. No text longer than the format's own limit for a cell is kept: a
// longer one is damage. Elements nested too deeply, too many attributes on one
// and over-long tags are damage too (platform/XmlScanner.h).
//
// Parts are read as a stream of tokens (platform/XmlScanner.h), never as a tree,
// and a sheet keeps only the cells of the columns its caller asks for, in the
// rows up to the limit, in whatever order a row's cells stand: what a workbook
// costs in memory is bounded by its parts' inflated bytes and by the cells kept,
// whatever it holds. Sheets and the shared strings are read when first asked
// for, so listing the sheet names of a large workbook reads only its workbook
// part; at most kMaxSheets sheets are offered. A package of more than kMaxEntries
// entries is damage, found from its end record's count or at the header past
// kMaxEntries, the last one read (platform/Zip.h); so are ZIP64 end records that
// lead nowhere.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace korvane {

class TZipReader;
class TXmlScanner;
enum class TXmlToken;

// The message is the whole line to show ("Fayl XLSX iş kitabı deyil." and the like).
class EWorkbookRead : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

enum class TReadCellType { rcBlank, rcNumber, rcText, rcBoolean, rcError };

struct TReadCell {
    TReadCellType Type = TReadCellType::rcBlank;
    double Number = 0.0;   // rcNumber
    bool Boolean = false;  // rcBoolean
    QString Text;          // rcText; the error's text for rcError

    // A number as its shortest round-trip form with '.' (5 gives "5"), a boolean
    // as "TRUE" or "FALSE", an error as its text, a blank as "".
    QString AsText() const;
};

// Rows count from 1, columns from 0 (A = 0), both inclusive.
struct TWorkbookRange {
    int FirstRow = 1;
    int FirstColumn = 0;
    int LastRow = 1;
    int LastColumn = 0;
    friend bool operator==(const TWorkbookRange&, const TWorkbookRange&) = default;
};

// Columns from 0 (A) to 63 (BL).
class TColumnSet {
  public:
    static constexpr int kCapacity = 64;
    TColumnSet() = default;
    // Columns outside 0..63 are left out.
    static TColumnSet Of(std::initializer_list<int> columns);
    static TColumnSet All() { return TColumnSet(~std::uint64_t{0}); }
    bool Contains(int column) const {
        return column >= 0 && column < kCapacity && ((fBits >> column) & 1u) != 0;
    }
    bool Covers(TColumnSet other) const { return (other.fBits & ~fBits) == 0; }
    // The highest column in the set, -1 for none.
    int Highest() const { return fBits == 0 ? -1 : 63 - __builtin_clzll(fBits); }
    void Add(int column);
    friend TColumnSet operator|(TColumnSet a, TColumnSet b) { return TColumnSet(a.fBits | b.fBits); }
    friend bool operator==(TColumnSet, TColumnSet) = default;

  private:
    explicit TColumnSet(std::uint64_t bits) : fBits(bits) {}
    std::uint64_t fBits = 0;
};

class TWorkbookSheetData {
  public:
    // Row from 1, column from 0; nullptr for a cell that is missing or blank.
    const TReadCell* Cell(int row, int column) const;
    // "" for a missing cell, otherwise TReadCell::AsText (untrimmed).
    QString CellText(int row, int column) const;
    const std::vector<TWorkbookRange>& MergedRanges() const { return fMerged; }
    // The highest row that holds a kept cell, 0 for none.
    int LastRow() const { return fLastRow; }
    // The rows past the reader's row limit that hold a value (other than blanks) in a
    // column asked for: counted, never kept.
    int RowsPastLimit() const { return fRowsPastLimit; }

    void SetCell(int row, int column, TReadCell cell);
    void CountRowPastLimit() { ++fRowsPastLimit; }
    void AddMergedRange(const TWorkbookRange& range) { fMerged.push_back(range); }

  private:
    std::unordered_map<std::uint64_t, TReadCell> fCells;
    std::vector<TWorkbookRange> fMerged;
    int fLastRow = 0;
    int fRowsPastLimit = 0;
};

// What a workbook may take at most; past a size limit it is "too large".
struct TWorkbookLimits {
    std::int64_t PartBytes = 64LL * 1024 * 1024;    // one part, inflated
    std::int64_t TotalBytes = 256LL * 1024 * 1024;  // all parts read, inflated
    int SharedStrings = 1000000;
    // Cells of rows past this one are dropped (not an error), the rows holding a
    // value counted.
    int MaxRows = 1048576;
};

// Called with the bytes the reader is about to set aside each time it keeps a
// string or a cell, so that a test can make memory run out where it likes; none
// by default. It holds for the whole process.
using TWorkbookAllocationHook = std::function<void(std::size_t bytes)>;
void SetWorkbookAllocationHook(TWorkbookAllocationHook hook);

class TWorkbookReader {
  public:
    static constexpr int kMaxRows = 1048576;
    static constexpr int kMaxColumns = 16384;
    // The sheets past this many are not offered (nor read).
    static constexpr int kMaxSheets = 1024;
    // A workbook of more package entries is damaged (a real one has a few dozen).
    static constexpr int kMaxEntries = 10000;
    // The most characters (UTF-16 units) a cell's text may hold.
    static constexpr int kMaxCellLength = 32767;

    // Opens the workbook and reads its sheet list. Raises EWorkbookRead.
    explicit TWorkbookReader(const QString& fileName, const TWorkbookLimits& limits = {});
    ~TWorkbookReader();
    TWorkbookReader(const TWorkbookReader&) = delete;
    TWorkbookReader& operator=(const TWorkbookReader&) = delete;

    // In the order of the workbook.
    const QStringList& SheetNames() const { return fSheetNames; }
    // Compared without regard to case; -1 when there is none.
    int IndexOfSheet(const QString& name) const;
    // Reads the sheet on first use (and the shared strings, when no sheet was read
    // before), keeping the cells of the given columns (and of those asked for
    // before); raises EWorkbookRead for a damaged or missing part.
    const TWorkbookSheetData& Sheet(int index, TColumnSet columns = TColumnSet::All());

    // The messages of EWorkbookRead.
    static QString NotAWorkbookText();
    static QString DamagedText(const QString& partName);
    static QString TooLargeText();

  private:
    struct TReadSheet {
        std::unique_ptr<TWorkbookSheetData> Data;
        TColumnSet Columns;
    };

    using TPartVisit = std::function<void(TXmlScanner&, TXmlToken)>;
    // Every token of the part to visit; inflated under the caps, its bytes counted
    // against the total unless counted is false. A fault of the XML is damage.
    void ScanPart(const QString& partName, const TPartVisit& visit, bool counted = true);
    void ReadWorkbookPart();
    void ReadSharedStrings();

    std::unique_ptr<TZipReader> fZip;
    TWorkbookLimits fLimits;
    std::int64_t fInflated = 0;
    QStringList fSheetNames;
    std::vector<QString> fSheetParts;
    std::vector<TReadSheet> fSheets;
    QString fSharedStringsPart;  // empty for none
    bool fSharedStringsRead = false;
    std::vector<QString> fSharedStrings;
};

}  // namespace korvane
