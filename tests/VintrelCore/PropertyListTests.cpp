/*
 * Feeds XML property lists to the parser and checks the resulting tree, the refusals and the depth
 * limit. Parsing gives an optional: a bad document yields an empty result instead of an exception.
 * Each node has a kind, and its content is read from the field that suits that kind, while
 * dictionaries are searched by key and containers keep their children in items.
 */
#include <gtest/gtest.h>

#include "VintrelCore/Utilities/PropertyList.h"

namespace vintrel {
namespace {

// Supplies the XML header, document type and plist element, so a case only states its root value.
// A body with two elements thus becomes a plist with two roots.
std::string wrapped(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n" +
           body + "\n</plist>\n";
}

TEST(PropertyList, ReadsEveryKind) {
    const auto value = PropertyList::parse(wrapped(R"(<dict>
  <!-- a comment between entries -->
  <key>text</key><string>a &lt;b&gt; &amp; &quot;c&quot; &#233;&#x1F600;<![CDATA[<raw>]]></string>
  <key>empty</key><string/>
  <key>bytes</key><data>
    QXBwbGUg
    TTI=
  </data>
  <key>big</key><integer>18446744073709551615</integer>
  <key>negative</key><integer>-42</integer>
  <key>hex</key><integer>0x1F</integer>
  <key>real</key><real> 2.5 </real>
  <key>yes</key><true/>
  <key>no</key><false/>
  <key>when</key><date>2001-01-02T00:00:00Z</date>
  <key>list</key><array><integer>1</integer><array/><dict/></array>
  <key>text</key><string>later</string>
</dict>)"));
    ASSERT_TRUE(value);
    ASSERT_TRUE(value->isDictionary());
    EXPECT_EQ(value->find("text")->text, "later");  // a repeated key: the last one counts
    // The items keep the value of a repeated key's earlier entry too, so the first one is still at
    // index 0. Named entities, decimal and hexadecimal references and the CDATA section all join
    // into one string, with the CDATA markup characters taken literally.
    EXPECT_EQ(value->items[0].text, "a <b> & \"c\" \u00E9\U0001F600<raw>");
    EXPECT_EQ(value->find("empty")->text, "");
    EXPECT_EQ(value->find("bytes")->kind, PropertyList::Kind::data);
    // The indentation and line breaks between the base64 pieces are ignored, and the decoded bytes
    // end up in the text field.
    EXPECT_EQ(value->find("bytes")->text, "Apple M2");
    // Sign and magnitude are stored apart, which lets one node hold both the unsigned 64-bit
    // maximum and negative numbers.
    EXPECT_EQ(value->find("big")->magnitude, 18446744073709551615u);
    EXPECT_FALSE(value->find("big")->negative);
    EXPECT_TRUE(value->find("negative")->negative);
    EXPECT_EQ(value->find("negative")->magnitude, 42u);
    EXPECT_EQ(value->find("hex")->magnitude, 31u);
    EXPECT_EQ(value->find("real")->real, 2.5);
    EXPECT_TRUE(value->find("yes")->boolean);
    EXPECT_EQ(value->find("no")->kind, PropertyList::Kind::boolean);
    EXPECT_FALSE(value->find("no")->boolean);
    // A date is kept in the real field as seconds since the start of 2001 in UTC, so one day later
    // is 24 * 3600 = 86400.
    EXPECT_EQ(value->find("when")->real, 86400.0);
    EXPECT_EQ(value->find("list")->items.size(), 3u);
    EXPECT_EQ(value->find("missing"), nullptr);
    EXPECT_EQ(value->find("list")->find("anything"), nullptr);  // not a dictionary
}

// Each case must fail as a whole; no partial tree is returned for the part that was readable.
TEST(PropertyList, RefusesWhatIsNotAPropertyList) {
    const std::string cases[] = {
        "",
        "plain text",
        wrapped("<dict><key>a</key></dict>"),                 // a key without a value
        wrapped("<dict><string>a</string></dict>"),           // a value without a key
        wrapped("<array><integer>1</integer>"),               // not closed
        wrapped("<integer>18446744073709551616</integer>"),   // beyond 64 bits
        wrapped("<integer>-9223372036854775809</integer>"),   // beyond the signed range
        wrapped("<integer>12abc</integer>"),
        wrapped("<real>fast</real>"),
        wrapped("<data>!!!</data>"),
        wrapped("<date>yesterday</date>"),
        wrapped("<string>&bogus;</string>"),
        wrapped("<string>&#0;</string>"),
        wrapped("<widget/>"),
        wrapped("<string>a</string><string>b</string>"),     // two roots
        wrapped("<string>a</strong>"),
        "<plist><true/></plist> trailing",
    };
    for (const std::string& text : cases) EXPECT_FALSE(PropertyList::parse(text)) << text;
}

TEST(PropertyList, NestingIsBounded) {
    std::string deep;
    for (int i = 0; i < 100; ++i) deep += "<array>";
    for (int i = 0; i < 100; ++i) deep += "</array>";
    // The limit is inclusive: 100 nested arrays pass with a limit of 100.
    EXPECT_TRUE(PropertyList::parse(deep, 100));
    EXPECT_FALSE(PropertyList::parse(deep, 50));
    // Far beyond any bound: refused without exhausting the stack.
    std::string hostile(200000 * 7, ' ');
    // "<array>" is seven characters long, so copy i lands at offset i * 7 and fills the prepared
    // spaces exactly. None of the arrays is closed.
    for (std::size_t i = 0; i < 200000; ++i) hostile.replace(i * 7, 7, "<array>");
    EXPECT_FALSE(PropertyList::parse(hostile));
}

// The header and the plist element are optional, and white space around the root is accepted.
TEST(PropertyList, BareRootWithoutPlistElement) {
    const auto value = PropertyList::parse("  <array><string>x</string></array>\n");
    ASSERT_TRUE(value);
    EXPECT_TRUE(value->isArray());
}

}  // namespace
}  // namespace vintrel
