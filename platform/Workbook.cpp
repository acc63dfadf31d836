/*
 * Holds a spreadsheet model in memory and saves it as an xlsx file through libxlsxwriter. The
 * model is made of sheets, cells keyed by position with a value and a style, row and column sizes,
 * merged ranges, frozen panes, page breaks and print setup. SaveToFile first validates every sheet
 * name. It then creates an empty temporary file beside the target and lets TXlsxEmitter write it
 * under a C numeric locale, then renames it over the target. On any failure the temporary is
 * removed and EWorkbook is thrown, with a message naming the target file. The emitter makes one
 * library format per distinct style and reuses it for equal styles.
 */
#include "platform/Workbook.h"

#include <fcntl.h>
#include <locale.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <algorithm>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

namespace korvane {

namespace {

// The format's limit on sheet name length, enforced in SheetNameFault before anything is written.
constexpr int kMaxSheetNameLength = 31;

// libxlsxwriter prints widths, heights and margins with the C library's
// locale-dependent formatting; under a decimal-comma locale the file would be
// corrupt. This switches the calling thread alone to the "C" numbers.
class TCNumericLocaleGuard {
  public:
    // uselocale(nullptr) only queries the thread's locale, and duplocale copies it. On success
    // newlocale replaces only the numeric part and consumes base. On failure base is still ours,
    // hence the freelocale. If any step fails, the guard changes nothing.
    TCNumericLocaleGuard() {
        locale_t base = duplocale(uselocale(static_cast<locale_t>(nullptr)));
        fLocale = base ? newlocale(LC_NUMERIC_MASK, "C", base) : nullptr;
        if (fLocale == nullptr) {
            if (base) freelocale(base);
            return;
        }
        // The previous locale is kept so the destructor can put it back.
        fPrevious = uselocale(fLocale);
    }
    // The previous locale is restored before fLocale is freed, because a locale must not be freed
    // while the thread still uses it.
    ~TCNumericLocaleGuard() {
        if (fLocale == nullptr) return;
        uselocale(fPrevious);
        freelocale(fLocale);
    }
    TCNumericLocaleGuard(const TCNumericLocaleGuard&) = delete;
    TCNumericLocaleGuard& operator=(const TCNumericLocaleGuard&) = delete;

  private:
    locale_t fLocale = nullptr;
    locale_t fPrevious = nullptr;
};

lxw_color_t LxwColor(TColor color) {
    // Swaps the lowest and third bytes. For example, 0x336699 becomes 0x996633, and 0x0000FF
    // becomes 0xFF0000.
    const lxw_color_t rgb = ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
    // 0 means "no colour" to libxlsxwriter; black has a code of its own.
    return rgb == 0 ? static_cast<lxw_color_t>(LXW_COLOR_BLACK) : rgb;
}

std::uint8_t LxwBorder(TCellBorder border) {
    switch (border) {
        case TCellBorder::None:
            return LXW_BORDER_NONE;
        case TCellBorder::Thin:
            return LXW_BORDER_THIN;
        case TCellBorder::Medium:
            return LXW_BORDER_MEDIUM;
        case TCellBorder::Thick:
            return LXW_BORDER_THICK;
        case TCellBorder::Dashed:
            return LXW_BORDER_DASHED;
        case TCellBorder::Dotted:
            return LXW_BORDER_DOTTED;
        case TCellBorder::Double:
            return LXW_BORDER_DOUBLE;
    }
    // Reached only for a value outside the enumerators.
    return LXW_BORDER_NONE;
}

std::uint8_t LxwHorzAlign(TCellHorzAlign align) {
    switch (align) {
        case TCellHorzAlign::General:
            return LXW_ALIGN_NONE;
        case TCellHorzAlign::Left:
            return LXW_ALIGN_LEFT;
        case TCellHorzAlign::Center:
            return LXW_ALIGN_CENTER;
        case TCellHorzAlign::Right:
            return LXW_ALIGN_RIGHT;
    }
    return LXW_ALIGN_NONE;
}

std::uint8_t LxwVertAlign(TCellVertAlign align) {
    switch (align) {
        case TCellVertAlign::Bottom:
            // Bottom maps to no alignment, matching MakeFormat, which sets no vertical alignment
            // for Bottom.
            return LXW_ALIGN_NONE;
        case TCellVertAlign::Center:
            return LXW_ALIGN_VERTICAL_CENTER;
        case TCellVertAlign::Top:
            return LXW_ALIGN_VERTICAL_TOP;
    }
    return LXW_ALIGN_NONE;
}

// A key that tells two styles apart, so that equal styles share one format.
std::string StyleKey(const TCellStyle& s) {
    // The font name leads the key. %a prints the font size exactly, so sizes that differ only in
    // the last bits get different keys. Colours are masked to 24 bits so unused high bits cannot
    // split equal styles.
    std::string key = s.FontName.toStdString();
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "|%a|%d%d|%d%06X|%d%06X|%d%d%d|%d%d%d%d", s.FontSize,
                  s.Bold, s.Italic, s.HasFontColor, static_cast<unsigned>(s.FontColor & 0xFFFFFF),
                  s.HasFill, static_cast<unsigned>(s.FillColor & 0xFFFFFF),
                  static_cast<int>(s.HorzAlign), static_cast<int>(s.VertAlign), s.WordWrap,
                  static_cast<int>(s.Borders[0]), static_cast<int>(s.Borders[1]),
                  static_cast<int>(s.Borders[2]), static_cast<int>(s.Borders[3]));
    return key + buffer;
}

lxw_format* MakeFormat(lxw_workbook* book, const TCellStyle& s) {
    lxw_format* f = workbook_add_format(book);
    if (f == nullptr) return nullptr;
    if (!s.FontName.isEmpty()) format_set_font_name(f, s.FontName.toUtf8().constData());
    // A size of 0 or less, like an empty font name, leaves the library's default.
    if (s.FontSize > 0) format_set_font_size(f, s.FontSize);
    if (s.Bold) format_set_bold(f);
    if (s.Italic) format_set_italic(f);
    if (s.HasFontColor) format_set_font_color(f, LxwColor(s.FontColor));
    if (s.HasFill) {
        format_set_pattern(f, LXW_PATTERN_SOLID);
        format_set_fg_color(f, LxwColor(s.FillColor));
    }
    // format_set_align takes horizontal and vertical constants alike, so two calls set both parts.
    if (s.HorzAlign != TCellHorzAlign::General) format_set_align(f, LxwHorzAlign(s.HorzAlign));
    if (s.VertAlign != TCellVertAlign::Bottom) format_set_align(f, LxwVertAlign(s.VertAlign));
    if (s.WordWrap) format_set_text_wrap(f);
    // All four borders are set on every format, including LXW_BORDER_NONE.
    format_set_left(f, LxwBorder(s.Border(TCellSide::Left)));
    format_set_top(f, LxwBorder(s.Border(TCellSide::Top)));
    format_set_right(f, LxwBorder(s.Border(TCellSide::Right)));
    format_set_bottom(f, LxwBorder(s.Border(TCellSide::Bottom)));
    return f;
}

QString SaveError(const QString& fileName, const QString& cause) {
    return QStringLiteral("Cannot write the workbook \"%1\": %2").arg(fileName, cause);
}

QString LxwErrorText(lxw_error error) {
    return QString::fromUtf8(lxw_strerror(error));
}

// Why the format refuses a sheet name, or empty.
QString SheetNameFault(const QString& name) {
    if (name.isEmpty()) return QStringLiteral("a sheet has no name");
    if (name.size() > kMaxSheetNameLength)
        return QStringLiteral("the sheet name \"%1\" is longer than 31 characters").arg(name);
    for (const QChar c : name)
        if (QStringLiteral("[]:*?/\\").contains(c))
            return QStringLiteral("the sheet name \"%1\" holds one of []:*?/\\").arg(name);
    if (name.startsWith(u'\'') || name.endsWith(u'\''))
        return QStringLiteral("the sheet name \"%1\" starts or ends with an apostrophe").arg(name);
    if (name.compare(QLatin1String("History"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("the sheet name \"%1\" is reserved").arg(name);
    return {};
}

// Writes the workbook model to one file through libxlsxwriter.
class TXlsxEmitter {
  public:
    TXlsxEmitter(const std::vector<std::unique_ptr<TWorksheet>>& sheets, std::int32_t active,
                 const QString& targetName)
        : fSheets(sheets), fActive(active), fTargetName(targetName) {}

    // fBook is cleared before workbook_close because the close frees the workbook whether or not
    // it succeeds. Otherwise the destructor would free it again. A throw before this point leaves
    // fBook set, so the destructor frees it without writing.
    void Write(const QString& path) {
        const QByteArray encoded = QFile::encodeName(path);
        fBook = workbook_new(encoded.constData());
        if (fBook == nullptr) Fail(QStringLiteral("the library could not start a workbook"));
        // If fActive matches no index, no sheet is activated explicitly.
        for (std::size_t i = 0; i < fSheets.size(); ++i)
            WriteSheet(*fSheets[i], static_cast<std::int32_t>(i) == fActive);
        lxw_workbook* book = fBook;
        fBook = nullptr;
        Check(workbook_close(book));
    }

    ~TXlsxEmitter() {
        if (fBook != nullptr) lxw_workbook_free(fBook);
    }
    TXlsxEmitter(const TXlsxEmitter&) = delete;
    TXlsxEmitter& operator=(const TXlsxEmitter&) = delete;

  private:
    // The message names fTargetName, the user's file, not the temporary path actually written.
    [[noreturn]] void Fail(const QString& cause) const {
        throw EWorkbook(SaveError(fTargetName, cause).toStdString());
    }
    void Check(lxw_error error) const {
        if (error != LXW_NO_ERROR) Fail(LxwErrorText(error));
    }

    // The default style uses no format at all (nullptr). Formats come from workbook_add_format and
    // belong to the workbook, so fFormats only points to them and is keyed by StyleKey.
    lxw_format* Format(const TCellStyle& style) {
        if (style.IsDefault()) return nullptr;
        const std::string key = StyleKey(style);
        const auto it = fFormats.find(key);
        if (it != fFormats.end()) return it->second;
        lxw_format* format = MakeFormat(fBook, style);
        if (format == nullptr) Fail(LxwErrorText(LXW_ERROR_MEMORY_MALLOC_FAILED));
        fFormats.emplace(key, format);
        return format;
    }

    void WriteSheet(const TWorksheet& sheet, bool active) {
        // SaveToFile has already checked the name's length, characters and uniqueness. This null
        // test covers any further refusal by the library.
        lxw_worksheet* ws = workbook_add_worksheet(fBook, sheet.Name().toUtf8().constData());
        if (ws == nullptr)
            Fail(QStringLiteral("the library refused the sheet name \"%1\"").arg(sheet.Name()));
        if (active) worksheet_activate(ws);
        WriteSizes(sheet, ws);
        // Merging first: the library fills a merged range with blanks, which the
        // cells written afterwards replace.
        for (const TCellRange& r : sheet.MergedCells())
            Check(worksheet_merge_range(ws, r.FirstRow, r.FirstColumn, r.LastRow, r.LastColumn, "",
                                        nullptr));
        for (const auto& [pos, cell] : sheet.Cells()) WriteCell(ws, pos, cell);
        // A value of -1 becomes 0 panes on that axis. For example, last row 0 and last column -1
        // give freeze_panes(1, 0), which freezes only the first row.
        if (sheet.FrozenLastRow() >= 0 || sheet.FrozenLastColumn() >= 0)
            worksheet_freeze_panes(ws, sheet.FrozenLastRow() + 1, sheet.FrozenLastColumn() + 1);
        WritePrintSetup(sheet.PrintSetup(), ws);
        WriteRowBreaks(sheet.RowBreaks(), ws);
    }

    void WriteRowBreaks(const std::vector<std::int32_t>& rows, lxw_worksheet* ws) {
        // The library reads the break list up to a 0 entry. SetRowBreaks has already removed rows
        // of 0 or less, so no break ends the list early.
        if (rows.empty()) return;
        std::vector<lxw_row_t> breaks(rows.begin(), rows.end());
        breaks.push_back(0);  // the end of the list
        Check(worksheet_set_h_pagebreaks(ws, breaks.data()));
    }

    void WriteSizes(const TWorksheet& sheet, lxw_worksheet* ws) {
        for (const auto& [row, pixels] : sheet.RowHeights())
            Check(worksheet_set_row_pixels(ws, row, pixels, nullptr));
        for (const auto& [column, pixels] : sheet.ColumnWidths())
            Check(worksheet_set_column_pixels(ws, column, column, pixels, nullptr));
    }

    // An empty cell with the default style writes nothing; only a styled empty cell becomes a
    // formatted blank.
    void WriteCell(lxw_worksheet* ws, const TCellPos& pos, const TWorkbookCell& cell) {
        lxw_format* format = Format(cell.Style());
        switch (cell.Kind()) {
            case TCellValueKind::Text:
                Check(worksheet_write_string(ws, pos.Row, pos.Column,
                                             cell.Text().toUtf8().constData(), format));
                break;
            case TCellValueKind::Number:
                Check(worksheet_write_number(ws, pos.Row, pos.Column, cell.Number(), format));
                break;
            case TCellValueKind::Empty:
                if (format != nullptr)
                    Check(worksheet_write_blank(ws, pos.Row, pos.Column, format));
                break;
        }
    }

    void WritePrintSetup(const TWorksheetPrintSetup& p, lxw_worksheet* ws) {
        if (p.Landscape) worksheet_set_landscape(ws);
        // A paper size of 0 or less keeps the library's default paper.
        if (p.PaperSize > 0) worksheet_set_paper(ws, static_cast<std::uint8_t>(p.PaperSize));
        if (p.FitToPage)
            worksheet_fit_to_pages(ws, static_cast<std::uint16_t>(p.FitToWidth),
                                   static_cast<std::uint16_t>(p.FitToHeight));
        // Title rows are repeated only when both bounds are set and in order.
        if (p.TitleFirstRow >= 0 && p.TitleLastRow >= p.TitleFirstRow)
            Check(worksheet_repeat_rows(ws, static_cast<lxw_row_t>(p.TitleFirstRow),
                                        static_cast<lxw_row_t>(p.TitleLastRow)));
        if (p.MarginsSet)
            worksheet_set_margins(ws, p.MarginLeft, p.MarginRight, p.MarginTop, p.MarginBottom);
        const QString header = p.HeaderText();
        const QString footer = p.FooterText();
        // When margins are set, the header is written even with empty text so that its margin
        // applies. Without margins, 0.3 is used.
        if (p.MarginsSet || !header.isEmpty()) {
            lxw_header_footer_options options{};
            options.margin = p.MarginsSet ? p.MarginHeader : 0.3;
            Check(worksheet_set_header_opt(ws, header.toUtf8().constData(), &options));
        }
        if (p.MarginsSet || !footer.isEmpty()) {
            lxw_header_footer_options options{};
            options.margin = p.MarginsSet ? p.MarginFooter : 0.3;
            Check(worksheet_set_footer_opt(ws, footer.toUtf8().constData(), &options));
        }
    }

    // A reference into the workbook's own vector, so an emitter may live only as long as the save
    // that builds it.
    const std::vector<std::unique_ptr<TWorksheet>>& fSheets;
    std::int32_t fActive;
    QString fTargetName;
    lxw_workbook* fBook = nullptr;
    std::map<std::string, lxw_format*> fFormats;
};

// &L, &C and &R open the left, centre and right sections. Empty parts are left out, so all empty
// gives an empty string, which WritePrintSetup treats as no header or footer.
QString Sections(const QString& left, const QString& center, const QString& right) {
    QString text;
    if (!left.isEmpty()) text += QStringLiteral("&L") + left;
    if (!center.isEmpty()) text += QStringLiteral("&C") + center;
    if (!right.isEmpty()) text += QStringLiteral("&R") + right;
    return text;
}

// A name in the target's folder that no file has, hidden from listings. It is short
// whatever the target is called, since the target's own name may already come
// close to the file system's limit.
QString TemporaryNameBeside(const QString& target) {
    // The loop draws new 16-hex-digit names until none exists. A file that appears between this
    // test and the creation makes CreateTemporaryFile throw rather than retry, because it opens
    // with O_EXCL.
    const QFileInfo info(target);
    for (;;) {
        const QString name = info.absoluteDir().filePath(
            QStringLiteral(".korvane-%1.tmp").arg(QUuid::createUuid().toString(QUuid::Id128).left(16)));
        if (!QFileInfo::exists(name)) return name;
    }
}

// Makes the temporary file, so that a folder that cannot take it is reported with
// the system's reason rather than the library's guess.
void CreateTemporaryFile(const QString& temporary, const QString& target) {
    // O_EXCL makes the open fail if the name now exists. The descriptor is closed at once because
    // the library reopens the file by name.
    const int fd = ::open(QFile::encodeName(temporary).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) throw EWorkbook(SaveError(target, QString::fromLocal8Bit(std::strerror(errno))).toStdString());
    ::close(fd);
}

}  // namespace

// ---------------------------------------------------------------- styles and cells

bool TCellStyle::IsDefault() const {
    // Every field counts here, through TCellStyle's equality operator.
    return *this == TCellStyle{};
}

void TWorkbookCell::SetText(const QString& text) {
    // Each setter resets the other value, so a cell never keeps stale text beside a number or the
    // reverse.
    fKind = TCellValueKind::Text;
    fText = text;
    fNumber = 0;
}

void TWorkbookCell::SetNumber(double value) {
    fKind = TCellValueKind::Number;
    fText.clear();
    fNumber = value;
}

void TWorkbookCell::Clear() {
    fKind = TCellValueKind::Empty;
    fText.clear();
    fNumber = 0;
}

QString TWorksheetPrintSetup::HeaderText() const {
    return Sections(HeaderLeft, HeaderCenter, HeaderRight);
}

QString TWorksheetPrintSetup::FooterText() const {
    return Sections(FooterLeft, FooterCenter, FooterRight);
}

// Every & is doubled so it prints literally. For example, "A&B" becomes "A&&B" and "&G" becomes
// "&&" + U+200B + "G".
QString EscapeHeaderFooterText(const QString& text) {
    QString escaped;
    escaped.reserve(text.size() * 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        escaped += text[i];
        if (text[i] != u'&') continue;
        escaped += u'&';
        // libxlsxwriter takes "&G" and "&[Picture]" for picture places even after
        // "&&" and then refuses the header; an invisible zero-width space between
        // keeps the text as it reads.
        if (i + 1 < text.size() && (text[i + 1] == u'G' || text[i + 1] == u'['))
            escaped += QChar(0x200B);
    }
    return escaped;
}

// ---------------------------------------------------------------- sheet

TWorkbookCell& TWorksheet::CreateCell(std::int32_t row, std::int32_t column) {
    // operator[] inserts an empty default cell when none is at that position. Map references stay
    // valid as other cells are added.
    return fCells[TCellPos{row, column}];
}

const TWorkbookCell* TWorksheet::FindCell(std::int32_t row, std::int32_t column) const {
    const auto it = fCells.find(TCellPos{row, column});
    return it == fCells.end() ? nullptr : &it->second;
}

void TWorksheet::SetCellText(std::int32_t row, std::int32_t column, const QString& text) {
    CreateCell(row, column).SetText(text);
}

void TWorksheet::SetCellNumber(std::int32_t row, std::int32_t column, double value) {
    CreateCell(row, column).SetNumber(value);
}

void TWorksheet::MergeCells(const TCellRange& range) {
    fMerged.push_back(range);
}

void TWorksheet::SetRowHeight(std::int32_t row, std::int32_t pixels) {
    fRowHeights[row] = pixels;
}

void TWorksheet::SetColumnWidth(std::int32_t column, std::int32_t pixels) {
    fColumnWidths[column] = pixels;
}

std::int32_t TWorksheet::RowHeight(std::int32_t row) const {
    const auto it = fRowHeights.find(row);
    return it == fRowHeights.end() ? -1 : it->second;
}

std::int32_t TWorksheet::ColumnWidth(std::int32_t column) const {
    const auto it = fColumnWidths.find(column);
    return it == fColumnWidths.end() ? -1 : it->second;
}

void TWorksheet::SetRowBreaks(std::vector<std::int32_t> rows) {
    // Rows are sorted, duplicates dropped, and rows of 0 or less removed, since 0 would end the
    // list in WriteRowBreaks. At most 1023 breaks are kept, the smallest rows first. For example,
    // {5, 0, 5, -2, 3} becomes {3, 5}.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::erase_if(rows, [](std::int32_t row) { return row <= 0; });
    constexpr std::size_t kMaxRowBreaks = 1023;
    if (rows.size() > kMaxRowBreaks) rows.resize(kMaxRowBreaks);
    fRowBreaks = std::move(rows);
}

void TWorksheet::FreezePanes(std::int32_t lastFrozenRow, std::int32_t lastFrozenColumn) {
    // Any negative value becomes -1, which WriteSheet reads as nothing frozen on that axis.
    fFrozenRow = lastFrozenRow < 0 ? -1 : lastFrozenRow;
    fFrozenColumn = lastFrozenColumn < 0 ? -1 : lastFrozenColumn;
}

// ---------------------------------------------------------------- workbook

TWorkbook::TWorkbook() {
    // A new workbook always starts with one sheet, named "Sheet1".
    AddSheet(QStringLiteral("Sheet1"));
}

TWorksheet& TWorkbook::AddSheet(const QString& name) {
    fSheets.push_back(std::make_unique<TWorksheet>(name));
    return *fSheets.back();
}

std::int32_t TWorkbook::IndexOfSheet(const QString& name) const {
    // Compares names case-insensitively, like SaveToFile's duplicate check, so "Data" finds
    // "DATA".
    for (std::size_t i = 0; i < fSheets.size(); ++i)
        if (fSheets[i]->Name().compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<std::int32_t>(i);
    return -1;
}

TWorksheet* TWorkbook::FindSheet(const QString& name) {
    const std::int32_t index = IndexOfSheet(name);
    return index < 0 ? nullptr : fSheets[index].get();
}

const TWorksheet* TWorkbook::FindSheet(const QString& name) const {
    const std::int32_t index = IndexOfSheet(name);
    return index < 0 ? nullptr : fSheets[index].get();
}

void TWorkbook::DeleteSheet(std::int32_t index) {
    // Out-of-range indexes are ignored.
    if (index < 0 || index >= SheetCount()) return;
    fSheets.erase(fSheets.begin() + index);
    // The active index follows its sheet or falls back by one. With three sheets, active 2 and
    // deleting 0 gives active 1. Deleting active 1 gives 0. Deleting active 0 keeps 0, which is
    // now the next sheet.
    if (fActive > index || (fActive == index && fActive > 0)) --fActive;
}

void TWorkbook::SetActiveSheetIndex(std::int32_t index) {
    // Out-of-range indexes leave the active sheet unchanged.
    if (index >= 0 && index < SheetCount()) fActive = index;
}

void TWorkbook::SaveToFile(const QString& fileName) const {
    if (fSheets.empty())
        throw EWorkbook(SaveError(fileName, "the workbook has no sheet").toStdString());
    // Every name is checked, and each is compared case-insensitively with all earlier ones, before
    // anything touches the disk.
    for (std::size_t i = 0; i < fSheets.size(); ++i) {
        const QString fault = SheetNameFault(fSheets[i]->Name());
        if (!fault.isEmpty()) throw EWorkbook(SaveError(fileName, fault).toStdString());
        for (std::size_t j = 0; j < i; ++j)
            if (fSheets[j]->Name().compare(fSheets[i]->Name(), Qt::CaseInsensitive) == 0)
                throw EWorkbook(
                    SaveError(fileName,
                              QStringLiteral("two sheets are named \"%1\"").arg(fSheets[i]->Name()))
                        .toStdString());
    }
    // The temporary file sits in the target's folder, so the rename below stays on one file system
    // and replaces the target in one step.
    const QString temporary = TemporaryNameBeside(fileName);
    CreateTemporaryFile(temporary, fileName);
    try {
        // The locale guard covers only the writing. It is destroyed before the catch runs, so the
        // thread's locale is restored even on failure.
        TCNumericLocaleGuard cNumbers;
        TXlsxEmitter(fSheets, fActive, fileName).Write(temporary);
    } catch (...) {
        QFile::remove(temporary);
        throw;
    }
    // If the rename fails, the target is left as it was and only the temporary file is removed.
    if (std::rename(QFile::encodeName(temporary).constData(),
                    QFile::encodeName(fileName).constData()) != 0) {
        const QString cause = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(temporary);
        throw EWorkbook(SaveError(fileName, cause).toStdString());
    }
}

}  // namespace korvane
