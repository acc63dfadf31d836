#pragma once
// A word-wrapped text label, left and top aligned, that draws the marks its text
// takes from emoji (the lock) with the program's own glyphs: they never depend on
// the fonts installed. Its text stays as it was set.

#include <QLabel>
#include <vector>

namespace korvane {

// The program's glyph (platform/KorvaneSymbolGlyphs) for a mark taken from an
// emoji; 0 for any other character.
char32_t GlyphForMark(char32_t code);

class TGlyphLabel : public QLabel {
  public:
    explicit TGlyphLabel(QWidget* parent = nullptr);

    // Where the marks of the text are drawn, in the label's coordinates, in text order.
    std::vector<QRectF> MarkCells() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace korvane
