/*
 * Splits the PDF bytes into numbered objects and inflates their Flate streams, builds a table for
 * each font name that maps codes to characters and widths, then runs each page's content stream
 * through a small operator interpreter that collects glyph boxes into runs. The constructor fixes
 * this order. Fonts and pages are found by object number, so objects come first, and the
 * interpreter resolves Tf names through the font table, so fonts come second. Nothing changes
 * after construction, and callers read the result through Runs and GlyphsIn.
 */
#pragma once
// The text a PDF written by the export draws, read from the file itself: each text
// object's glyphs with the characters its font's ToUnicode map gives them, their
// boxes from the font's widths, ascent and descent, and their size from the text and
// transformation matrices, all in page pixels at 96 DPI from the page's top-left
// corner. Reads what the PDF writer writes: one font per Type0 font with Identity-H
// codes, page contents as Flate streams of q, Q, cm, BT, ET, Tf, Tm, Td and Tj.

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <QTransform>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace korvane::test {

// Text stays empty when the font's ToUnicode map has no entry for the code, because ShowGlyphs
// takes QHash::value's default.
struct TPdfGlyph {
    QString Text;  // the characters the glyph stands for
    QRectF Box;    // page pixels
};

// One text object: one run of glyphs of one font and size, in the order drawn.
struct TPdfTextRun {
    std::vector<TPdfGlyph> Glyphs;
    // ShowGlyphs overwrites this for every glyph, so it holds the size of the run's last glyph.
    double Points = 0;  // the size on the page
    QString Text() const {
        QString t;
        for (const TPdfGlyph& g : Glyphs) t += g.Text;
        return t;
    }
    // An empty run gives a null rect; otherwise it gives the union of every glyph box.
    QRectF Box() const {
        QRectF box;
        for (const TPdfGlyph& g : Glyphs) box = box.isNull() ? g.Box : box.united(g.Box);
        return box;
    }
};

class TPdfTextReader {
  public:
    // Each step reads what the previous step filled in, so this order must hold.
    explicit TPdfTextReader(const QByteArray& pdf) {
        ReadObjects(pdf);
        ReadFonts();
        // Each page is interpreted separately with its own height, and its runs are appended after
        // those of earlier pages.
        for (const auto& [content, height] : PageContents()) Interpret(content, height);
    }
    // A file that cannot be opened gives a reader over an empty array, which finds no objects and
    // so no runs.
    static TPdfTextReader FromFile(const QString& path) {
        QFile file(path);
        return TPdfTextReader(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }

    const std::vector<TPdfTextRun>& Runs() const { return fRuns; }
    // Every glyph whose centre lies in r, from left to right.
    std::vector<TPdfGlyph> GlyphsIn(const QRectF& r) const {
        std::vector<TPdfGlyph> found;
        for (const TPdfTextRun& run : fRuns)
            for (const TPdfGlyph& g : run.Glyphs)
                if (r.contains(g.Box.center())) found.push_back(g);
        // The stable sort keeps draw order among glyphs whose centres share an x.
        std::stable_sort(found.begin(), found.end(), [](const TPdfGlyph& a, const TPdfGlyph& b) {
            return a.Box.center().x() < b.Box.center().x();
        });
        return found;
    }

  private:
    struct TObject {
        // Holds the whole object body, or only the part before the "stream" keyword for a stream
        // object.
        QByteArray Dict;
        QByteArray Stream;  // decoded
        bool IsStream = false;
    };
    struct TFont {
        // Keyed by the two-byte code that Tj shows.
        QHash<int, QString> Unicode;
        QHash<int, double> Widths;  // 1/1000 em
        // Used for codes the W array leaves out, and when the font gives no DW; 1000 is one em.
        double DefaultWidth = 1000;
        // Fallbacks for fonts without a descriptor, in 1/1000 em; together they span exactly one
        // em.
        double Ascent = 800, Descent = -200;
    };

    // qUncompress takes the inflated size first and refuses a stream that inflates past
    // it; a page of many alike cells packs far tighter than four to one.
    static QByteArray Inflate(const QByteArray& data) {
        // The ratios tried are 4, 32, 256 and 2048; after four failures the result is empty.
        for (qsizetype ratio = 4; ratio <= 4096; ratio *= 8) {
            QByteArray prefixed(4, '\0');
            // The claimed size is never below 64 bytes; a 100-byte stream first claims 400, then
            // 3200.
            qToBigEndian<quint32>(static_cast<quint32>(std::max<qsizetype>(data.size() * ratio, 64)),
                                  prefixed.data());
            const QByteArray inflated = qUncompress(prefixed + data);
            // An empty input returns at once, with no retries.
            if (!inflated.isEmpty() || data.isEmpty()) return inflated;
        }
        return QByteArray();
    }

    void ReadObjects(const QByteArray& pdf) {
        // The lazy match ends each object at its nearest "endobj" and takes only generation-0
        // objects.
        static const QRegularExpression obj(QStringLiteral("(\\d+) 0 obj(.*?)endobj"),
                                            QRegularExpression::DotMatchesEverythingOption);
        // Latin-1 maps each byte to exactly one character, so offsets match and toLatin1 gives
        // back the binary stream bytes unchanged.
        const QString text = QString::fromLatin1(pdf);
        for (auto it = obj.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            QByteArray body = m.captured(2).toLatin1();
            TObject o;
            // The first "stream" in the body divides the dictionary from the data.
            const qsizetype s = body.indexOf("stream");
            if (s < 0) {
                o.Dict = body;
            } else {
                o.Dict = body.left(s);
                o.IsStream = true;
                qsizetype start = s + 6;
                // Skips the single line end, CRLF or LF, that follows the keyword.
                if (body.mid(start, 2) == "\r\n") start += 2;
                else if (body[start] == '\n') start += 1;
                // Searching from the end keeps data bytes that happen to spell the keyword from
                // cutting the stream short.
                const qsizetype end = body.lastIndexOf("endstream");
                o.Stream = body.mid(start, end - start);
            }
            // QMap::insert replaces, so a later object with the same number overrides an earlier
            // one.
            fObjects.insert(m.captured(1).toInt(), o);
        }
        // A stream's data may itself end in line-end bytes: it is cut to its length.
        for (TObject& o : fObjects) {
            if (!o.IsStream) continue;
            // The length may be an indirect reference; the referenced object's whole body is then
            // the number.
            const int ref = Ref(o.Dict, "Length");
            const double length = ref >= 0 ? fObjects.value(ref).Dict.trimmed().toDouble()
                                           : Number(o.Dict, "Length", -1);
            // A negative or missing length, or one longer than the captured data, leaves the data
            // as found.
            if (length >= 0 && length <= o.Stream.size())
                o.Stream.truncate(static_cast<qsizetype>(length));
            // Inflation comes after truncation so trailing line-end bytes never reach qUncompress.
            if (o.Dict.contains("/FlateDecode")) o.Stream = Inflate(o.Stream);
        }
    }

    // Only matches "N 0 R". It returns -1 when the key is absent, and fObjects.value(-1) then
    // gives an empty object.
    int Ref(const QByteArray& dict, const char* key) const {
        const auto m = QRegularExpression(QStringLiteral("/%1\\s+(\\d+) 0 R").arg(key))
                           .match(QString::fromLatin1(dict));
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }

    // The pattern takes an optional minus followed by digits and dots; it accepts no exponent.
    static double Number(const QByteArray& dict, const char* key, double fallback) {
        const auto m = QRegularExpression(QStringLiteral("/%1\\s+(-?[\\d.]+)").arg(key))
                           .match(QString::fromLatin1(dict));
        return m.hasMatch() ? m.captured(1).toDouble() : fallback;
    }

    // Every four hex digits become one UTF-16 unit, so "00410042" gives "AB" and a surrogate pair
    // comes out as two units; leftover digits short of four are dropped.
    static QString Utf16Hex(const QString& hex) {
        QString s;
        for (qsizetype i = 0; i + 4 <= hex.size(); i += 4)
            s.append(QChar(static_cast<char16_t>(hex.mid(i, 4).toUInt(nullptr, 16))));
        return s;
    }

    void ReadUnicode(TFont& font, const QByteArray& cmap) const {
        const QString text = QString::fromLatin1(cmap);
        static const QRegularExpression chars(QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>"));
        // The backreference pairs each begin keyword with the matching end keyword.
        static const QRegularExpression section(
            QStringLiteral("beginbf(char|range)(.*?)endbf\\1"),
            QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression range(QStringLiteral(
            "<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>\\s*(\\[[^\\]]*\\]|<[0-9A-Fa-f]+>)"));
        static const QRegularExpression hex(QStringLiteral("<([0-9A-Fa-f]+)>"));
        for (auto s = section.globalMatch(text); s.hasNext();) {
            const auto sm = s.next();
            if (sm.captured(1) == QLatin1String("char")) {
                // Each bfchar pair maps one code to its string.
                for (auto c = chars.globalMatch(sm.captured(2)); c.hasNext();) {
                    const auto cm = c.next();
                    font.Unicode.insert(cm.captured(1).toInt(nullptr, 16), Utf16Hex(cm.captured(2)));
                }
                continue;
            }
            for (auto r = range.globalMatch(sm.captured(2)); r.hasNext();) {
                const auto rm = r.next();
                const int first = rm.captured(1).toInt(nullptr, 16);
                const int last = rm.captured(2).toInt(nullptr, 16);
                const QString target = rm.captured(3);
                // In the array form each code takes the next string; the loop stops when either
                // the array or the range runs out.
                if (target.startsWith(u'[')) {
                    int code = first;
                    for (auto h = hex.globalMatch(target); h.hasNext() && code <= last; ++code)
                        font.Unicode.insert(code, Utf16Hex(h.next().captured(1)));
                } else {
                    // In the single-target form the code's offset from first is added to the base,
                    // so <0005><0007><0041> maps codes 5, 6 and 7 to 0x41, 0x42 and 0x43.
                    const int base = target.mid(1, target.size() - 2).toInt(nullptr, 16);
                    for (int code = first; code <= last; ++code)
                        font.Unicode.insert(code, QString(QChar(static_cast<char16_t>(base + code - first))));
                }
            }
        }
    }

    static void ReadWidths(TFont& font, const QByteArray& dict) {
        const qsizetype w = dict.indexOf("/W [");
        if (w < 0) return;
        // The array ends at the first "]" that closes it, after its inner arrays.
        qsizetype i = w + 4;
        // Starts at depth 1 because the outer "[" was already passed.
        int depth = 1;
        std::vector<QByteArray> tokens;
        QByteArray token;
        const auto flush = [&] {
            if (!token.isEmpty()) tokens.push_back(token);
            token.clear();
        };
        for (; i < dict.size() && depth > 0; ++i) {
            const char c = dict[i];
            if (c == '[' || c == ']') {
                flush();
                depth += c == '[' ? 1 : -1;
                // Inner brackets are kept as tokens so the second pass can tell the two W forms
                // apart; the outer closing bracket is not kept.
                if (depth > 0) tokens.push_back(QByteArray(1, c));
            } else if (c == ' ' || c == '\n' || c == '\r') {
                flush();
            } else {
                token.append(c);
            }
        }
        for (std::size_t t = 0; t < tokens.size();) {
            const int first = tokens[t].toInt();
            // "3 [500 600]" gives code 3 width 500 and code 4 width 600.
            if (t + 1 < tokens.size() && tokens[t + 1] == "[") {
                int code = first;
                for (t += 2; t < tokens.size() && tokens[t] != "]"; ++t)
                    font.Widths.insert(code++, tokens[t].toDouble());
                ++t;
            } else if (t + 2 < tokens.size()) {
                for (int code = first; code <= tokens[t + 1].toInt(); ++code)
                    font.Widths.insert(code, tokens[t + 2].toDouble());
                t += 3;
            } else {
                // A leftover token too short for either form ends the parse.
                break;
            }
        }
    }

    void ReadFonts() {
        // The first pass maps resource names such as F1 to object numbers from every dictionary
        // holding a font dictionary; a name seen twice keeps the last object number.
        for (auto it = fObjects.constBegin(); it != fObjects.constEnd(); ++it) {
            const QByteArray& dict = it->Dict;
            if (!dict.contains("/Font <<")) continue;
            static const QRegularExpression res(QStringLiteral("/(F\\d+)\\s+(\\d+) 0 R"));
            // The search runs from "/Font <<" to the end of the dictionary.
            const QString fonts = QString::fromLatin1(dict.mid(dict.indexOf("/Font <<")));
            for (auto m = res.globalMatch(fonts); m.hasNext();) {
                const auto fm = m.next();
                fResourceFonts.insert(fm.captured(1).toLatin1(), fm.captured(2).toInt());
            }
        }
        for (auto it = fResourceFonts.constBegin(); it != fResourceFonts.constEnd(); ++it) {
            const TObject font = fObjects.value(it.value());
            TFont f;
            // A font without ToUnicode reads an empty stream and so gets an empty map.
            ReadUnicode(f, fObjects.value(Ref(font.Dict, "ToUnicode")).Stream);
            const auto descendant = QRegularExpression(QStringLiteral("/DescendantFonts\\s*\\[(\\d+) 0 R"))
                                        .match(QString::fromLatin1(font.Dict));
            // Only fonts with a descendant get widths, DW and ascent and descent; any other font
            // keeps the TFont defaults.
            if (descendant.hasMatch()) {
                const QByteArray cid = fObjects.value(descendant.captured(1).toInt()).Dict;
                ReadWidths(f, cid);
                f.DefaultWidth = Number(cid, "DW", 1000);
                const QByteArray descriptor = fObjects.value(Ref(cid, "FontDescriptor")).Dict;
                f.Ascent = Number(descriptor, "Ascent", f.Ascent);
                f.Descent = Number(descriptor, "Descent", f.Descent);
            }
            fFonts.insert(it.key(), f);
        }
    }

    // Each page's content with the page's height in points.
    std::vector<std::pair<QByteArray, double>> PageContents() const {
        std::vector<std::pair<QByteArray, double>> contents;
        for (auto it = fObjects.constBegin(); it != fObjects.constEnd(); ++it) {
            // Requiring a newline or space after "Page" leaves out "/Type /Pages" tree nodes.
            if (!it->Dict.contains("/Type /Page\n") && !it->Dict.contains("/Type /Page ")) continue;
            // Only a MediaBox whose origin is 0 0 is read; otherwise the height falls back to 842,
            // the A4 height in points.
            const auto box = QRegularExpression(QStringLiteral("/MediaBox \\[0 0 ([\\d.]+) ([\\d.]+)\\]"))
                                 .match(QString::fromLatin1(it->Dict));
            contents.emplace_back(fObjects.value(Ref(it->Dict, "Contents")).Stream,
                                  box.hasMatch() ? box.captured(2).toDouble() : 842.0);
        }
        return contents;
    }

    // Whitespace separates tokens, brackets stand alone, and a "<" that is not the start of "<<"
    // begins a hex string that runs through its ">". Anything else runs until whitespace or a
    // delimiter, so "/F1" is one token.
    static std::vector<QByteArray> Tokens(const QByteArray& content) {
        std::vector<QByteArray> tokens;
        qsizetype i = 0;
        while (i < content.size()) {
            const char c = content[i];
            if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
                ++i;
            } else if (c == '[' || c == ']') {
                tokens.push_back(QByteArray(1, c));
                ++i;
            } else if (c == '<' && i + 1 < content.size() && content[i + 1] != '<') {
                const qsizetype end = content.indexOf('>', i);
                tokens.push_back(content.mid(i, end - i + 1));
                i = end + 1;
            } else {
                qsizetype end = i + 1;
                while (end < content.size() && !QByteArray(" \n\r\t<[]/").contains(content[end]))
                    ++end;
                tokens.push_back(content.mid(i, end - i));
                i = end;
            }
        }
        return tokens;
    }

    void Interpret(const QByteArray& content, double pageHeight) {
        std::vector<QTransform> saved;
        // Changed by cm and saved and restored by q and Q; it maps user space to page points.
        QTransform ctm;
        // lineMatrix marks the start of the current line for Td, while textMatrix advances by one
        // glyph at a time.
        QTransform lineMatrix, textMatrix;
        QByteArray fontName;
        double size = 0;
        std::vector<QByteArray> operands;
        TPdfTextRun run;
        // Points become pixels at 96/72 = 1/0.75, with y flipped. On an 842-point page, y 842 maps
        // to pixel 0 and y 0 maps to about 1122.7.
        const QTransform toPixels(1 / 0.75, 0, 0, -1 / 0.75, 0, pageHeight / 0.75);
        // number(1) is the last operand, number(6) the sixth from the end.
        const auto number = [&](std::size_t back) {
            return operands[operands.size() - back].toDouble();
        };
        for (const QByteArray& t : Tokens(content)) {
            // A token is an operator if it starts with a letter or is a quote; numbers, names, hex
            // strings and brackets are kept as operands.
            const bool isOperator = !t.isEmpty() && (std::isalpha(static_cast<unsigned char>(t[0])) ||
                                                     t == "'" || t == "\"");
            if (!isOperator) {
                operands.push_back(t);
                continue;
            }
            if (t == "q") {
                saved.push_back(ctm);
            } else if (t == "Q" && !saved.empty()) {
                ctm = saved.back();
                saved.pop_back();
            } else if (t == "cm" && operands.size() >= 6) {
                // QTransform's (a, b, c, d, e, f) lines up with PDF's [a b c d e f]. The new
                // matrix goes on the left, as PDF concatenation with row vectors requires.
                ctm = QTransform(number(6), number(5), number(4), number(3), number(2), number(1)) * ctm;
            } else if (t == "BT") {
                // BT resets both text matrices and starts a new run; the font and size carry over
                // from before.
                lineMatrix = textMatrix = QTransform();
                run = TPdfTextRun{};
            } else if (t == "ET") {
                if (!run.Glyphs.empty()) fRuns.push_back(run);
            } else if (t == "Tf" && operands.size() >= 2) {
                // mid(1) drops the name's leading slash.
                fontName = operands[operands.size() - 2].mid(1);
                size = number(1);
            } else if (t == "Tm" && operands.size() >= 6) {
                lineMatrix = textMatrix =
                    QTransform(number(6), number(5), number(4), number(3), number(2), number(1));
            } else if (t == "Td" && operands.size() >= 2) {
                // Td moves relative to the line start, not to where the last glyph ended.
                lineMatrix = QTransform::fromTranslate(number(2), number(1)) * lineMatrix;
                textMatrix = lineMatrix;
            } else if (t == "Tj" && !operands.empty()) {
                // An unknown font name gives a default TFont with empty maps.
                ShowGlyphs(operands.back(), fFonts.value(fontName), size, textMatrix, ctm * toPixels,
                           run);
            }
            // Operands are cleared after every operator, including unhandled ones, so they never
            // reach the next operator.
            operands.clear();
        }
    }

    // textMatrix is passed by reference so the advance carries over to later Tj calls in the same
    // text object.
    static void ShowGlyphs(const QByteArray& hex, const TFont& font, double size,
                           QTransform& textMatrix, const QTransform& device, TPdfTextRun& run) {
        // Only hex strings are shown; any other operand is skipped.
        if (!hex.startsWith('<')) return;
        const QByteArray codes = QByteArray::fromHex(hex.mid(1, hex.size() - 2));
        // Each code is two big-endian bytes; an odd trailing byte is ignored.
        for (qsizetype i = 0; i + 1 < codes.size(); i += 2) {
            const int code = (static_cast<unsigned char>(codes[i]) << 8) |
                             static_cast<unsigned char>(codes[i + 1]);
            const double width = font.Widths.value(code, font.DefaultWidth) / 1000.0;
            // Text space is scaled by size, then mapped by the text matrix and then by the device
            // matrix.
            const QTransform glyph = QTransform(size, 0, 0, size, 0, 0) * textMatrix * device;
            // The box runs from descent to ascent in em units; with 800 and -200 it spans -0.2 to
            // 0.8. mapRect returns the bounding rect under the y flip.
            const QRectF em(0, font.Descent / 1000.0, width, (font.Ascent - font.Descent) / 1000.0);
            run.Glyphs.push_back({font.Unicode.value(code), glyph.mapRect(em)});
            // The square root of the determinant is the linear scale. At size 10 with both
            // matrices plain, it is 1/0.75, which gives 10 points.
            run.Points = size * std::sqrt(std::abs((textMatrix * device).determinant())) * 0.75;
            // The advance is width times size in text space: half an em at size 12 moves 6 units.
            textMatrix = QTransform::fromTranslate(width * size, 0) * textMatrix;
        }
    }

    // Keyed by object number, so pages and fonts are visited in that order.
    QMap<int, TObject> fObjects;
    QMap<QByteArray, int> fResourceFonts;
    QHash<QByteArray, TFont> fFonts;
    // In page order, then in the order of each page's ET.
    std::vector<TPdfTextRun> fRuns;
};

}  // namespace korvane::test
