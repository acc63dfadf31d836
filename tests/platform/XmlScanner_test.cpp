#include "platform/XmlScanner.h"

#include <gtest/gtest.h>

#include <string>

namespace korvane {
namespace {

// Every token of a document on one line: "<name attr=value>" for a start (the
// attributes asked for), "</name>" for an end, the text in brackets.
std::string Tokens(std::string_view xml, std::initializer_list<const char*> attributes = {}) {
    TXmlScanner scanner(xml);
    std::string out;
    for (TXmlToken token = scanner.Next(); token != TXmlToken::xtEndOfDocument;
         token = scanner.Next()) {
        if (token == TXmlToken::xtStart) {
            out += "<" + std::string(scanner.LocalName()) + ":" + std::to_string(scanner.Depth());
            for (const char* name : attributes) {
                std::string value;
                if (scanner.Attribute(name, value)) out += " " + std::string(name) + "=" + value;
            }
            out += ">";
        } else if (token == TXmlToken::xtEnd) {
            out += "</" + std::string(scanner.LocalName()) + ">";
        } else {
            out += "[" + scanner.Text() + "]";
        }
    }
    return out;
}

TEST(XmlScanner, GivesElementsAttributesAndTextByLocalName) {
    const struct {
        const char* xml;
        std::string tokens;
    } cases[] = {
        {"<?xml version=\"1.0\"?>\n<x:a xmlns:x=\"u\"><x:b r='A1' t=\"s\"/><!-- c --><?pi?>"
         "<c>t</c></x:a>\n",
         "<a:1><b:2 r=A1 t=s></b><c:2>[t]</c></a>"},
        {"\xEF\xBB\xBF<a>&lt;&gt;&amp;&quot;&apos;&#65;&#x42;&#x259;</a>",
         "<a:1>[<>&\"'AB\xC9\x99]</a>"},
        {"<a><![CDATA[<b>&amp;]]>x</a>", "<a:1>[<b>&amp;][x]</a>"},
        // Line ends read as LF; blanks in attribute values as spaces.
        {"<a r=\"x\ty\r\nz\">1\r\n2\r3</a>", "<a:1 r=x y z>[1\n2\n3]</a>"},
        {"<a r=\"&#13;\">&#13;</a>", "<a:1 r=\r>[\r]</a>"},
    };
    for (const auto& c : cases) EXPECT_EQ(Tokens(c.xml, {"r", "t"}), c.tokens) << c.xml;
}

TEST(XmlScanner, ReadsAUtf16DocumentWithItsByteOrderMark) {
    const std::u16string text = u"\uFEFF<a r=\"\u0259\">x</a>";
    std::string little;
    for (char16_t unit : text) {
        little += static_cast<char>(unit & 0xFF);
        little += static_cast<char>(unit >> 8);
    }
    EXPECT_EQ(Tokens(little, {"r"}), "<a:1 r=\xC9\x99>[x]</a>");
}

TEST(XmlScanner, RefusesWhatIsNotWellFormed) {
    const char* const cases[] = {
        "",
        "   ",
        "<a>",
        "<a></b>",
        "<a><b></a></b>",
        "<a/><b/>",
        "x<a/>",
        "<a/>x",
        "<!DOCTYPE a><a/>",
        "<a><!ENTITY x \"y\"></a>",
        "<a>&unknown;</a>",
        "<a>&#0;</a>",
        "<a>&#xD800;</a>",
        "<a>&#x110000;</a>",
        "<a>& b</a>",
        "<a r=x/>",
        "<a r/>",
        "<a r=\"<\"/>",
        "<a r=\"1></a>",
        "<a><!-- open</a>",
        "<a><![CDATA[open</a>",
        "<a><?pi</a>",
        "<a/ >",
        "<>",
        "</a>",
    };
    for (const char* xml : cases) EXPECT_THROW(Tokens(xml), EXmlScan) << '"' << xml << '"';
}

}  // namespace
}  // namespace korvane
