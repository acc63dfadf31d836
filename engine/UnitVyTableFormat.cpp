/*
 * Formats printf-style text with the calling thread switched, for the call only, to a C locale
 * that is created once and shared by every call. Format first writes into a 256-byte stack buffer.
 * When vsnprintf reports a longer result, it formats again into a heap buffer of exactly that
 * length plus the terminator.
 */
#include "engine/UnitVyTableFormat.h"

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <locale.h>
#include <vector>

namespace korvane {

namespace {

locale_t CLocale() {
    // Created on first use and kept for the rest of the process; later calls reuse it.
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return loc;
}

// Switches the calling thread to the C locale for the lifetime of the guard.
class CLocaleScope {
public:
    CLocaleScope() : previous_(uselocale(CLocale())) {}
    ~CLocaleScope() { uselocale(previous_); }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t previous_;
};

}  // namespace

std::string Format(const char* fmt, ...) {
    CLocaleScope scope;
    va_list args;
    va_start(args, fmt);
    va_list copy;
    // The first vsnprintf consumes args, so a copy is kept for the second pass into the larger
    // buffer.
    va_copy(copy, args);
    char small[256];
    const int needed = std::vsnprintf(small, sizeof small, fmt, args);
    va_end(args);
    std::string out;
    // A negative count signals a formatting error, and the result is then an empty string.
    if (needed < 0) {
        va_end(copy);
        return out;
    }
    if (static_cast<size_t>(needed) < sizeof small) {
        out.assign(small, static_cast<size_t>(needed));
    } else {
        std::vector<char> big(static_cast<size_t>(needed) + 1);
        std::vsnprintf(big.data(), big.size(), fmt, copy);
        out.assign(big.data(), static_cast<size_t>(needed));
    }
    va_end(copy);
    return out;
}

}  // namespace korvane
