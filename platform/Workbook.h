#pragma once
// A spreadsheet workbook held in memory: sheets of cells with texts or numbers and
// their styles, merged ranges, row heights and column widths, frozen panes and
// print setup. SaveToFile writes the whole model as an XLSX file at once, so that
// sheets can still be deleted, renamed or reordered up to the moment of saving.
// Rows and columns are counted from 0 (row 0, column 0 is A1). Sizes are in
// pixels, colours are TColor values (red in the low byte).

#include <QString>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/KorvaneCanvas.h"

namespace korvane {

// A workbook that could not be written; the message names the file and the cause.
class EWorkbook : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

enum class TCellBorder : std::uint8_t { None, Thin, Medium, Thick, Dashed, Dotted, Double };
enum class TCellSide : std::uint8_t { Left, Top, Right, Bottom };
enum class TCellHorzAlign : std::uint8_t { General, Left, Center, Right };
enum class TCellVertAlign : std::uint8_t { Bottom, Center, Top };

struct TCellStyle {
    // Empty name or size 0: the workbook's default font.
    QString FontName;
    double FontSize = 0;
    bool Bold = false;
    bool Italic = false;
    bool HasFontColor = false;
    TColor FontColor = clBlack;
    bool HasFill = false;
    TColor FillColor = clWhite;
    TCellHorzAlign HorzAlign = TCellHorzAlign::General;
    TCellVertAlign VertAlign = TCellVertAlign::Bottom;
    bool WordWrap = false;
    std::array<TCellBorder, 4> Borders{};  // by TCellSide

    void SetFontColor(TColor color) {
        HasFontColor = true;
        FontColor = color;
    }
    void SetFill(TColor color) {
        HasFill = true;
        FillColor = color;
    }
    TCellBorder Border(TCellSide side) const { return Borders[static_cast<int>(side)]; }
    void SetBorder(TCellSide side, TCellBorder border) { Borders[static_cast<int>(side)] = border; }
    void SetAllBorders(TCellBorder border) { Borders.fill(border); }
    bool IsDefault() const;
    friend bool operator==(const TCellStyle&, const TCellStyle&) = default;
};

enum class TCellValueKind : std::uint8_t { Empty, Text, Number };

class TWorkbookCell {
  public:
    TCellValueKind Kind() const { return fKind; }
    // Empty unless Kind is Text.
    const QString& Text() const { return fText; }
    // 0 unless Kind is Number.
    double Number() const { return fNumber; }
    void SetText(const QString& text);
    void SetNumber(double value);
    void Clear();
    TCellStyle& Style() { return fStyle; }
    const TCellStyle& Style() const { return fStyle; }

  private:
    TCellValueKind fKind = TCellValueKind::Empty;
    QString fText;
    double fNumber = 0;
    TCellStyle fStyle;
};

struct TCellPos {
    std::int32_t Row = 0;
    std::int32_t Column = 0;
    friend auto operator<=>(const TCellPos&, const TCellPos&) = default;
};

// Both corners inside the range.
struct TCellRange {
    std::int32_t FirstRow = 0;
    std::int32_t FirstColumn = 0;
    std::int32_t LastRow = 0;
    std::int32_t LastColumn = 0;
    friend bool operator==(const TCellRange&, const TCellRange&) = default;
};

// Header and footer sections are in the format's own code: "&" starts a control
// code ("&A" sheet name, "&P" page, "&N" pages), "&&" is one ampersand.
struct TWorksheetPrintSetup {
    bool Landscape = false;
    // 0 = the printer's default; 9 = A4.
    std::int32_t PaperSize = 0;
    // Scale to fit so many pages wide and tall; 0 = any number. Only when FitToPage.
    bool FitToPage = false;
    std::int32_t FitToWidth = 1;
    std::int32_t FitToHeight = 1;
    // In inches; only when MarginsSet.
    bool MarginsSet = false;
    double MarginLeft = 0.7;
    double MarginRight = 0.7;
    double MarginTop = 0.75;
    double MarginBottom = 0.75;
    double MarginHeader = 0.3;
    double MarginFooter = 0.3;
    // Rows printed again at the top of every page after the first (print titles);
    // -1: none.
    std::int32_t TitleFirstRow = -1;
    std::int32_t TitleLastRow = -1;
    QString HeaderLeft, HeaderCenter, HeaderRight;
    QString FooterLeft, FooterCenter, FooterRight;
    // The whole header (footer) string: "&L" left "&C" centre "&R" right, empty
    // sections left out.
    QString HeaderText() const;
    QString FooterText() const;
};

// Doubles every "&" so that text shows as itself in a header or footer section.
QString EscapeHeaderFooterText(const QString& text);

class TWorksheet {
  public:
    using TCellMap = std::map<TCellPos, TWorkbookCell>;

    explicit TWorksheet(const QString& name) : fName(name) {}

    const QString& Name() const { return fName; }
    void SetName(const QString& name) { fName = name; }

    // The cell, made empty and unstyled when it did not exist.
    TWorkbookCell& CreateCell(std::int32_t row, std::int32_t column);
    // Null when the cell was never created.
    const TWorkbookCell* FindCell(std::int32_t row, std::int32_t column) const;
    // In row order, then column order.
    const TCellMap& Cells() const { return fCells; }
    void SetCellText(std::int32_t row, std::int32_t column, const QString& text);
    void SetCellNumber(std::int32_t row, std::int32_t column, double value);

    void MergeCells(const TCellRange& range);
    const std::vector<TCellRange>& MergedCells() const { return fMerged; }

    void SetRowHeight(std::int32_t row, std::int32_t pixels);
    void SetColumnWidth(std::int32_t column, std::int32_t pixels);
    // -1 when never set.
    std::int32_t RowHeight(std::int32_t row) const;
    std::int32_t ColumnWidth(std::int32_t column) const;
    const std::map<std::int32_t, std::int32_t>& RowHeights() const { return fRowHeights; }
    const std::map<std::int32_t, std::int32_t>& ColumnWidths() const { return fColumnWidths; }

    // Rows 0..lastRow and columns 0..lastColumn stay in view; -1 freezes none.
    void FreezePanes(std::int32_t lastFrozenRow, std::int32_t lastFrozenColumn);
    std::int32_t FrozenLastRow() const { return fFrozenRow; }
    std::int32_t FrozenLastColumn() const { return fFrozenColumn; }

    TWorksheetPrintSetup& PrintSetup() { return fPrint; }
    const TWorksheetPrintSetup& PrintSetup() const { return fPrint; }

    // Rows that start a new printed page, in ascending order; the format keeps at
    // most 1023, and the first of them.
    void SetRowBreaks(std::vector<std::int32_t> rows);
    const std::vector<std::int32_t>& RowBreaks() const { return fRowBreaks; }

  private:
    QString fName;
    TCellMap fCells;
    std::vector<TCellRange> fMerged;
    std::map<std::int32_t, std::int32_t> fRowHeights;
    std::map<std::int32_t, std::int32_t> fColumnWidths;
    std::int32_t fFrozenRow = -1;
    std::int32_t fFrozenColumn = -1;
    TWorksheetPrintSetup fPrint;
    std::vector<std::int32_t> fRowBreaks;
};

class TWorkbook {
  public:
    // Starts with one empty sheet "Sheet1", which is active.
    TWorkbook();

    std::int32_t SheetCount() const { return static_cast<std::int32_t>(fSheets.size()); }
    TWorksheet& Sheet(std::int32_t index) { return *fSheets.at(index); }
    const TWorksheet& Sheet(std::int32_t index) const { return *fSheets.at(index); }
    // Appended after the last sheet. The name is checked only when saving.
    TWorksheet& AddSheet(const QString& name);
    // By name without regard to case; -1 (null) when there is none.
    std::int32_t IndexOfSheet(const QString& name) const;
    TWorksheet* FindSheet(const QString& name);
    const TWorksheet* FindSheet(const QString& name) const;
    // The active sheet stays the same sheet; when it is the one deleted, the
    // sheet before it (or the first) becomes active.
    void DeleteSheet(std::int32_t index);
    std::int32_t ActiveSheetIndex() const { return fActive; }
    void SetActiveSheetIndex(std::int32_t index);

    // Writes an XLSX file. The file is built next to the target and moved over it
    // only when complete, so a failure leaves an existing file as it was. Raises
    // EWorkbook naming the file and the cause: no sheet, a name the format refuses
    // (empty, too long, a character of []:*?/\, an apostrophe at either end,
    // "History", two names equal without regard to case), or a file error.
    void SaveToFile(const QString& fileName) const;

  private:
    std::vector<std::unique_ptr<TWorksheet>> fSheets;
    std::int32_t fActive = 0;
};

}  // namespace korvane
