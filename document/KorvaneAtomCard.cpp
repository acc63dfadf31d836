#include "document/KorvaneAtomCard.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "platform/KorvaneSymbolGlyphs.h"

namespace korvane {

namespace {

const QString kMeasureText = QStringLiteral("Mg");
const QString kSymbolFontName = QStringLiteral("Segoe MDL2 Assets");
constexpr std::int32_t kSmallestFontSize = 4;
constexpr TColor kLockColor = 0x553311;
constexpr TColor kConflictOutline = 0x000080;

// The marks sit in the card's top corners: the conflict circle from the left edge,
// the lock from the right edge, both from kMarkTop to kMarkBottom below the top edge.
constexpr std::int32_t kMarkTop = 2;
constexpr std::int32_t kMarkBottom = 14;
constexpr std::int32_t kConflictMarkLeft = 2;
constexpr std::int32_t kConflictMarkRight = 14;
constexpr std::int32_t kLockMarkLeft = 16;  // from the right edge
constexpr std::int32_t kMarkGap = 2;        // between a mark and the title

constexpr TTextFlags kCentredLine =
    dtCenter | dtVCenter | dtSingleLine | dtEndEllipsis | dtNoPrefix;
constexpr TTextFlags kLeftLine = dtLeft | dtVCenter | dtSingleLine | dtEndEllipsis | dtNoPrefix;

// Restores the parts of the canvas state the card changes, whatever the caller had.
class TCanvasStateGuard {
  public:
    explicit TCanvasStateGuard(TKorvaneCanvas& canvas)
        : fCanvas(canvas),
          fBrushStyle(canvas.Brush().Style),
          fPenColor(canvas.Pen().Color),
          fPenWidth(canvas.Pen().Width) {}
    ~TCanvasStateGuard() {
        fCanvas.Brush().Style = fBrushStyle;
        fCanvas.Pen().Color = fPenColor;
        fCanvas.Pen().Width = fPenWidth;
    }
    TCanvasStateGuard(const TCanvasStateGuard&) = delete;
    TCanvasStateGuard& operator=(const TCanvasStateGuard&) = delete;

  private:
    TKorvaneCanvas& fCanvas;
    TBrushStyle fBrushStyle;
    TColor fPenColor;
    std::int32_t fPenWidth;
};

// Shrinks the card font from size until the subject band and m lines of text fit the
// height.
void FitCardFont(TKorvaneCanvas& canvas, std::int32_t size, std::int32_t cardHeight,
                 std::int32_t lineCount) {
    TCanvasFont& font = canvas.Font();
    font.Size = size;
    font.Style = TFontStyles{};
    std::int32_t h = canvas.TextHeight(kMeasureText);
    while (cardHeight < lineCount * h + h + 4 && font.Size > kSmallestFontSize) {
        --font.Size;
        h = canvas.TextHeight(kMeasureText);
    }
}

// ---------------------------------------------------------------- arrangements

// Only a subject of at most this many words is broken onto more lines.
constexpr qsizetype kMaxSubjectWords = 12;

// The teacher lines a card shows.
QStringList ShownTeachers(const TKorvane_AtomCard& card, const TKorvane_GridStyle& style) {
    return style.ShowTeachers ? card.TeacherTexts() : QStringList{};
}

bool ShowsRoom(const TKorvane_AtomCard& card, const TKorvane_GridStyle& style) {
    return style.ShowRoom && !card.RoomText().isEmpty();
}

// The room box takes the right of the body when the body is wide enough for it.
bool RoomBoxFits(const TKorvane_GridStyle& style, double bodyWidth) {
    return style.RoomBoxWidth + 8 < bodyWidth;
}

// A font whose texts are measured as the canvas lays them out to draw them.
struct TMeasuredFont {
    TCanvasFont Font;
    double LineHeight = 0;

    explicit TMeasuredFont(const TCanvasFont& font)
        : Font(font), LineHeight(QFontMetricsF(MakeQFont(font)).height()) {}
    double Width(const QString& text) const { return LaidOutTextWidth(text, Font); }
};

struct TCardFonts {
    TMeasuredFont Plain;
    TMeasuredFont Subject;
};

TCardFonts CardFonts(const TKorvane_GridStyle& style) {
    TCanvasFont font{style.CardFontName, style.CardFontSize, TFontStyles{}, clBlack};
    const TMeasuredFont plain(font);
    font.Style = style.CardSubjectFontStyle;
    return TCardFonts{plain, TMeasuredFont(font)};
}

// The factor by which a text of the natural width fits the available one.
double WidthFit(double natural, double available) {
    return natural > 0 ? std::max(available, 0.0) / natural
                       : std::numeric_limits<double>::infinity();
}

// The subject's lines and the width of the longest.
struct TSubjectBreak {
    QStringList Lines;
    double Width = 0;
};

// The subject broken at its spaces onto 2, 3, ... lines, for each count the break
// whose longest line is the shortest.
std::vector<TSubjectBreak> SubjectBreaks(const QString& subject, const TMeasuredFont& font) {
    const QStringList words = subject.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const qsizetype n = words.size();
    std::vector<TSubjectBreak> breaks;
    if (n < 2 || n > kMaxSubjectWords) return breaks;
    const auto run = [&](qsizetype from, qsizetype to) {
        return words.mid(from, to - from).join(QLatin1Char(' '));
    };
    std::vector<std::vector<double>> runWidth(n, std::vector<double>(n + 1, 0));
    for (qsizetype i = 0; i < n; ++i)
        for (qsizetype j = i + 1; j <= n; ++j) runWidth[i][j] = font.Width(run(i, j));
    // best[k][j]: the longest line of the first j words on k lines; from[k][j]: where
    // the last of those lines starts.
    const double none = std::numeric_limits<double>::infinity();
    std::vector<std::vector<double>> best(n + 1, std::vector<double>(n + 1, none));
    std::vector<std::vector<qsizetype>> from(n + 1, std::vector<qsizetype>(n + 1, 0));
    for (qsizetype j = 1; j <= n; ++j) best[1][j] = runWidth[0][j];
    for (qsizetype k = 2; k <= n; ++k)
        for (qsizetype j = k; j <= n; ++j)
            for (qsizetype i = k - 1; i < j; ++i) {
                const double w = std::max(best[k - 1][i], runWidth[i][j]);
                if (w < best[k][j]) {
                    best[k][j] = w;
                    from[k][j] = i;
                }
            }
    for (qsizetype k = 2; k <= n; ++k) {
        TSubjectBreak b;
        b.Width = best[k][n];
        for (qsizetype line = k, end = n; line >= 1; --line) {
            const qsizetype start = line == 1 ? 0 : from[line][end];
            b.Lines.prepend(run(start, end));
            end = start;
        }
        breaks.push_back(std::move(b));
    }
    return breaks;
}

// The subject on lines of the given width above the teacher lines, in a w × h frame.
double StackedFit(const TKorvane_AtomCard& card, const TKorvane_GridStyle& style,
                  const TCardFonts& fonts, double subjectWidth, qsizetype subjectLines, double w,
                  double h) {
    const QStringList teachers = ShownTeachers(card, style);
    const double lineHeight = fonts.Plain.LineHeight;
    // The card's border and the title's own margins take a few pixels more.
    const double textWidth = w - 2.0 * style.CardPadding - 4;
    const qsizetype lines = subjectLines + std::max<qsizetype>(teachers.size(), 1);
    double f = std::max(h - 4.0, 0.0) / (static_cast<double>(lines) * lineHeight);
    f = std::min(f, WidthFit(subjectWidth, textWidth));
    const double room = ShowsRoom(card, style) && RoomBoxFits(style, w - 2.0 * style.CardPadding)
                            ? style.RoomBoxWidth + 2.0
                            : 0.0;
    for (const QString& t : teachers)
        f = std::min(f, WidthFit(fonts.Plain.Width(t), textWidth - room));
    return f;
}

const QString kOneLineGap = QStringLiteral("  ");
const QString kTeacherSeparator = QStringLiteral(", ");

// Subject, teachers and room side by side in a w × h frame.
double OneLineFit(const TKorvane_AtomCard& card, const TKorvane_GridStyle& style,
                  const TCardFonts& fonts, double subjectWidth, double w, double h) {
    double total = subjectWidth;
    const double gap = fonts.Plain.Width(kOneLineGap);
    const QStringList teachers = ShownTeachers(card, style);
    if (!teachers.isEmpty())
        total += gap + fonts.Plain.Width(teachers.join(kTeacherSeparator));
    if (ShowsRoom(card, style)) total += gap + fonts.Plain.Width(card.RoomText());
    const double f = std::max(h - 4.0, 0.0) / fonts.Plain.LineHeight;
    return std::min(f, WidthFit(total, w - 2.0 * style.CardPadding - 4));
}

// Calls visit with every arrangement open to the card, in order of preference, until
// it returns true. The subject's breaks are measured only when the plain one is passed.
template <typename TVisit>
void ForEachCardTextLayout(const TKorvane_AtomCard& card, const TKorvane_GridStyle& style,
                           double width, double height, TVisit&& visit) {
    const TCardFonts fonts = CardFonts(style);
    const double subjectWidth = fonts.Subject.Width(card.SubjectText());
    std::optional<std::vector<TSubjectBreak>> breaks;
    for (const bool turned : {false, true}) {
        if (turned && height < kTurnedCardRatio * width) return;
        const double w = turned ? height : width;
        const double h = turned ? width : height;
        TCardTextLayout layout;
        layout.Turned = turned;
        layout.SubjectLines = QStringList{card.SubjectText()};
        layout.Fit = StackedFit(card, style, fonts, subjectWidth, 1, w, h);
        if (visit(layout) || !style.CardsTakeCellShape) return;
        if (!breaks) breaks = SubjectBreaks(card.SubjectText(), fonts.Subject);
        for (const TSubjectBreak& b : *breaks) {
            layout.SubjectLines = b.Lines;
            layout.Fit = StackedFit(card, style, fonts, b.Width, b.Lines.size(), w, h);
            if (visit(layout)) return;
        }
        layout.OneLine = true;
        layout.SubjectLines.clear();
        layout.Fit = OneLineFit(card, style, fonts, subjectWidth, w, h);
        if (visit(layout)) return;
    }
}

// The arrangement at the style's font, the font taken down to where one fits.
TFittedCardLayout FittedCardLayout(const TKorvane_AtomCard& card, const TKorvane_GridStyle& style) {
    TKorvane_GridStyle s = style;
    const TRect& b = card.Bounds();
    TCardTextLayout layout = ChooseCardTextLayout(card, s, b.Width(), b.Height());
    while (layout.Fit < 1 && s.CardFontSize > 1) {
        const auto smaller = static_cast<std::int32_t>(std::floor(s.CardFontSize * layout.Fit));
        s.CardFontSize = std::clamp(smaller, 1, s.CardFontSize - 1);
        layout = ChooseCardTextLayout(card, s, b.Width(), b.Height());
    }
    return TFittedCardLayout{layout, s.CardFontSize};
}

// The same, taken from the cache where a card of the same texts and size is in it.
TFittedCardLayout FittedCardLayout(const TKorvane_AtomCard& card, const TKorvane_GridStyle& style,
                                   TCardLayoutCache* cache) {
    if (cache == nullptr) return FittedCardLayout(card, style);
    const QString key = QString::number(card.Bounds().Width()) + QChar(0) +
                        QString::number(card.Bounds().Height()) + QChar(0) + CardTextsKey(card);
    auto it = cache->constFind(key);
    if (it == cache->constEnd()) it = cache->insert(key, FittedCardLayout(card, style));
    return *it;
}

std::int32_t SubjectBandHeight(TKorvaneCanvas& canvas, const TKorvane_GridStyle& style,
                               std::int32_t cardHeight, std::int32_t teacherLines) {
    canvas.Font().Style = style.CardSubjectFontStyle;
    if (teacherLines == 0) return cardHeight - 2;
    const std::int32_t hs = canvas.TextHeight(kMeasureText);
    std::int32_t band = hs + 2;
    band = std::min(band, RoundHalfEven(cardHeight * 0.5));
    return std::max(band, hs);
}

// The subject band, or, when the title centred in it would run into a mark, the part
// of the band between the marks (the title is elided there if it must be).
TRect SubjectTitleRect(TKorvaneCanvas& canvas, const TRect& band, const TRect& card,
                       const QString& title, bool conflict, bool locked) {
    if (!conflict && !locked) return band;
    const std::int32_t lineHeight = canvas.TextHeight(title);
    const std::int32_t textTop = band.Top + (band.Height() - lineHeight) / 2;
    if (textTop >= card.Top + kMarkBottom || textTop + lineHeight <= card.Top + kMarkTop)
        return band;
    const std::int32_t left =
        conflict ? std::max(band.Left, card.Left + kConflictMarkRight + kMarkGap) : band.Left;
    const std::int32_t right =
        locked ? std::min(band.Right, card.Right - kLockMarkLeft - kMarkGap) : band.Right;
    const std::int32_t width = canvas.TextWidth(title);
    const std::int32_t textLeft = band.Left + (band.Width() - width) / 2;
    if (textLeft >= left && textLeft + width <= right) return band;
    return TRect{left, band.Top, std::max(left, right), band.Bottom};
}

// The teacher lines in the body, with the room box on its right where it fits.
void DrawCardBody(TKorvaneCanvas& canvas, const TKorvane_AtomCard& card,
                  const TKorvane_GridStyle& style, const TRect& body) {
    canvas.Font().Style = TFontStyles{};
    TRect teacherArea = body;
    if (ShowsRoom(card, style) && RoomBoxFits(style, body.Width())) {
        const TRect room{body.Right - style.RoomBoxWidth, body.Top, body.Right, body.Bottom};
        canvas.Pen().Color = style.GridLineColor;
        canvas.Pen().Width = 1;
        canvas.Line(TPoint{room.Left - 1, room.Top}, TPoint{room.Left - 1, room.Bottom});
        canvas.DrawText(room, card.RoomText(), kCentredLine);
        teacherArea.Right = room.Left - 2;
    }

    // Runs over the texts even when teachers are hidden: the subject band then
    // fills the card and no line fits.
    const std::int32_t lineHeight = canvas.TextHeight(kMeasureText);
    std::int32_t y = teacherArea.Top;
    for (const QString& text : card.TeacherTexts()) {
        if (y >= teacherArea.Bottom) break;
        canvas.DrawText(TRect{teacherArea.Left, y, teacherArea.Right,
                              std::min(y + lineHeight, teacherArea.Bottom)},
                        text, kLeftLine);
        y += lineHeight;
    }
}

// The subject on its lines in the middle of its band, the body below.
void DrawStackedTexts(TKorvaneCanvas& canvas, const TKorvane_AtomCard& card,
                      const TKorvane_GridStyle& style, const TRect& frame,
                      const QStringList& subjectLines) {
    canvas.Font().Style = style.CardSubjectFontStyle;
    const std::int32_t hs = canvas.TextHeight(kMeasureText);
    const auto lines = static_cast<std::int32_t>(subjectLines.size());
    const std::int32_t band =
        ShownTeachers(card, style).isEmpty() ? frame.Height() - 2 : lines * hs + 2;
    const TRect subject{frame.Left + style.CardPadding, frame.Top + 1,
                        frame.Right - style.CardPadding, frame.Top + band};
    const std::int32_t top = subject.Top + (subject.Height() - lines * hs) / 2;
    for (std::int32_t i = 0; i < lines; ++i)
        canvas.DrawText(TRect{subject.Left, top + i * hs, subject.Right, top + (i + 1) * hs},
                        subjectLines[i], kCentredLine);
    DrawCardBody(canvas, card, style,
                 TRect{subject.Left, subject.Bottom + 1, subject.Right, frame.Bottom - 1});
}

// Subject, teachers and room side by side, the line centred in the frame.
void DrawOneLineTexts(TKorvaneCanvas& canvas, const TKorvane_AtomCard& card,
                      const TKorvane_GridStyle& style, const TRect& frame) {
    struct TPiece {
        QString Text;
        TFontStyles Style;
    };
    std::vector<TPiece> pieces{{card.SubjectText(), style.CardSubjectFontStyle}};
    const QStringList teachers = ShownTeachers(card, style);
    if (!teachers.isEmpty()) pieces.push_back({teachers.join(kTeacherSeparator), TFontStyles{}});
    if (ShowsRoom(card, style)) pieces.push_back({card.RoomText(), TFontStyles{}});
    canvas.Font().Style = TFontStyles{};
    const std::int32_t gap = canvas.TextWidth(kOneLineGap);
    std::vector<std::int32_t> widths;
    std::int32_t total = -gap;
    for (const TPiece& piece : pieces) {
        canvas.Font().Style = piece.Style;
        widths.push_back(canvas.TextWidth(piece.Text));
        total += widths.back() + gap;
    }
    const TRect line{frame.Left + style.CardPadding, frame.Top + 1,
                     frame.Right - style.CardPadding, frame.Bottom - 1};
    std::int32_t x = line.Left + std::max(0, (line.Width() - total) / 2);
    for (std::size_t i = 0; i < pieces.size() && x < line.Right; ++i) {
        canvas.Font().Style = pieces[i].Style;
        // A pixel more than the rounded width, so that the text is not cut for a fraction.
        canvas.DrawText(TRect{x, line.Top, std::min(x + widths[i] + 1, line.Right), line.Bottom},
                        pieces[i].Text, kLeftLine);
        x += widths[i] + gap;
    }
}

// The texts in the arrangement the cell's shape asked for; a turned one is laid out in
// a frame as wide as the card is high and drawn a quarter turn to the left.
void DrawArrangedTexts(TKorvaneCanvas& canvas, const TKorvane_AtomCard& card,
                       const TKorvane_GridStyle& style, const TCardTextLayout& layout) {
    const TRect& b = card.Bounds();
    const TWorldTransformScope guard(canvas);
    const TRect frame = layout.Turned ? TurnQuarterLeft(canvas, b, guard) : b;
    if (layout.OneLine) {
        DrawOneLineTexts(canvas, card, style, frame);
    } else {
        DrawStackedTexts(canvas, card, style, frame, layout.SubjectLines);
    }
}

}  // namespace

TRect TurnQuarterLeft(TKorvaneCanvas& canvas, const TRect& r, const TWorldTransformScope& guard) {
    canvas.SetWorldTransform(QTransform(0, -1, 1, 0, r.Left, r.Bottom) * guard.Saved());
    return TRect{0, 0, r.Height(), r.Width()};
}

QString CardTextsKey(const TKorvane_AtomCard& card) {
    return card.SubjectText() + QChar(0) + card.TeacherTexts().join(QChar(0)) + QChar(1) +
           card.RoomText();
}

double CardTextFitFactor(const TKorvane_AtomCard& card, const TKorvane_GridStyle& style,
                         double width, double height) {
    double best = 0;
    ForEachCardTextLayout(card, style, width, height, [&](const TCardTextLayout& layout) {
        best = std::max(best, layout.Fit);
        return false;
    });
    return best;
}

TCardTextLayout ChooseCardTextLayout(const TKorvane_AtomCard& card,
                                     const TKorvane_GridStyle& style, double width,
                                     double height) {
    TCardTextLayout best;
    bool found = false;
    ForEachCardTextLayout(card, style, width, height, [&](const TCardTextLayout& layout) {
        if (!found || layout.Fit > best.Fit) best = layout;
        found = true;
        return layout.Fit >= 1;
    });
    // The first that fits ended the search; otherwise best is the largest.
    return best;
}

void TKorvane_AtomCard::Draw(TKorvaneCanvas& canvas) {
    DrawWithStyle(canvas, TKorvane_GridStyle::Default());
}

void TKorvane_AtomCard::DrawWithStyle(TKorvaneCanvas& canvas, const TKorvane_GridStyle& style,
                                      TCardLayoutCache* cache) const {
    const TRect& b = Bounds();
    if (!Visible() || b.Width() <= 0 || b.Height() <= 0) return;
    const TCanvasStateGuard guard(canvas);

    canvas.Brush().Style = bsSolid;
    canvas.Brush().Color = fBackgroundColor;
    canvas.Pen().Color = style.CardBorderColor;
    canvas.Pen().Width = (fSelected || fHover) ? 2 : 1;
    if (style.CardCornerRadius <= 0) {
        canvas.Rectangle(b);
    } else {
        canvas.RoundRect(b, 2 * style.CardCornerRadius, 2 * style.CardCornerRadius);
    }

    canvas.Font().Name = style.CardFontName;
    canvas.Font().Color = clBlack;
    const TFittedCardLayout fitted = style.CardsTakeCellShape
                                         ? FittedCardLayout(*this, style, cache)
                                         : TFittedCardLayout{TCardTextLayout{}, style.CardFontSize};
    const TCardTextLayout& layout = fitted.Layout;
    const std::int32_t size = fitted.FontSize;
    canvas.Brush().Style = bsClear;
    if (!layout.Plain()) {
        canvas.Font().Size = size;
        DrawArrangedTexts(canvas, *this, style, layout);
    } else {
        const std::int32_t teacherLines =
            style.ShowTeachers ? static_cast<std::int32_t>(fTeacherTexts.size()) : 0;
        FitCardFont(canvas, size, b.Height(), std::max(teacherLines, 1));

        const std::int32_t band = SubjectBandHeight(canvas, style, b.Height(), teacherLines);
        const TRect subject{b.Left + style.CardPadding, b.Top + 1, b.Right - style.CardPadding,
                            b.Top + band};
        canvas.DrawText(SubjectTitleRect(canvas, subject, b, fSubjectText, fHasConflict, fLocked),
                        fSubjectText, kCentredLine);
        DrawCardBody(canvas, *this, style,
                     TRect{b.Left + style.CardPadding, subject.Bottom + 1,
                           b.Right - style.CardPadding, b.Bottom - 1});
    }

    if (fLocked) {
        // The glyph says the card holds its cell; a lock it does not hold shows as broken.
        canvas.Brush().Style = bsClear;
        canvas.Font() =
            TCanvasFont{kSymbolFontName, 9, TFontStyles{}, fLockMissed ? kConflictMarkColor : kLockColor};
        canvas.TextOut(b.Right - kLockMarkLeft, b.Top + kMarkTop,
                       QString(QChar(static_cast<char16_t>(kSymbolLock))));
    }

    if (fHasConflict) {
        const TRect mark{b.Left + kConflictMarkLeft, b.Top + kMarkTop, b.Left + kConflictMarkRight,
                         b.Top + kMarkBottom};
        canvas.Brush().Style = bsSolid;
        canvas.Brush().Color = kConflictMarkColor;
        canvas.Pen().Color = kConflictOutline;
        canvas.Pen().Width = 1;
        canvas.Ellipse(mark);
        canvas.Brush().Style = bsClear;
        canvas.Font() =
            TCanvasFont{QStringLiteral("Segoe UI"), 8, TFontStyles::Of(fsBold), clWhite};
        canvas.DrawText(mark, QStringLiteral("!"),
                        dtCenter | dtVCenter | dtSingleLine | dtNoPrefix);
    }
}

void TKorvane_AtomCard::WriteTo(TKorvaneValueWriter& writer) const {
    TKorvane_GraphicItem::WriteTo(writer);
    writer.WriteInteger(fAtomID);
    writer.WriteRawInt32(fSlot.Week);
    writer.WriteRawUInt8(static_cast<std::uint8_t>(fSlot.Day));
    writer.WriteRaw(QByteArrayView("\0\0\0", 3));
    writer.WriteRawInt32(fSlot.Hour);
    writer.WriteInteger(fClassID);
    writer.WriteInteger(fSubjectID);
    writer.WriteString(fSubjectText);
    writer.WriteCount(fTeacherTexts.size());
    for (const QString& text : fTeacherTexts) writer.WriteString(text);
    writer.WriteString(fRoomText);
    WriteColor(writer, fBackgroundColor);
}

void TKorvane_AtomCard::ReadFrom(TKorvaneValueReader& reader, bool canReadType) {
    TKorvane_GraphicItem::ReadFrom(reader, canReadType);
    fAtomID = reader.ReadInteger();
    fSlot.Week = reader.ReadRawInt32();
    const std::uint8_t day = reader.ReadRawUInt8();
    // A day past Sunday would index the day tables and sets out of range later on.
    if (day >= kDaysPerWeek) throw EReadError(kInvalidPropertyValue);
    fSlot.Day = static_cast<TWeekDay>(day);
    reader.ReadRaw(3);
    fSlot.Hour = reader.ReadRawInt32();
    fClassID = reader.ReadInteger();
    fSubjectID = reader.ReadInteger();
    fSubjectText = reader.ReadString();
    const std::int32_t count = reader.ReadCount();
    fTeacherTexts.clear();
    for (std::int32_t i = 0; i < count; ++i) fTeacherTexts.append(reader.ReadString());
    fRoomText = reader.ReadString();
    fBackgroundColor = ReadColor(reader);
    fSelected = false;
    fHover = false;
    fEntityID = -1;
}

}  // namespace korvane
