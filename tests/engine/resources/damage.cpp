/*
 * Makes repeatable damaged copies of plist XML, JSON, PNG and TrueType input, each with a short
 * text that tells what was done to it. The four public functions at the end hand a damage function
 * to copies(), which calls it count times on the undamaged input with one generator started from
 * the seed. The text formats are first cut into tokens, a PNG into chunks, and a font is read
 * through its table directory, so that a change can hit a chosen structure. Where the drawn kind
 * of damage finds nothing to work on, control drops out of the switch and some bytes are flipped
 * instead. The order of random draws is part of the result: adding, removing or moving a draw or a
 * list entry changes what a given seed yields.
 */
#include "tests/engine/resources/damage.h"

#include <algorithm>
#include <stdexcept>

namespace px::damage {

// A SplitMix64 step: the state moves on by a fixed odd constant and the output is a mix of the new
// state. The arithmetic is unsigned and wraps modulo 2^64, so a seed gives the same sequence on
// every platform.
uint64_t Rng::next() {
    uint64_t z = (s_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

namespace {

constexpr int kDeepNesting = 3000;

// Returns a reference into the list, so the list has to outlive it; the callers pass locals or
// function statics. The list must not be empty, and callers whose list may be empty test that
// first.
template <typename T>
const T& pick(Rng& rng, const std::vector<T>& from) {
    return from[rng.below(from.size())];
}

std::vector<uint8_t> bytesOf(const std::string& s) {
    return {s.begin(), s.end()};
}

// Each round XORs a nonzero value into one byte, so that round is sure to change it. Two rounds
// may hit the same byte, and equal values then cancel out. Since C++17 the right side of ^= is
// evaluated before the left, which fixes the order of the two draws.
void flipBytes(Rng& rng, std::vector<uint8_t>& b) {
    if (b.empty()) return;
    for (size_t n = 1 + rng.below(4); n > 0; --n)
        b[rng.below(b.size())] ^= uint8_t(1 + rng.below(255));
}

// Spellings around the limits of common number types. For example 1e300 fits a double but not a
// float, 3.5e38 is just over the float maximum of about 3.4e38, 1e-400 underflows a double, and
// 4294967297 is 2^32 + 1, which becomes 1 when cut to 32 bits. The empty and blank entries stand
// for a missing number; damageJson swaps them for another one.
const std::vector<std::string>& hostileNumbers() {
    static const std::vector<std::string> v = {"1e999",
                                               "-1e999",
                                               "1e300",
                                               "-1e300",
                                               "3.5e38",
                                               "-3.5e38",
                                               "1e39",
                                               "-1",
                                               "-16385",
                                               "0",
                                               "-0",
                                               "1e-400",
                                               "16385",
                                               "2147483648",
                                               "-2147483649",
                                               "9223372036854775807",
                                               "9223372036854775808",
                                               "-9223372036854775809",
                                               "18446744073709551616",
                                               "99999999999999999999999999",
                                               "nan",
                                               "NaN",
                                               "inf",
                                               "-inf",
                                               "Infinity",
                                               "0x7fffffff",
                                               "",
                                               " ",
                                               "1.5.5",
                                               "4294967297"};
    return v;
}

// 70000 characters are more than a 16-bit length can hold, as that ends at 65535.
std::string longString() {
    return std::string(70000, 'a');
}

// The texts go into the document as they are, with no escaping. Two of them are not valid UTF-8:
// one has bytes that cannot start a character, and "\xe4\xb8" is a three-byte character short of
// its last byte.
const std::vector<std::string>& hostileStrings() {
    static const std::vector<std::string> v = {"",
                                               longString(),
                                               "\xff\xfe\xc0\xaf",
                                               "\xe4\xb8",
                                               "../../../../outside.png",
                                               "/absolute.png",
                                               "a\\b.png",
                                               "dir/",
                                               ".",
                                               "0",
                                               "true"};
    return v;
}

// --- XML -----------------------------------------------------------------------------------

struct XmlTok {
    // The token covers the half-open byte range from begin up to end.
    size_t begin, end;
    enum Kind { Open, Close, Empty, Text, Other } kind;
    // Filled for tags alone; Text and Other tokens leave it empty.
    std::string name;
};

// Cuts the text into tokens that touch each other, so together they cover every byte. For
// "<a>1</a>" the result is Open 0 to 3, Text 3 to 4 and Close 4 to 8. White space between tags
// becomes a Text token of its own.
std::vector<XmlTok> xmlTokens(const std::string& s) {
    std::vector<XmlTok> out;
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] == '<') {
            size_t e = s.find('>', i);
            // A tag with no '>' runs to the end of the text: e is set to the last byte, because
            // the token's end is e + 1.
            if (e == std::string::npos) e = s.size() - 1;
            XmlTok t{i, e + 1, XmlTok::Open, {}};
            if (s[i + 1] == '?' || s[i + 1] == '!') {
                t.kind = XmlTok::Other;
            } else {
                size_t nb = i + 1;
                // The leading slash is tested before the trailing one, and nb then steps over it
                // so that a closing tag carries the same name as its opening tag.
                if (s[nb] == '/') {
                    t.kind = XmlTok::Close;
                    ++nb;
                } else if (s[e - 1] == '/') {
                    t.kind = XmlTok::Empty;
                }
                // Stopping at a blank or slash drops attributes and the slash of an empty tag:
                // "<dict/>" gives "dict". If none of the three characters follows, the name takes
                // the rest of the text.
                size_t ne = s.find_first_of(" />", nb);
                t.name = s.substr(nb, ne - nb);
            }
            out.push_back(t);
            i = e + 1;
        } else {
            size_t e = s.find('<', i);
            if (e == std::string::npos) e = s.size();
            out.push_back({i, e, XmlTok::Text, {}});
            i = e;
        }
    }
    return out;
}

// The token that ends the element opened at token i.
size_t xmlElementEnd(const std::vector<XmlTok>& t, size_t i) {
    if (t[i].kind == XmlTok::Empty) return i;
    int depth = 0;
    for (size_t k = i; k < t.size(); ++k) {
        if (t[k].kind == XmlTok::Open) ++depth;
        if (t[k].kind == XmlTok::Close && --depth == 0) return k;
    }
    return t.size() - 1;
}

bool isValueName(const std::string& n) {
    return n == "dict" || n == "array" || n == "string" || n == "integer" || n == "real" ||
           n == "true" || n == "false";
}

std::string replaceRange(const std::string& s, size_t b, size_t e, const std::string& with) {
    return s.substr(0, b) + with + s.substr(e);
}

// Sorts token indexes by what may be done to them, then draws one of eleven kinds of damage. The
// text must not be empty, since cases 0 and 9 pick from all tokens without a test. Every way out
// sets how.
std::string damageXml(Rng& rng, const std::string& s, std::string& how) {
    std::vector<XmlTok> t = xmlTokens(s);
    std::vector<size_t> numbers, strings, keys, values, elements;
    for (size_t i = 0; i < t.size(); ++i) {
        // Only text directly after an opening tag counts, so "<integer></integer>" offers no
        // number to replace.
        if (t[i].kind == XmlTok::Text && i > 0 && t[i - 1].kind == XmlTok::Open) {
            const std::string& n = t[i - 1].name;
            if (n == "integer" || n == "real") numbers.push_back(i);
            // Key text is listed here too, so case 2 can also change a key's name.
            if (n == "string" || n == "key") strings.push_back(i);
        }
        if (t[i].kind == XmlTok::Open || t[i].kind == XmlTok::Empty) {
            if (t[i].name == "key") keys.push_back(i);
            if (isValueName(t[i].name)) values.push_back(i);
            // The plist root is left out, so doubling, swapping or removing works on something
            // inside it.
            if (t[i].name != "plist") elements.push_back(i);
        }
    }
    // The byte range of a whole element, from its opening tag to the end of its closing tag.
    auto span = [&](size_t i) { return std::make_pair(t[i].begin, t[xmlElementEnd(t, i)].end); };
    switch (rng.below(11)) {
        case 0: {  // cut at a token boundary or inside a token
            const XmlTok& k = pick(rng, t);
            // Half of the cuts fall on a token's start. Tokens are never empty, so the other half
            // always has at least one byte to choose from.
            size_t at = rng.below(2) ? k.begin : k.begin + rng.below(k.end - k.begin);
            how = "cut at byte " + std::to_string(at);
            return s.substr(0, at);
        }
        case 1: {
            if (numbers.empty()) break;
            const XmlTok& k = t[pick(rng, numbers)];
            const std::string& n = pick(rng, hostileNumbers());
            how = "number '" + n + "'";
            return replaceRange(s, k.begin, k.end, n);
        }
        case 2: {
            if (strings.empty()) break;
            const XmlTok& k = t[pick(rng, strings)];
            const std::string& n = pick(rng, hostileStrings());
            how = "string of " + std::to_string(n.size()) + " bytes";
            return replaceRange(s, k.begin, k.end, n);
        }
        case 3: {  // a value of another type
            if (values.empty()) break;
            static const std::vector<std::string> other = {"<string>x</string>",
                                                           "<string></string>",
                                                           "<integer>7</integer>",
                                                           "<real>0.5</real>",
                                                           "<dict/>",
                                                           "<array/>",
                                                           "<true/>",
                                                           "<date>2020</date>",
                                                           "<data>AA==</data>",
                                                           "<key>k</key>",
                                                           "<integer/>",
                                                           "<real>nan</real>"};
            auto [b, e] = span(pick(rng, values));
            const std::string& w = pick(rng, other);
            how = "value replaced by " + w;
            return replaceRange(s, b, e, w);
        }
        case 4: {  // keys of the wrong kind
            if (keys.empty()) break;
            static const std::vector<std::string> other = {
                "<string>k</string>", "<key><dict/></key>", "<integer>1</integer>", "", "<key/>",
                "<key>texture</key>"};
            auto [b, e] = span(pick(rng, keys));
            const std::string& w = pick(rng, other);
            how = "key replaced by '" + w + "'";
            return replaceRange(s, b, e, w);
        }
        case 5: {  // an element twice
            if (elements.empty()) break;
            auto [b, e] = span(pick(rng, elements));
            how = "element at byte " + std::to_string(b) + " doubled";
            // The second copy follows the first directly. If the element is a key, only the key is
            // doubled and its value is not, which upsets the pairing of keys and values after it.
            return s.substr(0, e) + s.substr(b, e - b) + s.substr(e);
        }
        case 6: {  // an element and the one after it swapped
            if (elements.empty()) break;
            size_t i = pick(rng, elements);
            // White space between the elements is skipped. If a closing tag comes next, the
            // element was the last one in its parent and there is nothing to swap it with.
            size_t j = xmlElementEnd(t, i) + 1;
            while (j < t.size() && t[j].kind == XmlTok::Text) ++j;
            if (j >= t.size() || (t[j].kind != XmlTok::Open && t[j].kind != XmlTok::Empty)) break;
            auto [b1, e1] = span(i);
            auto [b2, e2] = span(j);
            how = "elements at bytes " + std::to_string(b1) + " and " + std::to_string(b2) +
                  " swapped";
            // The bytes between the two elements stay between them, so the length of the text does
            // not change.
            return s.substr(0, b1) + s.substr(b2, e2 - b2) + s.substr(e1, b2 - e1) +
                   s.substr(b1, e1 - b1) + s.substr(e2);
        }
        case 7: {
            if (elements.empty()) break;
            auto [b, e] = span(pick(rng, elements));
            how = "element at byte " + std::to_string(b) + " removed";
            return replaceRange(s, b, e, "");
        }
        case 8: {  // very deep nesting
            if (values.empty()) break;
            auto [b, e] = span(pick(rng, values));
            std::string open, close;
            // The tags are balanced, so a well-formed document stays well formed and only its
            // depth is unusual. They add 3000 * (7 + 8) = 45000 bytes.
            for (int d = 0; d < kDeepNesting; ++d) open += "<array>", close += "</array>";
            how = "value nested " + std::to_string(kDeepNesting) + " deep";
            return s.substr(0, b) + open + s.substr(b, e - b) + close + s.substr(e);
        }
        case 9: {  // a second root or stray text
            static const std::vector<std::string> extra = {"<dict/>", "stray", "&bogus;",
                                                           "<![CDATA[x]]>", "\xff"};
            const XmlTok& k = pick(rng, t);
            const std::string& w = pick(rng, extra);
            how = "'" + w + "' inserted at byte " + std::to_string(k.begin);
            // When the first token is picked, the insertion lands ahead of everything, including
            // an XML declaration.
            return s.substr(0, k.begin) + w + s.substr(k.begin);
        }
        default:
            break;
    }
    // Reached by the last draw and by each case above that broke off for want of a fitting token.
    std::vector<uint8_t> b = bytesOf(s);
    flipBytes(rng, b);
    how = "bytes flipped";
    return std::string(b.begin(), b.end());
}

// --- JSON ----------------------------------------------------------------------------------

struct JsonTok {
    size_t begin, end;
    char kind;    // '{', '}', '[', ']', ',', ':', 's' string, 'n' number, 'l' literal
    char parent;  // '[' or '{' of the enclosing container, 0 at the top
    bool isKey;
};

// Unlike the XML tokens these leave gaps, as white space is skipped. The stack holds the open
// brackets, and its top is the parent given to each new token.
std::vector<JsonTok> jsonTokens(const std::string& s) {
    std::vector<JsonTok> out;
    std::vector<char> stack;
    size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        char parent = stack.empty() ? 0 : stack.back();
        if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '{' || c == '[') {
            out.push_back({i, i + 1, c, parent, false});
            stack.push_back(c);
            ++i;
        } else if (c == '}' || c == ']') {
            // Popping comes first, so a closing bracket gets the same parent as the bracket that
            // opened it.
            if (!stack.empty()) stack.pop_back();
            out.push_back({i, i + 1, c, stack.empty() ? char(0) : stack.back(), false});
            ++i;
        } else if (c == ',' || c == ':') {
            out.push_back({i, i + 1, c, parent, false});
            ++i;
        } else if (c == '"') {
            size_t e = i + 1;
            while (e < s.size() && s[e] != '"') e += s[e] == '\\' ? 2 : 1;
            e = std::min(e + 1, s.size());
            bool key =
                parent == '{' && (out.empty() || out.back().kind == '{' || out.back().kind == ',');
            out.push_back({i, e, 's', parent, key});
            i = e;
        } else {
            size_t e = i;
            // Each character in this stop list is handled by a branch above, so the token has at
            // least one byte. A stop character without such a branch would leave i in place and
            // loop forever.
            while (e < s.size() && std::string_view(",:]} \n\t\r").find(s[e]) == std::string::npos)
                ++e;
            out.push_back({i, e, (c == '-' || (c >= '0' && c <= '9')) ? 'n' : 'l', parent, false});
            i = e;
        }
    }
    return out;
}

// The last token of the value starting at token i.
size_t jsonValueEnd(const std::vector<JsonTok>& t, size_t i) {
    if (t[i].kind != '{' && t[i].kind != '[') return i;
    int depth = 0;
    for (size_t k = i; k < t.size(); ++k) {
        if (t[k].kind == '{' || t[k].kind == '[') ++depth;
        if ((t[k].kind == '}' || t[k].kind == ']') && --depth == 0) return k;
    }
    return t.size() - 1;
}

// Built like damageXml, with the same need for at least one token. Here values holds the first
// token of each value, and items the subset that sits directly in an array.
std::string damageJson(Rng& rng, const std::string& s, std::string& how) {
    std::vector<JsonTok> t = jsonTokens(s);
    std::vector<size_t> numbers, strings, values, items, keys;
    for (size_t i = 0; i < t.size(); ++i) {
        bool value = (t[i].kind == 's' && !t[i].isKey) || t[i].kind == 'n' || t[i].kind == 'l' ||
                     t[i].kind == '{' || t[i].kind == '[';
        if (t[i].kind == 'n') numbers.push_back(i);
        // Keys are included, so case 2 may replace a key as well as a string value.
        if (t[i].kind == 's') strings.push_back(i);
        if (t[i].isKey) keys.push_back(i);
        if (value) values.push_back(i);
        if (value && t[i].parent == '[') items.push_back(i);
    }
    auto span = [&](size_t i) { return std::make_pair(t[i].begin, t[jsonValueEnd(t, i)].end); };
    switch (rng.below(11)) {
        case 0: {
            const JsonTok& k = pick(rng, t);
            size_t at = rng.below(2) ? k.begin : k.begin + rng.below(k.end - k.begin);
            how = "cut at byte " + std::to_string(at);
            return s.substr(0, at);
        }
        case 1: {
            if (numbers.empty()) break;
            const JsonTok& k = t[pick(rng, numbers)];
            // A copy, not a reference, because it may be changed on the next line. A blank would
            // leave no number at all, so it becomes 1e309, which is over the double maximum of
            // about 1.8e308.
            std::string n = pick(rng, hostileNumbers());
            if (n.empty() || n == " ") n = "1e309";
            how = "number '" + n + "'";
            return replaceRange(s, k.begin, k.end, n);
        }
        case 2: {
            if (strings.empty()) break;
            const JsonTok& k = t[pick(rng, strings)];
            const std::string& n = pick(rng, hostileStrings());
            how = "string of " + std::to_string(n.size()) + " bytes";
            // The token includes its quotes, so they are put back. The text between them is not
            // escaped: in a\b.png a JSON parser sees the escape \b, a backspace.
            return replaceRange(s, k.begin, k.end, "\"" + n + "\"");
        }
        case 3: {
            if (values.empty()) break;
            static const std::vector<std::string> other = {"{}",         "[]",   "null", "true",
                                                           "\"5\"",      "5",    "-5",   "[1, 2]",
                                                           "{\"a\": 1}", "\"\"", "0.5"};
            auto [b, e] = span(pick(rng, values));
            const std::string& w = pick(rng, other);
            how = "value replaced by " + w;
            return replaceRange(s, b, e, w);
        }
        case 4: {  // a member removed, or given twice
            if (keys.empty()) break;
            size_t k = pick(rng, keys);
            // A member is the key at k, the colon at k + 1 and the value from k + 2; a key too
            // near the end has no value to take.
            if (k + 2 >= t.size()) break;
            size_t b = t[k].begin, e = t[jsonValueEnd(t, k + 2)].end;
            if (rng.below(2)) {
                how = "member at byte " + std::to_string(b) + " given twice";
                // {"a": 1} becomes {"a": 1, "a": 1}.
                return s.substr(0, b) + s.substr(b, e - b) + ", " + s.substr(b);
            }
            // Take a following comma with it, or else a preceding one.
            size_t last = jsonValueEnd(t, k + 2);
            // Taking one comma keeps the rest valid. From {"a": 1, "b": 2}, removing a leaves {
            // "b": 2} and removing b leaves {"a": 1}.
            if (last + 1 < t.size() && t[last + 1].kind == ',')
                e = t[last + 1].end;
            else if (k > 0 && t[k - 1].kind == ',')
                b = t[k - 1].begin;
            how = "member at byte " + std::to_string(b) + " removed";
            return replaceRange(s, b, e, "");
        }
        case 5: {
            if (items.empty()) break;
            auto [b, e] = span(pick(rng, items));
            how = "array item at byte " + std::to_string(b) + " doubled";
            // The added comma keeps the array valid: doubling the first item of [1, 2] gives [1,
            // 1, 2].
            return s.substr(0, e) + ", " + s.substr(b, e - b) + s.substr(e);
        }
        case 6: {
            if (items.empty()) break;
            size_t i = pick(rng, items);
            size_t comma = jsonValueEnd(t, i) + 1;
            // The last item of an array has no comma after it, hence no neighbour to swap with,
            // and falls back to flipped bytes.
            if (comma + 1 >= t.size() || t[comma].kind != ',') break;
            auto [b1, e1] = span(i);
            auto [b2, e2] = span(comma + 1);
            how = "array items at bytes " + std::to_string(b1) + " and " + std::to_string(b2) +
                  " swapped";
            return s.substr(0, b1) + s.substr(b2, e2 - b2) + s.substr(e1, b2 - e1) +
                   s.substr(b1, e1 - b1) + s.substr(e2);
        }
        case 7: {
            if (items.empty()) break;
            size_t i = pick(rng, items);
            auto [b, e] = span(i);
            size_t last = jsonValueEnd(t, i);
            // Only a following comma goes with the item, unlike in case 4. Removing the 2 from [1,
            // 2] leaves [1, ].
            if (last + 1 < t.size() && t[last + 1].kind == ',') e = t[last + 1].end;
            how = "array item at byte " + std::to_string(b) + " removed";
            return replaceRange(s, b, e, "");
        }
        case 8: {
            if (values.empty()) break;
            auto [b, e] = span(pick(rng, values));
            how = "value nested " + std::to_string(kDeepNesting) + " deep";
            return s.substr(0, b) + std::string(kDeepNesting, '[') + s.substr(b, e - b) +
                   std::string(kDeepNesting, ']') + s.substr(e);
        }
        case 9: {  // a key renamed
            if (keys.empty()) break;
            const JsonTok& k = t[pick(rng, keys)];
            static const std::vector<std::string> names = {"\"\"", "\"x\"", "\"name\"", "\"\xff\""};
            const std::string& w = pick(rng, names);
            how = "key renamed " + w;
            // The names bring their own quotes, since the whole key token is replaced; the colon
            // and value stay.
            return replaceRange(s, k.begin, k.end, w);
        }
        default:
            break;
    }
    std::vector<uint8_t> b = bytesOf(s);
    flipBytes(rng, b);
    how = "bytes flipped";
    return std::string(b.begin(), b.end());
}

// --- PNG -----------------------------------------------------------------------------------

uint32_t crc32(const uint8_t* p, size_t n) {
    uint32_t c = 0xffffffffu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// Big-endian, as both PNG and TrueType store their numbers. There is no bounds test, so the caller
// must know that four bytes exist at this offset.
uint32_t get32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 |
           uint32_t(b[at + 3]);
}

void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}

struct Chunk {
    size_t at;  // offset of its length field
    uint32_t length;
    // The 12 extra bytes are the length field, the type and the CRC, four each.
    size_t end() const { return at + 12 + length; }
};

// Starts behind the 8-byte signature, whose content is not compared, and stops at the first chunk
// that does not fit. Each chunk returned therefore lies wholly inside b, which the edits in
// damagePng rely on.
std::vector<Chunk> chunksOf(const std::vector<uint8_t>& b) {
    std::vector<Chunk> out;
    size_t at = 8;
    while (at + 12 <= b.size()) {
        Chunk c{at, get32(b, at)};
        if (c.end() > b.size()) break;
        out.push_back(c);
        at = c.end();
    }
    return out;
}

// The CRC covers the type and the data but not the length field, and is stored right after the
// data. Call it after the last edit to the chunk.
void fixCrc(std::vector<uint8_t>& b, const Chunk& c) {
    put32(b, c.at + 8 + c.length, crc32(b.data() + c.at + 4, 4 + c.length));
}

// b is the caller's own copy and is edited in place, while chunks keeps the offsets from before
// the damage. The first chunk has to be the 13-byte header, because cases 1 and 2 write at fixed
// places in it.
std::vector<uint8_t> damagePng(Rng& rng, std::vector<uint8_t> b, std::string& how) {
    std::vector<Chunk> chunks = chunksOf(b);
    if (chunks.empty()) throw std::runtime_error("pngCopies: not a PNG");
    const Chunk& ihdr = chunks[0];
    switch (rng.below(9)) {
        case 0: {  // cut at a chunk's start, after its length, type or data, or inside it
            const Chunk& c = pick(rng, chunks);
            size_t cuts[] = {c.at,        c.at + 4,   c.at + 8, c.at + 8 + c.length / 2,
                             c.end() - 4, c.end() - 1};
            size_t at = cuts[rng.below(6)];
            how = "cut at byte " + std::to_string(at);
            b.resize(at);
            return b;
        }
        case 1: {  // a header claiming another size
            // The largest size a game accepts comes up most often: it is the one that passes
            // every check of the header.
            static const std::vector<uint32_t> sides = {
                0, 1, 16384, 16384, 16384, 16384, 16385, 65535, 0x7fffffff, 0x80000000, 0xffffffff};
            uint32_t w = pick(rng, sides), h = pick(rng, sides);
            // One time in four the true width is kept, so that only the height can be wrong.
            if (rng.below(4) == 0) w = get32(b, ihdr.at + 8);
            how = "header claims " + std::to_string(w) + " x " + std::to_string(h);
            put32(b, ihdr.at + 8, w);
            put32(b, ihdr.at + 12, h);
            // With a matching CRC the false size gets past a checksum test and reaches the code
            // that uses it.
            fixCrc(b, ihdr);
            return b;
        }
        case 2: {  // bad depth, colour type, compression, filter or interlace
            // Offsets count from the chunk's start, where data begins at 8: 16 is the bit depth,
            // 17 the colour type, 18 compression, 19 filter and 20 interlace. Some values, such as
            // {20, 1}, are legal by themselves but can disagree with the image data.
            static const std::vector<std::pair<int, int>> fields = {
                {16, 0}, {16, 3}, {16, 16}, {16, 255}, {17, 1}, {17, 3},
                {17, 5}, {17, 7}, {18, 1},  {19, 1},   {20, 1}, {20, 2}};
            auto [off, v] = pick(rng, fields);
            how = "header byte " + std::to_string(off - 8) + " = " + std::to_string(v);
            b[ihdr.at + size_t(off)] = uint8_t(v);
            fixCrc(b, ihdr);
            return b;
        }
        case 3: {  // a chunk length that lies
            const Chunk& c = pick(rng, chunks);
            static const std::vector<uint32_t> lengths = {0, 1, 0x7fffffff, 0x80000000, 0xffffffff};
            // One time in three the length is off by at most one: 13 gives 12, 13 or 14. For a
            // length of 0 the subtraction can wrap to 0xffffffff.
            uint32_t v = rng.below(3) ? pick(rng, lengths) : c.length + uint32_t(rng.below(3)) - 1;
            how = "chunk at " + std::to_string(c.at) + " length " + std::to_string(v);
            put32(b, c.at, v);
            return b;
        }
        case 4: {
            const Chunk& c = pick(rng, chunks);
            how = "chunk at " + std::to_string(c.at) + " removed";
            b.erase(b.begin() + long(c.at), b.begin() + long(c.end()));
            return b;
        }
        case 5: {
            const Chunk& c = pick(rng, chunks);
            how = "chunk at " + std::to_string(c.at) + " doubled";
            // The chunk is copied out first because a vector may not insert a range of its own
            // elements.
            std::vector<uint8_t> copy(b.begin() + long(c.at), b.begin() + long(c.end()));
            b.insert(b.begin() + long(c.end()), copy.begin(), copy.end());
            return b;
        }
        case 6: {
            if (chunks.size() < 2) break;
            size_t i = rng.below(chunks.size() - 1);
            const Chunk &c = chunks[i], &d = chunks[i + 1];
            how = "chunks " + std::to_string(i) + " and " + std::to_string(i + 1) + " swapped";
            // Rebuilt in the order head, second chunk, first chunk, tail. The chunks are
            // neighbours, so no bytes lie between them.
            std::vector<uint8_t> out(b.begin(), b.begin() + long(c.at));
            out.insert(out.end(), b.begin() + long(d.at), b.begin() + long(d.end()));
            out.insert(out.end(), b.begin() + long(c.at), b.begin() + long(c.end()));
            out.insert(out.end(), b.begin() + long(d.end()), b.end());
            return out;
        }
        case 7: {  // damaged data behind a right CRC, so that the decoder meets it
            const Chunk& c = pick(rng, chunks);
            // A chunk without data, such as IEND, has no byte to change.
            if (c.length == 0) break;
            for (size_t n = 1 + rng.below(6); n > 0; --n)
                b[c.at + 8 + rng.below(c.length)] ^= uint8_t(1 + rng.below(255));
            fixCrc(b, c);
            how = "data of chunk at " + std::to_string(c.at) + " changed";
            return b;
        }
        default:
            break;
    }
    flipBytes(rng, b);
    how = "bytes flipped";
    return b;
}

// --- TrueType ------------------------------------------------------------------------------

uint16_t get16(const std::vector<uint8_t>& b, size_t at) {
    return uint16_t(b[at] << 8 | b[at + 1]);
}

// A font starts with a 12-byte header, with the table count at byte 4, followed by one 16-byte
// record per table: tag, checksum, offset and length. One record is drawn up front and most cases
// work on it. The checksums in the records are not recomputed.
std::vector<uint8_t> damageFont(Rng& rng, std::vector<uint8_t> b, std::string& how) {
    size_t tables = get16(b, 4);
    // Makes sure that the whole directory is present, so the reads of a record below stay inside
    // b.
    if (b.size() < 12 + tables * 16) throw std::runtime_error("fontCopies: not a font");
    size_t rec = 12 + 16 * rng.below(tables);
    uint32_t offset = get32(b, rec + 8), length = get32(b, rec + 12);
    std::string tag(b.begin() + long(rec), b.begin() + long(rec) + 4);
    switch (rng.below(7)) {
        case 0: {
            static const std::vector<uint16_t> counts = {0, 1, 0xffff};
            uint16_t n = pick(rng, counts);
            how = "table count " + std::to_string(n);
            b[4] = uint8_t(n >> 8);
            b[5] = uint8_t(n);
            return b;
        }
        case 1: {
            static const std::vector<uint32_t> offsets = {0, 0xffffffff, 0x7ffffff0, 1};
            // Half of the time the table is made to start two bytes before the end of the file, an
            // offset that exists but leaves almost nothing to read.
            uint32_t v = rng.below(2) ? pick(rng, offsets) : uint32_t(b.size() - 2);
            how = "table '" + tag + "' at offset " + std::to_string(v);
            put32(b, rec + 8, v);
            return b;
        }
        case 2: {
            static const std::vector<uint32_t> lengths = {0, 2, 0xffffffff, 0x7fffffff};
            // Sixteen times the true length, so 100 becomes 1600; the product wraps at 32 bits.
            uint32_t v = rng.below(2) ? pick(rng, lengths) : length * 16;
            how = "table '" + tag + "' of length " + std::to_string(v);
            put32(b, rec + 12, v);
            return b;
        }
        case 3: {
            // A third of the cuts fall inside the directory record, the others within the table or
            // at its end. The minimum keeps resize from growing the file when the record points
            // past its end.
            size_t at = rng.below(3) == 0
                            ? rec + rng.below(16)
                            : std::min<size_t>(offset + rng.below(length + 1), b.size());
            how = "cut at byte " + std::to_string(at);
            b.resize(at);
            return b;
        }
        case 4: {  // damage inside one table
            if (length == 0 || offset + length > b.size()) break;
            for (size_t n = 1 + rng.below(20); n > 0; --n)
                b[offset + rng.below(length)] = uint8_t(rng.next());
            how = "table '" + tag + "' changed";
            return b;
        }
        case 5: {  // one table's record over another's
            size_t other = 12 + 16 * rng.below(tables);
            how =
                "table record " + std::to_string((other - 12) / 16) + " copied over '" + tag + "'";
            // The tag is copied too, so the overwritten table is no longer listed under its own
            // name; how uses the tag read before this. The same record may be drawn twice, which
            // leaves the file as it was.
            std::copy(b.begin() + long(other), b.begin() + long(other) + 16, b.begin() + long(rec));
            return b;
        }
        default:
            break;
    }
    flipBytes(rng, b);
    how = "bytes flipped";
    return b;
}

// All copies share one generator, so copy i depends on the draws made for those before it. To get
// it again, run the same seed from the start; a larger count leaves the earlier copies the same.
// count must not be negative, as it is converted to size_t for reserve.
template <typename Fn>
std::vector<Copy> copies(int count, uint64_t seed, Fn one) {
    Rng rng(seed);
    std::vector<Copy> out;
    out.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        Copy c;
        c.bytes = one(rng, c.how);
        // The number goes in front only now, because the damage function assigns how and would
        // overwrite it.
        c.how = "copy " + std::to_string(i) + ": " + c.how;
        out.push_back(std::move(c));
    }
    return out;
}

}  // namespace

// The lambda holds references to the caller's text, which is enough because copies() finishes with
// it before returning. Each copy starts from the intact text, so damage does not add up.
std::vector<Copy> plistCopies(const std::string& xml, int count, uint64_t seed) {
    return copies(count, seed,
                  [&](Rng& r, std::string& how) { return bytesOf(damageXml(r, xml, how)); });
}

std::vector<Copy> jsonCopies(const std::string& json, int count, uint64_t seed) {
    return copies(count, seed,
                  [&](Rng& r, std::string& how) { return bytesOf(damageJson(r, json, how)); });
}

// damagePng takes its bytes by value, so every call works on a fresh copy of png. Input without a
// single complete chunk makes it throw std::runtime_error, which passes through to the caller.
std::vector<Copy> pngCopies(const std::vector<uint8_t>& png, int count, uint64_t seed) {
    return copies(count, seed, [&](Rng& r, std::string& how) { return damagePng(r, png, how); });
}

std::vector<Copy> fontCopies(const std::vector<uint8_t>& ttf, int count, uint64_t seed) {
    return copies(count, seed, [&](Rng& r, std::string& how) { return damageFont(r, ttf, how); });
}

}  // namespace px::damage
