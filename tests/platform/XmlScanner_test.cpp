/*
 * Tests the pull XML scanner. Each test calls Next in a loop until xtEndOfDocument and, after each
 * token, reads LocalName, Depth, Attribute or Text. Documents come either whole as a string, or
 * through a source callback that fills the scanner's buffer in pieces of a chosen size. Most
 * checks repeat over several piece sizes, so tags, references, line ends and UTF-16 units split
 * between pieces must give the same tokens. Malformed input, and input past the bounds on depth,
 * attribute count, tag size and text, must throw EXmlScan, even inside content passed over with
 * SkipContent.
 */
#include "platform/XmlScanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace korvane {
namespace {

// Every token of a document on one line: "<name attr=value>" for a start (the
// attributes asked for), "</name>" for an end, the text in brackets.
std::string TokensOf(TXmlScanner& scanner, std::initializer_list<const char*> attributes) {
    std::string out;
    for (TXmlToken token = scanner.Next(); token != TXmlToken::xtEndOfDocument;
         token = scanner.Next()) {
        if (token == TXmlToken::xtStart) {
            // Depth counts from 1 at the root, so kTokens reads <a:1> for the root and :2 for its
            // children; the local name drops any namespace prefix.
            out += "<" + std::string(scanner.LocalName()) + ":" + std::to_string(scanner.Depth());
            for (const char* name : attributes) {
                std::string value;
                // An absent attribute is left out of the line rather than printed empty.
                if (scanner.Attribute(name, value)) out += " " + std::string(name) + "=" + value;
            }
            out += ">";
        } else if (token == TXmlToken::xtEnd) {
            out += "</" + std::string(scanner.LocalName()) + ">";
        } else {
            // Any token other than a start or an end is printed as text.
            out += "[" + scanner.Text() + "]";
        }
    }
    return out;
}

std::string Tokens(std::string_view xml, std::initializer_list<const char*> attributes = {}) {
    TXmlScanner scanner(xml);
    return TokensOf(scanner, attributes);
}

// The same document handed over by a source in pieces of at most piece bytes.
TXmlScanner InPieces(const std::string& xml, std::size_t piece) {
    // The lambda is not mutable, so its read offset lives behind a shared pointer it can still
    // advance; copies of the lambda share that offset.
    auto at = std::make_shared<std::size_t>(0);
    return TXmlScanner([xml, piece, at](char* data, std::size_t size) {
        // Each call gives at most piece bytes, never more than the buffer or what remains, and 0
        // once the document is used up.
        const std::size_t n = std::min({piece, size, xml.size() - *at});
        xml.copy(data, n, *at);
        *at += n;
        return n;
    });
}

// Starts with the UTF-8 byte order mark and mixes a prolog, a namespace prefix, single and double
// quotes, a comment, a reference in an attribute and an empty CDATA section.
const char* const kDocument =
    "\xEF\xBB\xBF<?xml version=\"1.0\"?><x:a xmlns:x=\"u\"><x:b r='A1' t=\"s\"/><!-- c -->"
    "<c r=\"&amp;\">t&lt;<![CDATA[]]>u</c><d>long text</d></x:a>";
// The empty CDATA gives no token of its own but splits the text of c into [t<] and [u]; the
// comment gives none.
const char* const kTokens = "<a:1><b:2 r=A1 t=s></b><c:2 r=&>[t<][u]</c><d:2>[long text]</d></a>";

TEST(XmlScanner, GivesElementsAttributesAndTextByLocalName) {
    // References decode to UTF-8, so &#x259; becomes the bytes C9 99. CDATA comes as its own text
    // token with its content undecoded. A &#13; reference keeps a CR that a literal line end would
    // lose. Line breaks outside the root give no token.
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

TEST(XmlScanner, ReadsASourceInPiecesOfAnySize) {
    // The whole-string scan is checked first, so that a failure in the loop points at reading in
    // pieces.
    ASSERT_EQ(Tokens(kDocument, {"r", "t"}), kTokens);
    for (std::size_t piece : {1, 2, 3, 5, 7, 64}) {
        TXmlScanner scanner = InPieces(kDocument, piece);
        EXPECT_EQ(TokensOf(scanner, {"r", "t"}), kTokens) << piece;
    }
    // A source that ends inside open elements must throw, rather than report the end of the
    // document.
    TXmlScanner cut = InPieces("<a><b>", 2);
    EXPECT_THROW(TokensOf(cut, {}), EXmlScan);
}

TEST(XmlScanner, SkipsTheRestOfAnElementToItsEnd) {
    // An end tag written inside a comment or CDATA ends nothing.
    const std::string xml =
        "<a><row><c/>skipped &bad; <c><v>1</v></c><!-- </row> --><c><v><![CDATA[</row>]]></v></c>"
        "<rowx></rowx></row><row/><z/></a>";
    // Pieces of 1 and 3 bytes also cut the hidden end tags across calls.
    for (std::size_t piece : {1, 3, 1000}) {
        TXmlScanner scanner = InPieces(xml, piece);
        std::string out;
        for (TXmlToken token = scanner.Next(); token != TXmlToken::xtEndOfDocument;
             token = scanner.Next()) {
            out += token == TXmlToken::xtStart ? "<" : token == TXmlToken::xtEnd ? "/" : "[";
            out += std::string(scanner.LocalName());
            // After the first cell the rest of a row is passed over; an empty row has none.
            if (token == TXmlToken::xtEnd && scanner.LocalName() == "c") scanner.SkipContent();
            // SkipContent at a row's start reads on to that row's own end. It passes the comment
            // and the CDATA holding </row>, and passes rowx, whose name only begins with row. The
            // next token is the row's end, so each row prints <row then /row, and the cell handler
            // never sees a c.
            if (token == TXmlToken::xtStart && scanner.LocalName() == "row") scanner.SkipContent();
        }
        // What lies between is not read, so its broken reference goes unseen.
        EXPECT_EQ(out, "<a<row/row<row/row<z/z/a") << piece;
    }
}

TEST(XmlScanner, ReadsLongTextCdataAndCommentsInPiecesWithReferencesCutAnywhere) {
    std::string text;
    std::string expected;
    // Each of the 30000 repeats decodes from 16 bytes to 6: &amp; becomes &, CRLF becomes LF, and
    // &#x259; becomes two bytes. Pieces of 1000 or 4093 bytes therefore cut references and CRLF
    // pairs at many places.
    for (int i = 0; i < 30000; ++i) {
        text += "ab&amp;\r\n&#x259;";
        expected += "ab&\n\xC9\x99";
    }
    // The 200000-byte comment and processing instruction give no token. Only the text and the
    // CDATA appear, as two separate text tokens.
    const std::string xml = "<a><!--" + std::string(200000, '-') + " -->" + text +
                            "<![CDATA[" + text + "]]><?pi " + std::string(200000, '?') + "?></a>";
    for (std::size_t piece : {1000, 4093, 65536}) {
        TXmlScanner scanner = InPieces(xml, piece);
        // The bound of 1 MiB is above both the 180000 decoded bytes of text and the 450000 bytes
        // of CDATA.
        scanner.SetTextBound(1 << 20);
        ASSERT_EQ(scanner.Next(), TXmlToken::xtStart);
        ASSERT_EQ(scanner.Next(), TXmlToken::xtText);
        EXPECT_EQ(scanner.Text(), expected) << piece;
        ASSERT_EQ(scanner.Next(), TXmlToken::xtText);
        // CDATA is taken as written, apart from its line ends.
        std::string cdata = text;
        for (std::size_t at = cdata.find("\r\n"); at != std::string::npos; at = cdata.find("\r\n", at))
            cdata.erase(at, 1);
        EXPECT_EQ(scanner.Text(), cdata) << piece;
        EXPECT_EQ(scanner.Next(), TXmlToken::xtEnd);
        EXPECT_EQ(scanner.Next(), TXmlToken::xtEndOfDocument);
    }
}

TEST(XmlScanner, TextNotKeptGivesNoTokenAndIsNotDecoded) {
    TXmlScanner scanner = InPieces("<a>  &bad; " + std::string(3 << 20, ' ') + "<b>x</b><![CDATA[y]]></a>", 4096);
    // With text not kept, the 16-byte bound is not applied to 3 MiB of spaces, and the undefined
    // &bad; is not reported. The CDATA y also gives no token, leaving only the names a, b, b, a.
    scanner.SetTextBound(16);
    scanner.KeepText(false);
    std::string out;
    for (TXmlToken token = scanner.Next(); token != TXmlToken::xtEndOfDocument; token = scanner.Next())
        out += token == TXmlToken::xtText ? "[" + scanner.Text() + "]" : std::string(scanner.LocalName());
    EXPECT_EQ(out, "abba");
}

// A document of depth elements nested, the innermost with attributes attributes and
// text of textBytes bytes.
std::string Hostile(int depth, int attributes, std::size_t textBytes) {
    std::string xml;
    // depth - 1 wrappers plus t make depth levels in all; with a depth of 1 there is no wrapper.
    for (int i = 0; i < depth - 1; ++i) xml += "<e>";
    xml += "<t";
    for (int i = 0; i < attributes; ++i) xml += " a" + std::to_string(i) + "=\"1\"";
    xml += ">" + std::string(textBytes, 'x') + "</t>";
    for (int i = 0; i < depth - 1; ++i) xml += "</e>";
    return xml;
}

TEST(XmlScanner, RefusesDepthAttributesTextAndTagsPastTheirBounds) {
    const struct {
        std::string Xml;
        bool Refused;
    } cases[] = {
        {Hostile(TXmlScanner::kMaxDepth, 1, 10), false},
        {Hostile(TXmlScanner::kMaxDepth + 1, 1, 10), true},
        {Hostile(2, TXmlScanner::kMaxAttributes, 10), false},
        {Hostile(2, TXmlScanner::kMaxAttributes + 1, 10), true},
        {Hostile(2, 1, 1000), false},
        {Hostile(2, 1, 1001), true},
        {"<a r=\"" + std::string(TXmlScanner::kMaxTagBytes, 'x') + "\"/>", true},
        {"<a" + std::string(TXmlScanner::kMaxTagBytes, ' ') + "/>", true},
        {"<a>" + std::string(10 << 20, ' ') + "</a>", true},
    };
    // Each case runs once in pieces of 100 bytes and once as one piece, so every bound must hold
    // whether or not the input is split.
    for (const auto& c : cases) {
        for (std::size_t piece : {std::size_t{100}, c.Xml.size()}) {
            TXmlScanner scanner = InPieces(c.Xml, piece);
            // With a bound of 1000, text of 1000 bytes passes and 1001 is refused. The 10 MiB run
            // of spaces is refused too, so whitespace counts toward the bound.
            scanner.SetTextBound(1000);
            if (c.Refused) {
                EXPECT_THROW(TokensOf(scanner, {}), EXmlScan) << c.Xml.substr(0, 80);
            } else {
                EXPECT_NO_THROW(TokensOf(scanner, {})) << c.Xml.substr(0, 80);
            }
        }
    }
}

TEST(XmlScanner, HoldsItsBoundsInTheRestOfAnElementItSkips) {
    // Builds an empty element c with count attributes, each value wrapped in the given quote.
    const auto attributes = [](int count, char quote) {
        std::string tag = "<c";
        for (int i = 0; i < count; ++i) tag += " a" + std::to_string(i) + "=" + quote + "1" + quote;
        return tag + "/>";
    };
    // Rest follows <k/> inside r, and SkipContent on r passes over all of it while still counting
    // attributes, depth and tag size. r itself takes one level, so kMaxDepth - 1 more levels pass
    // and kMaxDepth are refused.
    const struct {
        std::string Rest;
        bool Refused;
    } cases[] = {
        {attributes(TXmlScanner::kMaxAttributes, '"'), false},
        {attributes(TXmlScanner::kMaxAttributes + 1, '"'), true},
        {attributes(TXmlScanner::kMaxAttributes + 1, '\''), true},
        // A '>' or the other quote inside a value ends nothing.
        {"<c a=\">\" b='\"'>" + attributes(TXmlScanner::kMaxAttributes - 1, '"').insert(2, " x='>'") +
             "</c>",
         false},
        {"<c a=\">\" b='\"'>" + attributes(TXmlScanner::kMaxAttributes, '"').insert(2, " x='>'") +
             "</c>",
         true},
        {Hostile(TXmlScanner::kMaxDepth - 1, 1, 10), false},
        {Hostile(TXmlScanner::kMaxDepth, 1, 10), true},
        {"<c r=\"" + std::string(TXmlScanner::kMaxTagBytes, 'x') + "\"/>", true},
        {"<c r=\"1/>", true},
    };
    // In the quoted-'>' cases, the extra x attribute brings the inner c to kMaxAttributes, which
    // passes, or to kMaxAttributes + 1, which is refused. The attribute is counted only if the '>'
    // inside x='>' does not end the tag.
    for (const auto& c : cases) {
        const std::string xml = "<r><k/>" + c.Rest + "</r>";
        for (std::size_t piece : {std::size_t{100}, xml.size()}) {
            TXmlScanner scanner = InPieces(xml, piece);
            // An ASSERT failure leaves only the lambda; the EXmlScan thrown from SkipContent is
            // what EXPECT_THROW looks for.
            const auto skip = [&] {
                ASSERT_EQ(scanner.Next(), TXmlToken::xtStart);
                scanner.SkipContent();
                ASSERT_EQ(scanner.Next(), TXmlToken::xtEnd);
                EXPECT_EQ(scanner.LocalName(), "r");
                EXPECT_EQ(scanner.Next(), TXmlToken::xtEndOfDocument);
            };
            if (c.Refused) {
                EXPECT_THROW(skip(), EXmlScan) << c.Rest.substr(0, 80);
            } else {
                EXPECT_NO_THROW(skip()) << c.Rest.substr(0, 80);
            }
        }
    }
}

// The units in either byte order after their byte order mark.
std::string Utf16(const std::u16string& text, bool little) {
    // The byte order mark comes first. Each unit is then written low byte first when little is
    // set, and high byte first otherwise.
    std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
    for (char16_t unit : text) {
        const char low = static_cast<char>(unit & 0xFF);
        const char high = static_cast<char>(unit >> 8);
        bytes += little ? low : high;
        bytes += little ? high : low;
    }
    return bytes;
}

TEST(XmlScanner, ReadsAUtf16DocumentInEitherByteOrderWhereverItsPiecesEnd) {
    const char16_t high = 0xD83D;
    const char16_t low = 0xDE00;  // with high, U+1F600
    // U+FFFD in UTF-8. A high surrogate followed by x, or a low one before a high one, each yields
    // one replacement; in high, high, low, only the first high is replaced.
    const std::string replacement = "\xEF\xBF\xBD";
    const struct {
        std::u16string Text;
        std::string Tokens;
    } cases[] = {
        {u"<a r=\"\u0259\">x</a>", "<a:1 r=\xC9\x99>[x]</a>"},
        {u"<a>" + std::u16string{high, low} + u"\u20AC</a>", "<a:1>[\xF0\x9F\x98\x80\xE2\x82\xAC]</a>"},
        // A surrogate without its partner stands for a character that is not there.
        {u"<a>" + std::u16string{high} + u"x</a>", "<a:1>[" + replacement + "x]</a>"},
        {u"<a>" + std::u16string{low, high} + u"</a>", "<a:1>[" + replacement + replacement + "]</a>"},
        {u"<a>" + std::u16string{high, high, low} + u"</a>", "<a:1>[" + replacement + "\xF0\x9F\x98\x80]</a>"},
    };
    for (const auto& c : cases) {
        for (const bool little : {true, false}) {
            const std::string bytes = Utf16(c.Text, little);
            EXPECT_EQ(Tokens(bytes, {"r"}), c.Tokens) << little;
            // Pieces of odd sizes split units and surrogate pairs alike.
            for (std::size_t piece : {1, 2, 3, 5, 7}) {
                TXmlScanner scanner = InPieces(bytes, piece);
                EXPECT_EQ(TokensOf(scanner, {"r"}), c.Tokens) << little << " " << piece;
            }
            // An odd last byte is no unit.
            TXmlScanner odd = InPieces(bytes + "\x41", 3);
            EXPECT_EQ(TokensOf(odd, {"r"}), c.Tokens) << little;
        }
    }
}

TEST(XmlScanner, RefusesAUtf16DocumentAsEarlyAsTheSameInUtf8) {
    std::u16string bomb;
    // The document nests 1 << 20 elements and never closes any; it has 3 units of 2 bytes for each
    // element.
    for (int i = 0; i < 1 << 20; ++i) bomb += u"<x>";
    const std::string bytes = Utf16(bomb, true);
    auto read = std::make_shared<std::size_t>(0);
    // This source hands out as much as the scanner asks for and records how far it read. It holds
    // the bytes by reference, and they live until the test ends.
    TXmlScanner scanner([&bytes, read](char* data, std::size_t size) {
        const std::size_t n = std::min(size, bytes.size() - *read);
        bytes.copy(data, n, *read);
        *read += n;
        return n;
    });
    // The refusal has to come from a bound, since the source would otherwise run to the unclosed
    // end.
    EXPECT_THROW(TokensOf(scanner, {}), EXmlScan);
    // Refused within the first pieces of a document of 6 MiB.
    EXPECT_LT(*read, std::size_t{1} << 20);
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
    // Each case must throw: empty or blank input; unclosed, mismatched or crossed elements; a
    // second root; text outside the root; DTD declarations; unknown or out-of-range references,
    // including NUL and a lone surrogate; a bare &; unquoted or missing attribute values; a < in a
    // value; unclosed values, comments, CDATA and processing instructions; a space after the
    // slash; an empty name; and an end tag with no start.
    for (const char* xml : cases) EXPECT_THROW(Tokens(xml), EXmlScan) << '"' << xml << '"';
}

}  // namespace
}  // namespace korvane
