#pragma once
// A forward-only reader of an XML document held in memory, for the parts of
// packages that come from outside. It hands out one token at a time (an element
// started, an element ended, character data) and keeps nothing but the names of
// the open elements, so a part of millions of cells costs no more memory than
// its bytes. The five named entities and character references are decoded,
// CDATA is character data, comments and processing instructions are skipped. A
// DOCTYPE is refused, so no entity is ever defined or expanded. The first fault
// of well-formedness (a tag left open or closed by another name, text outside the
// root, a broken reference) raises EXmlScan.
//
// Names are compared by their local part, as the spreadsheet parts may put any
// prefix on their namespace. UTF-8 is expected; a UTF-16 document with a byte
// order mark is converted first.

#include <QByteArray>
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

class TXmlScanner {
  public:
    // The document's bytes must outlive the scanner (unless converted from UTF-16).
    explicit TXmlScanner(std::string_view xml);

    TXmlToken Next();
    // The local name of the element just started or ended.
    std::string_view LocalName() const { return fLocalName; }
    // Elements open, the one just started included (1 for the root).
    int Depth() const { return static_cast<int>(fOpen.size()); }
    // An attribute of the element just started, by local name, decoded; false
    // when it has none of that name.
    bool Attribute(std::string_view localName, std::string& value) const;
    std::string AttributeOr(std::string_view localName, std::string_view fallback = {}) const;
    // The decoded character data of an xtText token.
    const std::string& Text() const { return fText; }

  private:
    struct TRawAttribute {
        std::string_view LocalName;
        std::string_view Value;  // as written, references undecoded
    };

    [[noreturn]] void Fail(const char* what) const;
    bool AtEnd() const { return fAt >= fXml.size(); }
    bool StartsWith(std::string_view prefix) const;
    void SkipPast(std::string_view terminator, const char* what);
    void SkipBlanks();
    std::string_view ReadName();
    TXmlToken ReadMarkup();
    TXmlToken ReadStartTag();
    TXmlToken ReadEndTag();
    TXmlToken ReadCharacterData();
    void Decode(std::string_view raw, bool attribute, std::string& out) const;

    QByteArray fConverted;
    std::string_view fXml;
    std::size_t fAt = 0;
    std::vector<std::string_view> fOpen;  // qualified names of the open elements
    std::vector<TRawAttribute> fAttributes;
    std::string_view fLocalName;
    std::string fText;
    bool fPendingEnd = false;  // an empty-element tag still owes its end
    bool fRootSeen = false;
};

}  // namespace korvane
