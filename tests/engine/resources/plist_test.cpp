/*
 * Checks property-list parsing, the conversions of the resulting values and the functions that
 * read whole files. Most tests walk a table: doc() wraps a body in the XML prologue, parsePlist
 * turns the text into a PlistResult, and the row holds the expected Value or a piece of the
 * expected error. The expected trees come from dict() and array(), which do not go through the
 * parser. The last test works on real files in a temporary asset root and counts the log lines
 * that reading them causes.
 */
#include "engine/resources/plist.h"

#include <gtest/gtest.h>

#include "tests/engine/resources/test_support.h"

namespace px {
namespace {

using testing::LogCapture;
using testing::TempAssets;

std::string doc(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n" +
           body + "\n</plist>\n";
}

Value dict(std::initializer_list<std::pair<const char*, Value>> entries) {
    ValueMap m;
    // The elements of an initializer_list are const, so values cannot be moved out of it; only the
    // finished map is moved.
    for (auto& [k, v] : entries) m.set(k, v);
    return Value(std::move(m));
}

Value array(std::initializer_list<Value> items) {
    return Value(ValueVector(items));
}

// The body goes inside <plist>, and the whole parsed tree is compared with the expected one, so a
// row covers structure as well as single values.
struct GoodCase {
    const char* name;
    std::string body;
    Value expected;
};

TEST(PlistParse, ReadsEveryValueType) {
    // Blanks are treated by type: the integer " 42 " reads as 42, while a string of three spaces
    // keeps them. Text inside <string> stays a string even when it looks like a number, as with
    // "3". The largest integer in the table is the top of the signed 64-bit range.
    const GoodCase cases[] = {
        {"all types",
         "<dict><key>name</key><string>text</string><key>count</key><integer>3</integer>"
         "<key>ratio</key><real>0.5</real><key>on</key><true/><key>off</key><false/>"
         "<key>items</key><array><string>a</string><string>b</string></array></dict>",
         dict({{"name", "text"},
               {"count", 3},
               {"ratio", 0.5},
               {"on", true},
               {"off", false},
               {"items", array({"a", "b"})}})},
        {"nested",
         "<dict><key>a</key><dict><key>b</key><array><dict/><array/></array></dict></dict>",
         dict({{"a", dict({{"b", array({Value(ValueMap()), Value(ValueVector())})}})}})},
        {"array root", "<array><integer>1</integer><real>2.5</real><string>3</string></array>",
         array({1, 2.5, "3"})},
        {"empty strings", "<array><string/><string></string><string>   </string></array>",
         array({"", "", "   "})},
        {"entities and CDATA",
         "<array><string>a &amp; b &lt;c&gt;</string><string><![CDATA[x<y]]></string></array>",
         array({"a & b <c>", "x<y"})},
        {"UTF-8 text", "<dict><key>名字</key><string>气球 balloon</string></dict>",
         dict({{"名字", "气球 balloon"}})},
        {"numbers",
         "<array><integer>-12</integer><integer> 42 </integer>"
         "<integer>9223372036854775807</integer><real>1e3</real><real>-0.25</real>"
         "<real>7</real></array>",
         array({-12, 42, int64_t(9223372036854775807LL), 1000.0, -0.25, 7.0})},
        {"comments ignored", "<dict><!-- note --><key>a</key><!-- x --><integer>1</integer></dict>",
         dict({{"a", 1}})},
        {"duplicate key keeps first place, last value",
         "<dict><key>a</key><integer>1</integer><key>b</key><integer>2</integer>"
         "<key>a</key><integer>3</integer></dict>",
         dict({{"a", 3}, {"b", 2}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlistResult r = parsePlist(doc(c.body), "t.plist");
        // ASSERT leaves the test at the first row that does not parse, since its value would not
        // be worth comparing; the parser's own message is printed with the row's name.
        ASSERT_TRUE(r.ok()) << r.error;
        EXPECT_EQ(r.value, c.expected);
    }
}

// The keys z, a, m, b are in neither rising nor falling order, so a container that sorted them
// would give a, b, m, z and fail.
TEST(PlistParse, KeepsKeysInDocumentOrder) {
    PlistResult r = parsePlist(doc("<dict><key>z</key><true/><key>a</key><true/><key>m</key>"
                                   "<true/><key>b</key><true/></dict>"),
                               "t.plist");
    ASSERT_TRUE(r.ok()) << r.error;
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas
    // into several macro arguments.
    EXPECT_EQ(r.value.asDict().keys(), (std::vector<std::string>{"z", "a", "m", "b"}));
}

// Holds a complete document rather than a body, because some rows need a broken or absent
// prologue; the others call doc() themselves.
struct BadCase {
    const char* name;
    std::string document;
    const char* what;  // part of the error after the file name
};

TEST(PlistParse, MalformedDocumentsNameTheFileAndTheFault) {
    // Builds 300 arrays inside one another, each properly closed, so that depth is the only fault
    // for the parser to find.
    std::string deep;
    for (int i = 0; i < 300; ++i) deep += "<array>";
    for (int i = 0; i < 300; ++i) deep += "</array>";
    const BadCase cases[] = {
        {"not XML", "hello", "line 1:"},
        {"empty document", "", "No document element"},
        {"unclosed element", doc("<dict><key>a</key><string>x</dict>"), "line 4:"},
        {"root is not plist", "<dict><key>a</key><true/></dict>", "expected <plist>"},
        {"empty plist", doc(""), "empty <plist>"},
        {"two root values", doc("<dict/>\n<dict/>"), "more than one value"},
        {"key at the end", doc("<dict><key>a</key></dict>"), "key 'a' without value"},
        {"key after key", doc("<dict><key>a</key><key>b</key><true/></dict>"),
         "key 'a' without value"},
        {"value without key", doc("<dict><string>x</string></dict>"), "without a <key>"},
        {"bad integer", doc("<integer>12abc</integer>"), "bad <integer> '12abc'"},
        {"empty integer", doc("<integer/>"), "bad <integer>"},
        {"integer out of range", doc("<integer>99999999999999999999</integer>"), "out of range"},
        {"bad real", doc("<real>1.2.3</real>"), "bad <real> '1.2.3'"},
        {"real not finite", doc("<real>nan</real>"), "bad <real>"},
        {"date", doc("<date>2017-08-18T07:57:41Z</date>"), "unsupported element <date>"},
        {"data", doc("<data>AAAA</data>"), "unsupported element <data>"},
        {"unknown element", doc("<dict><key>a</key><float>1</float></dict>"),
         "unsupported element <float>"},
        {"stray text in dict", doc("<dict>text<key>a</key><true/></dict>"), "unexpected text"},
        {"element inside string", doc("<string>a<b/></string>"), "unexpected <b>"},
        {"true with content", doc("<true>yes</true>"), "<true> must be empty"},
        {"key outside dict", doc("<array><key>a</key></array>"), "<key> outside a <dict>"},
        {"too deep", doc(deep), "nesting too deep"},
        {"fault on a later line", doc("<dict>\n<key>a</key>\n<integer>x</integer>\n</dict>"),
         "line 6: bad <integer>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlistResult r = parsePlist(c.document, "res/bad.plist");
        ASSERT_FALSE(r.ok());
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test: the file name must open the message, not just occur in it.
        EXPECT_EQ(r.error.rfind("res/bad.plist: ", 0), 0u) << r.error;
        EXPECT_NE(r.error.find(c.what), std::string::npos) << r.error;
        // A failed parse hands back no partial tree, even when the fault comes after values that
        // were read correctly.
        EXPECT_TRUE(r.value.isNull());
    }
}

// One value with the result expected from each accessor. The asBool member counts only for values
// that convert to a boolean; for the others the test does not read it.
struct Conversion {
    const char* name;
    Value value;
    int asInt;
    float asFloat;
    bool asBool;
    std::string asString;
};

TEST(PlistValue, ConvertsBetweenTypesOrFallsBack) {
    // Fallbacks: -1, -1.5, and for booleans the value the case does not expect when it
    // converts (checked by the two calls below).
    const Conversion cases[] = {
        {"integer", 3, 3, 3.0f, true, "3"},
        {"zero", 0, 0, 0.0f, false, "0"},
        {"real truncates toward zero", 2.75, 2, 2.75f, false, "2.75"},
        {"negative real truncates toward zero", -2.75, -2, -2.75f, false, "-2.75"},
        {"numeric string", "42", 42, 42.0f, false, "42"},
        {"numeric string with blanks and fraction", " 7.5 ", 7, 7.5f, false, " 7.5 "},
        {"boolean", true, 1, 1.0f, true, "true"},
        {"boolean string", "false", -1, -1.5f, false, "false"},
        {"text", "abc", -1, -1.5f, false, "abc"},
        {"array", array({1}), -1, -1.5f, false, "?"},
        {"null", Value(), -1, -1.5f, false, "?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.asInt(-1), c.asInt);
        EXPECT_FLOAT_EQ(c.value.asFloat(-1.5f), c.asFloat);
        EXPECT_EQ(c.value.asString("?"), c.asString);
        // The table does not say which rows convert to a boolean, so the value itself is asked and
        // picks the check that fits.
        bool converts = c.value.toBool().has_value();
        if (converts) {
            // The fallback is the opposite of the expected answer, so a conversion that wrongly
            // fell back would show up.
            EXPECT_EQ(c.value.asBool(!c.asBool), c.asBool);
        } else {
            // With no conversion, both fallbacks must come back unchanged; trying just one could
            // not tell a fallback from a fixed answer.
            EXPECT_TRUE(c.value.asBool(true));
            EXPECT_FALSE(c.value.asBool(false));
        }
    }
    // Integers that do not fit an int fall back; the 64-bit accessor still reads them.
    Value big(int64_t(1) << 40);
    // 2 to the 40th is 1099511627776, far above the 2147483647 that a 32-bit int can hold. The
    // result is the fallback, not a truncated number.
    EXPECT_EQ(big.asInt(-1), -1);
    EXPECT_EQ(big.asInt64(-1), int64_t(1) << 40);
    // Exponent notation counts in an integer read too: the text gives 1000, not the 1 that
    // stopping at the "e" would give.
    EXPECT_EQ(Value("1e3").asInt(), 1000);
}

TEST(PlistValue, DictAccessorsUseDefaultsForMissingKeys) {
    PlistResult r = parsePlist(
        doc("<dict><key>pos_x</key><integer>120</integer><key>scale</key><string>0.5</string>"
            "<key>list</key><array><true/></array><key>sub</key><dict><key>k</key>"
            "<string>v</string></dict></dict>"),
        "layout.plist");
    ASSERT_TRUE(r.ok()) << r.error;
    const ValueMap& d = r.value.asDict();
    EXPECT_EQ(d.getInt("pos_x"), 120);
    EXPECT_FLOAT_EQ(d.getFloat("pos_x"), 120.0f);
    // The scale is stored as a string, so this read passes through the text-to-number conversion.
    EXPECT_FLOAT_EQ(d.getFloat("scale"), 0.5f);
    EXPECT_EQ(d.getInt("missing", 7), 7);
    EXPECT_EQ(d.getString("missing", "none"), "none");
    EXPECT_EQ(d.getArray("list").size(), 1u);
    // A key that exists with another type acts like a missing one here: the integer gives an empty
    // array, and below the array gives an empty dict.
    EXPECT_TRUE(d.getArray("pos_x").empty());
    EXPECT_EQ(d.getDict("sub").getString("k"), "v");
    EXPECT_TRUE(d.getDict("list").empty());
    // Looking up a missing key yields a null value instead of throwing.
    EXPECT_TRUE(d.at("missing").isNull());
}

TEST(PlistFiles, EntryPointsReadTheRootOrLogOnce) {
    TempAssets assets;
    assets.write("res/dict.plist", doc("<dict><key>cardVec</key><array><string>a</string>"
                                       "</array></dict>"));
    assets.write("res/array.plist", doc("<array><integer>1</integer><integer>2</integer></array>"));

    // Capture starts before the first read, so the zero count below covers both successful reads.
    LogCapture log;
    ValueMap d = readPlistDict("res/dict.plist");
    EXPECT_EQ(d.getArray("cardVec").size(), 1u);
    ValueVector a = readPlistArray("res/array.plist");
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[1].asInt(), 2);
    EXPECT_EQ(log.count(), 0u) << log.joined();

    // The wrong root type is an error of the file, reported once.
    EXPECT_TRUE(readPlistDict("res/array.plist").empty());
    // The count is asserted, not just expected, because the next lines index the first entry.
    ASSERT_EQ(log.count(), 1u) << log.joined();
    EXPECT_NE(log.lines()[0].find("res/array.plist"), std::string::npos);
    EXPECT_NE(log.lines()[0].find("expected <dict> at root"), std::string::npos);
    // Without this the line from the first wrong root would still be there and the next count
    // would be 2.
    log.clear();
    EXPECT_TRUE(readPlistArray("res/dict.plist").empty());
    ASSERT_EQ(log.count(), 1u) << log.joined();
    EXPECT_NE(log.lines()[0].find("expected <array> at root"), std::string::npos);
}

}  // namespace
}  // namespace px
