#include "platform/NaturalCompare.h"

#include <QList>
#include <QString>
#include <string>

namespace korvane {

namespace {

bool IsAsciiDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}

// One name as case-folded code points, so that letters outside the basic plane and
// their case pairs compare as whole characters.
std::u32string Folded(QStringView s) {
    const QList<uint> ucs4 = s.toString().toCaseFolded().toUcs4();
    return std::u32string(ucs4.begin(), ucs4.end());
}

// Compares the digit runs starting at ia and ib by value and moves both indices past
// them. Runs of any length compare without overflow: leading zeros are skipped, then
// the longer run is the larger number, then the digits decide.
int CompareDigitRuns(const std::u32string& a, std::size_t& ia, const std::u32string& b,
                     std::size_t& ib) {
    while (ia < a.size() && a[ia] == U'0' && ia + 1 < a.size() && IsAsciiDigit(a[ia + 1])) ++ia;
    while (ib < b.size() && b[ib] == U'0' && ib + 1 < b.size() && IsAsciiDigit(b[ib + 1])) ++ib;
    std::size_t ea = ia;
    while (ea < a.size() && IsAsciiDigit(a[ea])) ++ea;
    std::size_t eb = ib;
    while (eb < b.size() && IsAsciiDigit(b[eb])) ++eb;
    int result = 0;
    if (ea - ia != eb - ib) {
        result = ea - ia < eb - ib ? -1 : 1;
    } else {
        for (std::size_t k = 0; k < ea - ia && result == 0; ++k)
            if (a[ia + k] != b[ib + k]) result = a[ia + k] < b[ib + k] ? -1 : 1;
    }
    ia = ea;
    ib = eb;
    return result;
}

}  // namespace

int NaturalCompare(QStringView a, QStringView b) {
    const std::u32string fa = Folded(a);
    const std::u32string fb = Folded(b);
    std::size_t ia = 0;
    std::size_t ib = 0;
    while (ia < fa.size() && ib < fb.size()) {
        if (IsAsciiDigit(fa[ia]) && IsAsciiDigit(fb[ib])) {
            if (const int r = CompareDigitRuns(fa, ia, fb, ib); r != 0) return r;
            continue;
        }
        if (fa[ia] != fb[ib]) return fa[ia] < fb[ib] ? -1 : 1;
        ++ia;
        ++ib;
    }
    if (ia < fa.size()) return 1;
    if (ib < fb.size()) return -1;
    return 0;
}

}  // namespace korvane
