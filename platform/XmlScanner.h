#pragma once
// A forward-only reader of an XML document, held in memory or read in pieces from
// a source, for the parts of packages that come from outside. It hands out one
// token at a time (an element started, an element ended, character data) and
// keeps nothing but the names of the open elements and a buffer of the piece it
// is in, so a part of millions of cells costs no memory for its size. The five
// named entities and character references are decoded, CDATA is character data,
// comments and processing instructions are skipped. A DOCTYPE is refused, so no
// entity is ever defined or expanded. The first fault of well-formedness (a tag
// left open or closed by another name, text outside the root, a broken
// reference) raises EXmlScan.
//
// What a hostile document can make the scanner hold is bounded: elements nest at
// most kMaxDepth deep, an element has at most kMaxAttributes attributes, a tag
// takes at most kMaxTagBytes and a text token at most its text bound; past any of
// them the document is refused. Text, CDATA, comments and processing
// instructions are read in pieces, however long they run, and text the reader
// does not keep (see KeepText) is passed over without being decoded.
//
// Names are compared by their local part, as the spreadsheet parts may put any
// prefix on their namespace. UTF-8 is expected; a UTF-16 document with a byte
// order mark (either byte order) is converted to UTF-8 piece by piece as it is
// read, under the same bounds.

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

class EXmlScan : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

enum class TXmlToken { xtStart, xtEnd, xtText, xtEndOfDocument };

// Fills data with up to size bytes of the document and returns how many; 0 at its end.
using TXmlSource = std::function<std::size_t(char* data, std::size_t size)>;

class TXmlScanner {
  public:
    static constexpr int kMaxDepth = 64;
    static constexpr int kMaxAttributes = 256;
    static constexpr std::size_t kMaxTagBytes = 1024 * 1024;
    static constexpr std::size_t kDefaultTextBound = 1024 * 1024;

    // The document's bytes must outlive the scanner.
    explicit TXmlScanner(std::string_view xml);
    // Exceptions of the source pass through Next.
    explicit TXmlScanner(TXmlSource source);

    TXmlToken Next();
    // The local name of the element just started or ended; like the attributes,
    // valid until the next call of Next.
    std::string_view LocalName() const { return fLocalName; }
    // Elements open, the one just started included (1 for the root).
    int Depth() const { return static_cast<int>(fOpen.size()); }
    // An attribute of the element just started, by local name, decoded; false
    // when it has none of that name.
    bool Attribute(std::string_view localName, std::string& value) const;
    std::string AttributeOr(std::string_view localName, std::string_view fallback = {}) const;
    // The decoded character data of an xtText token.
    const std::string& Text() const { return fText; }
    // Whether character data met from now on gives xtText tokens (the default) or is
    // passed over undecoded, so that blanks between elements and text nobody reads
    // cost neither memory nor the time of decoding.
    void KeepText(bool keep) { fKeepText = keep; }
    // The most bytes a kept text token may decode to; a longer one is refused.
    void SetTextBound(std::size_t bytes) { fTextBound = bytes; }
    // Passes over the rest of the innermost open element, so that the next token is
    // its end. What lies between is split into its tokens (so a "</" inside a
    // comment or CDATA ends nothing) but not read: a broken reference or a wrong end
    // tag name in it goes unseen. Nothing happens right after an empty-element tag.
    void SkipContent();

  private:
    struct TRawAttribute {
        std::string_view LocalName;
        std::string_view Value;  // as written, references undecoded
    };

    struct TNeedMore {};

    [[noreturn]] void Fail(const char* what) const;
    void TakeByteOrderMark();
    // Keeps the bytes from fTokenStart on and reads more after them.
    void Refill();
    // Keeps the bytes from fAt on (the part of a long token not yet taken) and reads more.
    void RefillFromHere();
    void CheckTagLength() const;
    // One token of what SkipContent passes over; true, before it, at the end tag of
    // the element skipped. depth counts the elements open inside that one.
    bool SkipToken(int& depth);
    // The '>' that ends the tag whose name begins at from; raises TNeedMore when it
    // lies past the piece.
    std::size_t TagEnd(std::size_t from) const;
    // At the end of the document; raises TNeedMore at the end of a piece.
    bool AtEnd() const {
        if (fAt < fXml.size()) return false;
        if (!fEof) throw TNeedMore{};
        return true;
    }
    // npos only at the end of the document.
    std::size_t Find(char what) const;
    TXmlToken ReadToken();
    bool StartsWith(std::string_view prefix) const;
    // Moves past the next terminator however far it lies, appending what stands
    // before it (as written) to out unless out is null.
    void StreamPast(std::string_view terminator, const char* what, std::string* out);
    void AppendKept(std::string_view raw, bool decode);
    void SkipBlanks();
    std::string_view ReadName();
    TXmlToken ReadMarkup();
    TXmlToken ReadStartTag();
    TXmlToken ReadEndTag();
    TXmlToken ReadCharacterData();
    void Decode(std::string_view raw, bool attribute, std::string& out) const;
    // Where a piece of text that goes on in the next piece may be cut: before a
    // reference or a CR that the next piece may finish.
    std::size_t CutPoint(std::size_t end, bool references) const;

    TXmlSource fSource;
    std::string fBuffer;  // the piece read from the source
    bool fEof = true;     // nothing more to read after fXml
    std::string_view fXml;
    std::size_t fAt = 0;
    std::size_t fTokenStart = 0;
    std::vector<std::string> fOpen;  // qualified names of the open elements
    std::vector<TRawAttribute> fAttributes;
    std::string_view fLocalName;
    std::string fText;
    bool fPendingEnd = false;  // an empty-element tag still owes its end
    bool fKeepText = true;
    std::size_t fTextBound = kDefaultTextBound;
    bool fRootSeen = false;
};

}  // namespace korvane
