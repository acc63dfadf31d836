#include "platform/XmlScanner.h"

#include <memory>
#include <algorithm>
#include <cstdint>
#include <cstring>

namespace korvane {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool EndsName(char c) {
    return IsBlank(c) || c == '/' || c == '>' || c == '=' || c == '<' || c == '"' || c == '\'';
}

std::string_view LocalPart(std::string_view name) {
    const std::size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Written text as XML reads it: every line end (CR LF or CR alone) as LF, and in an
// attribute value every blank as a space.
void AppendLiteral(std::string_view text, bool attribute, std::string& out) {
    if (text.find_first_of(attribute ? "\r\n\t" : "\r") == std::string_view::npos) {
        out.append(text);
        return;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            c = '\n';
        }
        if (attribute && (c == '\n' || c == '\t')) c = ' ';
        out += c;
    }
}

// Writes code as UTF-8 at out; returns the end of what it wrote (at most 4 bytes).
char* PutUtf8(std::uint32_t code, char* out) {
    if (code < 0x80) {
        *out++ = static_cast<char>(code);
    } else if (code < 0x800) {
        *out++ = static_cast<char>(0xC0 | (code >> 6));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (code >> 12));
        *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (code >> 18));
        *out++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

void AppendUtf8(std::uint32_t code, std::string& out) {
    char bytes[4];
    out.append(bytes, static_cast<std::size_t>(PutUtf8(code, bytes) - bytes));
}

// "#123" or "#x7B": false for anything else or a code no character has.
bool CharacterReference(std::string_view body, std::uint32_t& code) {
    if (body.size() < 2 || body[0] != '#') return false;
    const bool hex = body[1] == 'x';
    const std::string_view digits = body.substr(hex ? 2 : 1);
    if (digits.empty() || digits.size() > 8) return false;
    std::uint32_t value = 0;
    for (char c : digits) {
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) return false;
        value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
    }
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    code = value;
    return true;
}

constexpr std::size_t kPieceBytes = 64 * 1024;

// A UTF-16 document (after its byte order mark) handed out as UTF-8, converted a
// piece at a time as it is read, so that it costs no more memory than UTF-8 does.
// A byte or a surrogate pair split between two pieces waits for the next; a
// surrogate without its partner becomes U+FFFD, and an odd last byte is dropped.
class TUtf16Decoder {
  public:
    // head: the bytes read already; then the rest from source (none when unset).
    TUtf16Decoder(bool little, std::string head, TXmlSource source)
        : fLittle(little), fHead(std::move(head)), fSource(std::move(source)) {}

    std::size_t Read(char* data, std::size_t size) {
        while (fOutAt == fOutEnd)
            if (!Convert()) return 0;
        const std::size_t n = std::min(size, fOutEnd - fOutAt);
        std::memcpy(data, fOut.data() + fOutAt, n);
        fOutAt += n;
        return n;
    }

  private:
    static constexpr std::uint32_t kReplacement = 0xFFFD;

    // Bytes after the carried one, from the head first; 0 at the end.
    std::size_t ReadRaw(char* data, std::size_t size) {
        if (fHeadAt < fHead.size()) {
            const std::size_t n = std::min(size, fHead.size() - fHeadAt);
            std::memcpy(data, fHead.data() + fHeadAt, n);
            fHeadAt += n;
            if (fHeadAt == fHead.size()) std::string().swap(fHead);
            return n;
        }
        return fSource ? fSource(data, size) : 0;
    }

    // Converts the next piece into fOut; false when nothing more comes.
    bool Convert() {
        fOutAt = fOutEnd = 0;
        const std::size_t got = fEnded ? 0 : ReadRaw(fRaw.data() + fCarried, kPieceBytes);
        if (got == 0) {
            fEnded = true;
            if (fHigh == 0) return false;
            fOutEnd = static_cast<std::size_t>(PutUtf8(kReplacement, fOut.data()) - fOut.data());
            fHigh = 0;
            return true;
        }
        const std::size_t bytes = fCarried + got;
        const auto* raw = reinterpret_cast<const unsigned char*>(fRaw.data());
        char* out = fOut.data();
        for (std::size_t i = 0; i + 1 < bytes; i += 2) {
            const std::uint32_t unit = fLittle ? raw[i] | (raw[i + 1] << 8) : (raw[i] << 8) | raw[i + 1];
            out = PutUnit(unit, out);
        }
        fCarried = bytes % 2;
        if (fCarried != 0) fRaw[0] = fRaw[bytes - 1];
        fOutEnd = static_cast<std::size_t>(out - fOut.data());
        return true;
    }

    char* PutUnit(std::uint32_t unit, char* out) {
        if (unit < 0x80 && fHigh == 0) {
            *out++ = static_cast<char>(unit);
            return out;
        }
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        if (fHigh != 0) {
            const std::uint32_t first = fHigh;
            fHigh = 0;
            if (low) return PutUtf8(0x10000 + ((first - 0xD800) << 10) + (unit - 0xDC00), out);
            out = PutUtf8(kReplacement, out);
        }
        if (high) {
            fHigh = unit;
            return out;
        }
        return PutUtf8(low ? kReplacement : unit, out);
    }

    bool fLittle;
    std::string fHead;
    std::size_t fHeadAt = 0;
    TXmlSource fSource;
    bool fEnded = false;
    std::string fRaw = std::string(kPieceBytes + 1, '\0');
    std::size_t fCarried = 0;  // an odd byte waiting at fRaw[0] for its partner
    std::uint32_t fHigh = 0;   // a high surrogate waiting for its low one
    // Each unit gives at most 3 bytes, and a surrogate left waiting 3 more.
    std::string fOut = std::string(3 * (kPieceBytes / 2 + 1) + 4, '\0');
    std::size_t fOutAt = 0;
    std::size_t fOutEnd = 0;
};

}  // namespace

TXmlScanner::TXmlScanner(std::string_view xml) : fXml(xml) {
    TakeByteOrderMark();
}

TXmlScanner::TXmlScanner(TXmlSource source) : fSource(std::move(source)), fEof(false) {
    fBuffer.resize(kPieceBytes);
    fXml = std::string_view(fBuffer.data(), 0);
    while (!fEof && fXml.size() < 4) Refill();
    TakeByteOrderMark();
}

// A UTF-8 mark is skipped; UTF-16 (rare in packages) is read through a decoder, so
// that the bounds act on it as early as on UTF-8.
void TXmlScanner::TakeByteOrderMark() {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(fXml[i]); };
    if (fXml.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) {
        fAt = 3;
        return;
    }
    if (fXml.size() < 2 || !((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF)))
        return;
    auto decoder =
        std::make_shared<TUtf16Decoder>(byte(0) == 0xFF, std::string(fXml.substr(2)), std::move(fSource));
    fSource = [decoder](char* data, std::size_t size) { return decoder->Read(data, size); };
    fBuffer.assign(kPieceBytes, '\0');
    fXml = std::string_view(fBuffer.data(), 0);
    fEof = false;
    fAt = 0;
    fTokenStart = 0;
}

void TXmlScanner::Refill() {
    const std::size_t keep = fXml.size() - fTokenStart;
    // Only tags are held whole (text and the like are read in pieces).
    if (keep > kMaxTagBytes) Fail("a tag is too long");
    std::memmove(fBuffer.data(), fXml.data() + fTokenStart, keep);
    // A token that fills half the buffer gets a buffer twice as large, filled up, so
    // that a long tag is read again only as often as the buffer doubles.
    if (keep * 2 > fBuffer.size()) fBuffer.resize(fBuffer.size() * 2);
    std::size_t have = keep;
    while (have < fBuffer.size()) {
        const std::size_t got = fSource(fBuffer.data() + have, fBuffer.size() - have);
        if (got == 0) {
            fEof = true;
            break;
        }
        have += got;
    }
    fXml = std::string_view(fBuffer.data(), have);
    fAt -= fTokenStart;
    fTokenStart = 0;
}

void TXmlScanner::CheckTagLength() const {
    if (fAt - fTokenStart > kMaxTagBytes) Fail("a tag is too long");
}

void TXmlScanner::RefillFromHere() {
    fTokenStart = fAt;
    Refill();
}

std::size_t TXmlScanner::Find(char what) const {
    const std::size_t found = fXml.find(what, fAt);
    if (found == std::string_view::npos && !fEof) throw TNeedMore{};
    return found;
}

void TXmlScanner::Fail(const char* what) const {
    throw EXmlScan(std::string(what) + " at byte " + std::to_string(fAt));
}

bool TXmlScanner::StartsWith(std::string_view prefix) const {
    if (fXml.size() - fAt < prefix.size() && !fEof) throw TNeedMore{};
    return fXml.substr(fAt, prefix.size()) == prefix;
}

void TXmlScanner::StreamPast(std::string_view terminator, const char* what, std::string* out) {
    for (;;) {
        const std::size_t found = fXml.find(terminator, fAt);
        if (found != std::string_view::npos) {
            if (out != nullptr) AppendKept(fXml.substr(fAt, found - fAt), false);
            fAt = found + terminator.size();
            return;
        }
        if (fEof) Fail(what);
        // The bytes that may begin the terminator wait for the next piece.
        std::size_t end = std::max(fAt, fXml.size() - std::min(fXml.size(), terminator.size() - 1));
        if (out != nullptr) {
            end = CutPoint(end, false);
            AppendKept(fXml.substr(fAt, end - fAt), false);
        }
        fAt = end;
        RefillFromHere();
    }
}

void TXmlScanner::AppendKept(std::string_view raw, bool decode) {
    if (decode) Decode(raw, false, fText);
    else AppendLiteral(raw, false, fText);
    if (fText.size() > fTextBound) Fail("a text is too long");
}

std::size_t TXmlScanner::CutPoint(std::size_t end, bool references) const {
    if (references) {
        // A reference is at most a dozen bytes: one left open further back is broken
        // and is left for Decode to refuse.
        const std::size_t from = end > fAt + 12 ? end - 12 : fAt;
        const std::size_t amp = fXml.substr(from, end - from).rfind('&');
        if (amp != std::string_view::npos &&
            fXml.substr(from + amp, end - from - amp).find(';') == std::string_view::npos)
            end = from + amp;
    }
    if (end > fAt && fXml[end - 1] == '\r') --end;
    return end;
}

void TXmlScanner::SkipBlanks() {
    while (!AtEnd() && IsBlank(fXml[fAt])) ++fAt;
}

std::string_view TXmlScanner::ReadName() {
    const std::size_t start = fAt;
    while (!AtEnd() && !EndsName(fXml[fAt])) ++fAt;
    if (fAt == start) Fail("a name is missing");
    return fXml.substr(start, fAt - start);
}

TXmlToken TXmlScanner::Next() {
    if (fPendingEnd) {
        fPendingEnd = false;
        fOpen.pop_back();
        return TXmlToken::xtEnd;
    }
    // A token cut at the end of a piece is read again once more has come.
    for (;;) {
        try {
            return ReadToken();
        } catch (const TNeedMore&) {
            fAt = fTokenStart;
            Refill();
        }
    }
}

TXmlToken TXmlScanner::ReadToken() {
    for (;;) {
        fTokenStart = fAt;
        if (AtEnd()) {
            if (!fOpen.empty()) Fail("an element is not closed");
            if (!fRootSeen) Fail("the document has no element");
            return TXmlToken::xtEndOfDocument;
        }
        if (fXml[fAt] != '<') {
            if (ReadCharacterData() == TXmlToken::xtText) return TXmlToken::xtText;
            continue;
        }
        const TXmlToken token = ReadMarkup();
        if (token != TXmlToken::xtEndOfDocument) return token;
    }
}

// xtEndOfDocument stands for markup that gives no token (a comment, a processing
// instruction, an empty CDATA section).
TXmlToken TXmlScanner::ReadMarkup() {
    if (fAt + 1 >= fXml.size() && !fEof) throw TNeedMore{};
    const char second = fAt + 1 < fXml.size() ? fXml[fAt + 1] : '\0';
    if (second == '/') return ReadEndTag();
    if (second == '?') {
        fAt += 2;
        StreamPast("?>", "a processing instruction is not closed", nullptr);
        return TXmlToken::xtEndOfDocument;
    }
    if (second != '!') return ReadStartTag();
    if (StartsWith("<!--")) {
        fAt += 4;
        StreamPast("-->", "a comment is not closed", nullptr);
        return TXmlToken::xtEndOfDocument;
    }
    if (!StartsWith("<![CDATA[")) Fail("a document type or declaration");
    if (fOpen.empty()) Fail("character data outside the root");
    fAt += 9;
    fText.clear();
    StreamPast("]]>", "a CDATA section is not closed", fKeepText ? &fText : nullptr);
    return fKeepText && !fText.empty() ? TXmlToken::xtText : TXmlToken::xtEndOfDocument;
}

TXmlToken TXmlScanner::ReadStartTag() {
    if (fOpen.empty() && fRootSeen) Fail("a second root element");
    ++fAt;
    const std::string_view name = ReadName();
    if (Depth() >= kMaxDepth) Fail("elements are nested too deeply");
    fAttributes.clear();
    for (;;) {
        SkipBlanks();
        if (AtEnd()) Fail("a start tag is not closed");
        const char c = fXml[fAt];
        if (c == '>' || c == '/') break;
        const std::string_view attribute = ReadName();
        SkipBlanks();
        if (AtEnd() || fXml[fAt] != '=') Fail("an attribute has no value");
        ++fAt;
        SkipBlanks();
        if (AtEnd() || (fXml[fAt] != '"' && fXml[fAt] != '\'')) Fail("an attribute value is not quoted");
        const char quote = fXml[fAt++];
        const std::size_t end = Find(quote);
        if (end == std::string_view::npos) Fail("an attribute value is not closed");
        const std::string_view value = fXml.substr(fAt, end - fAt);
        if (value.find('<') != std::string_view::npos) Fail("'<' in an attribute value");
        if (static_cast<int>(fAttributes.size()) >= kMaxAttributes) Fail("too many attributes");
        fAttributes.push_back({LocalPart(attribute), value});
        fAt = end + 1;
    }
    if (fXml[fAt] == '/') {
        ++fAt;
        if (AtEnd() || fXml[fAt] != '>') Fail("a broken empty-element tag");
        fPendingEnd = true;
    }
    ++fAt;
    CheckTagLength();
    fOpen.emplace_back(name);
    fRootSeen = true;
    fLocalName = LocalPart(name);
    return TXmlToken::xtStart;
}

TXmlToken TXmlScanner::ReadEndTag() {
    fAt += 2;
    const std::string_view name = ReadName();
    SkipBlanks();
    if (AtEnd() || fXml[fAt] != '>') Fail("an end tag is not closed");
    ++fAt;
    CheckTagLength();
    if (fOpen.empty() || fOpen.back() != name) Fail("an end tag does not match its start");
    fOpen.pop_back();
    fLocalName = LocalPart(name);
    return TXmlToken::xtEnd;
}

// xtEndOfDocument for blanks outside the root and for text not kept, which give no
// token. A run longer than the piece is taken piece by piece.
TXmlToken TXmlScanner::ReadCharacterData() {
    const bool outside = fOpen.empty();
    const bool keep = fKeepText && !outside;
    fText.clear();
    for (;;) {
        const std::size_t less = fXml.find('<', fAt);
        const bool last = less != std::string_view::npos || fEof;
        std::size_t end = less != std::string_view::npos ? less : fXml.size();
        if (!last && keep) end = CutPoint(end, true);
        const std::string_view raw = fXml.substr(fAt, end - fAt);
        if (outside) {
            for (char c : raw)
                if (!IsBlank(c)) Fail("character data outside the root");
        } else if (keep) {
            AppendKept(raw, true);
        }
        fAt = end;
        if (last) break;
        RefillFromHere();
    }
    return keep ? TXmlToken::xtText : TXmlToken::xtEndOfDocument;
}

void TXmlScanner::Decode(std::string_view raw, bool attribute, std::string& out) const {
    std::size_t at = 0;
    for (;;) {
        const std::size_t amp = raw.find('&', at);
        AppendLiteral(raw.substr(at, amp == std::string_view::npos ? raw.size() - at : amp - at),
                      attribute, out);
        if (amp == std::string_view::npos) return;
        const std::size_t semicolon = raw.find(';', amp);
        if (semicolon == std::string_view::npos || semicolon - amp > 12) Fail("a broken reference");
        const std::string_view body = raw.substr(amp + 1, semicolon - amp - 1);
        std::uint32_t code = 0;
        if (body == "lt") out += '<';
        else if (body == "gt") out += '>';
        else if (body == "amp") out += '&';
        else if (body == "quot") out += '"';
        else if (body == "apos") out += '\'';
        else if (CharacterReference(body, code)) AppendUtf8(code, out);
        else Fail("an undefined entity");
        at = semicolon + 1;
    }
}

void TXmlScanner::SkipContent() {
    if (fPendingEnd || fOpen.empty()) return;
    int depth = 0;  // elements open inside the one skipped
    for (;;) {
        fTokenStart = fAt;
        try {
            if (SkipToken(depth)) return;
        } catch (const TNeedMore&) {
            fAt = fTokenStart;
            Refill();
        }
    }
}

// Text is passed over whole; markup is found as the tokens find it (a tag to its '>'
// past quoted values, a comment, CDATA or processing instruction to its own end),
// but no name or attribute is taken, so the skip costs a few searches per token.
bool TXmlScanner::SkipToken(int& depth) {
    const std::size_t less = fXml.find('<', fAt);
    if (less == std::string_view::npos) {
        if (fEof) Fail("an element is not closed");
        fAt = fXml.size();
        fTokenStart = fAt;
        throw TNeedMore{};
    }
    fAt = less;
    fTokenStart = fAt;
    if (fAt + 1 >= fXml.size() && !fEof) throw TNeedMore{};
    const char second = fAt + 1 < fXml.size() ? fXml[fAt + 1] : '\0';
    if (second == '/' && depth == 0) return true;  // the end tag Next reads and checks
    if (second == '?') {
        fAt += 2;
        StreamPast("?>", "a processing instruction is not closed", nullptr);
        return false;
    }
    if (second == '!') {
        if (StartsWith("<!--")) {
            fAt += 4;
            StreamPast("-->", "a comment is not closed", nullptr);
        } else if (StartsWith("<![CDATA[")) {
            fAt += 9;
            StreamPast("]]>", "a CDATA section is not closed", nullptr);
        } else {
            Fail("a document type or declaration");
        }
        return false;
    }
    const std::size_t at = TagEnd(fAt + 1);
    fAt = at + 1;
    CheckTagLength();
    if (second == '/') --depth;
    else if (fXml[at - 1] != '/' && ++depth + Depth() > kMaxDepth) Fail("elements are nested too deeply");
    return false;
}

// Names and blanks are stepped over (a tag's are short); each quoted value is
// passed with one search and stands for an attribute, so that a skipped tag is
// held to the bound on attributes as a read one is.
std::size_t TXmlScanner::TagEnd(std::size_t from) const {
    int attributes = 0;
    for (std::size_t at = from; at < fXml.size(); ++at) {
        const char c = fXml[at];
        if (c == '>') return at;
        if (c != '"' && c != '\'') continue;
        at = fXml.find(c, at + 1);
        if (at == std::string_view::npos) break;
        if (++attributes > kMaxAttributes) Fail("too many attributes");
    }
    if (fEof) Fail("a tag is not closed");
    throw TNeedMore{};
}

bool TXmlScanner::Attribute(std::string_view localName, std::string& value) const {
    for (const TRawAttribute& attribute : fAttributes) {
        if (attribute.LocalName != localName) continue;
        value.clear();
        Decode(attribute.Value, true, value);
        return true;
    }
    return false;
}

std::string TXmlScanner::AttributeOr(std::string_view localName, std::string_view fallback) const {
    std::string value;
    return Attribute(localName, value) ? value : std::string(fallback);
}

}  // namespace korvane
