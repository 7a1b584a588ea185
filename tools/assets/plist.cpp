/*
 * Converts between property list text and a tree of Value nodes. On the way in, read loads a file
 * and hands it to parse, which lets pugixml build a document and convert turn its elements into
 * Values recursively; the Values hold their own text, so the document can go afterwards. On the
 * way out, write puts the header and closing tag around what writeValue emits from such a tree.
 * Parsing failures come back as an empty optional with a message in `error`, to which each
 * enclosing dictionary or array adds its position.
 */
#include "tools/assets/plist.h"

#include <pugixml.hpp>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace assets::plist {

Value Value::string(std::string s) {
    Value v(Kind::String);
    v.string_ = std::move(s);
    return v;
}
Value Value::integer(std::int64_t i) {
    Value v(Kind::Integer);
    v.integer_ = i;
    return v;
}
Value Value::real(double d) {
    Value v(Kind::Real);
    v.real_ = d;
    return v;
}
Value Value::boolean(bool b) {
    Value v(Kind::Bool);
    v.bool_ = b;
    return v;
}

// Searches linearly and replaces an existing key in place, so entries keep the order in which
// their keys were first set. The kind is not checked: call it on dictionaries, as find() sees no
// entries in any other kind.
Value& Value::set(const std::string& key, Value v) {
    for (auto& [k, old] : dict_) {
        if (k == key) {
            old = std::move(v);
            return *this;
        }
    }
    dict_.emplace_back(key, std::move(v));
    return *this;
}

Value& Value::push(Value v) {
    array_.push_back(std::move(v));
    return *this;
}

const Value* Value::find(const std::string& key) const {
    if (kind_ != Kind::Dict) return nullptr;
    for (const auto& [k, v] : dict_)
        if (k == key) return &v;
    return nullptr;
}

namespace {

// Truncated toward zero; nothing when it does not fit (converting it would be undefined).
std::optional<std::int64_t> wholePart(double d) {
    if (!std::isfinite(d)) return std::nullopt;
    const double t = std::trunc(d);
    // 2^63 is the first double above the range, while -2^63 itself still fits, hence >= on one
    // side and < on the other. The largest int64 would not do as a bound, since it rounds up to
    // 2^63 as a double.
    if (t >= 9223372036854775808.0 || t < -9223372036854775808.0) return std::nullopt;
    return static_cast<std::int64_t>(t);
}

}  // namespace

std::optional<std::int64_t> Value::asInteger() const {
    switch (kind_) {
        case Kind::Integer:
            return integer_;
        case Kind::Real:
            return wholePart(real_);
        case Kind::String: {
            if (auto d = asReal()) return wholePart(*d);
            return std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

std::optional<double> Value::asReal() const {
    switch (kind_) {
        case Kind::Integer:
            return static_cast<double>(integer_);
        case Kind::Real:
            return real_;
        case Kind::String: {
            const char* b = string_.c_str();
            while (*b == ' ' || *b == '\t') ++b;
            // Blank text has to stop here: strtod would convert nothing, leave `end` on the
            // terminator and return 0, which would pass the checks below.
            if (!*b) return std::nullopt;
            char* end = nullptr;
            errno = 0;
            double d = std::strtod(b, &end);
            while (end && (*end == ' ' || *end == '\t')) ++end;
            // strtod sets errno on range errors but does not clear it, hence the reset before the
            // call. The test of *end refuses leftovers, as in "12px", and isfinite refuses "inf"
            // and "nan", which strtod accepts.
            if (errno != 0 || !end || *end != '\0' || !std::isfinite(d)) return std::nullopt;
            return d;
        }
        default:
            return std::nullopt;
    }
}

const char* Value::kindName(Kind k) {
    switch (k) {
        case Kind::Dict:
            return "dictionary";
        case Kind::Array:
            return "array";
        case Kind::String:
            return "string";
        case Kind::Integer:
            return "integer";
        case Kind::Real:
            return "real";
        case Kind::Bool:
            return "boolean";
    }
    return "?";
}

namespace {

// Works through the input one character at a time, so the ampersand of an entity it has just added
// is not escaped again. Quotes stay as they are, since the text goes between tags and not into
// attributes.
void escape(std::string& out, const std::string& s) {
    for (char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += c;
        }
    }
}

std::string formatReal(double d) {
    // Shortest text that reads back to the same double; stable across runs.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, d);
    std::string s(buf, res.ptr);
    // A whole number such as 3 comes out of to_chars as "3" and becomes "3.0"; "1e+30" already
    // shows an exponent and is left alone.
    if (s.find_first_of(".eE") == std::string::npos) s += ".0";
    return s;
}

void writeValue(std::string& out, const Value& v, int depth) {
    std::string pad(static_cast<size_t>(depth) * 2, ' ');
    switch (v.kind()) {
        case Value::Kind::Dict:
            if (v.entries().empty()) {
                out += pad + "<dict/>\n";
                break;
            }
            out += pad + "<dict>\n";
            for (const auto& [k, child] : v.entries()) {
                out += pad + "  <key>";
                escape(out, k);
                out += "</key>\n";
                writeValue(out, child, depth + 1);
            }
            out += pad + "</dict>\n";
            break;
        case Value::Kind::Array:
            if (v.items().empty()) {
                out += pad + "<array/>\n";
                break;
            }
            out += pad + "<array>\n";
            for (const auto& child : v.items()) writeValue(out, child, depth + 1);
            out += pad + "</array>\n";
            break;
        case Value::Kind::String:
            out += pad + "<string>";
            escape(out, v.str());
            out += "</string>\n";
            break;
        case Value::Kind::Integer:
            out += pad + "<integer>" + std::to_string(*v.asInteger()) + "</integer>\n";
            break;
        case Value::Kind::Real:
            out += pad + "<real>" + formatReal(*v.asReal()) + "</real>\n";
            break;
        case Value::Kind::Bool:
            out += pad + (v.boolValue() ? "<true/>\n" : "<false/>\n");
            break;
    }
}

// Line number of a byte offset, for messages.
int lineOf(const std::string& text, std::ptrdiff_t offset) {
    int line = 1;
    for (std::ptrdiff_t i = 0; i < offset && i < static_cast<std::ptrdiff_t>(text.size()); ++i)
        if (text[static_cast<size_t>(i)] == '\n') ++line;
    return line;
}

// Deeper nesting than this is refused rather than recursed into (the stack would run out).
constexpr int kMaxDepth = 200;

// The root value has depth 0, so a value at depth 200 is still taken and one at 201 is refused. On
// failure `out` may be partly filled; parse then discards it.
bool convert(const pugi::xml_node& node, Value& out, std::string& error, int depth = 0) {
    if (depth > kMaxDepth) {
        error = "values are nested more than " + std::to_string(kMaxDepth) + " deep";
        return false;
    }
    std::string name = node.name();
    if (name == "dict") {
        out = Value::dict();
        std::string pendingKey;
        // A flag and not a test for an empty pendingKey, because an empty key is accepted. A key
        // sets it and the value after it clears it, so two keys in a row, a value without a key
        // and a key at the end are all caught.
        bool haveKey = false;
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element) continue;
            if (std::string(c.name()) == "key") {
                if (haveKey) {
                    error = "key \"" + pendingKey + "\" has no value";
                    return false;
                }
                pendingKey = c.text().get();
                haveKey = true;
                continue;
            }
            if (!haveKey) {
                error = std::string("a <") + c.name() + "> inside a <dict> has no <key> before it";
                return false;
            }
            Value child;
            if (!convert(c, child, error, depth + 1)) {
                // Prefixes are added as the recursion unwinds, so the outermost comes first, as
                // in: in key "frames": in array entry 2: and then the cause.
                error = "in key \"" + pendingKey + "\": " + error;
                return false;
            }
            // When a key occurs twice, the later value wins, as set() replaces the earlier one.
            out.set(pendingKey, std::move(child));
            haveKey = false;
        }
        if (haveKey) {
            error = "key \"" + pendingKey + "\" has no value";
            return false;
        }
        return true;
    }
    if (name == "array") {
        out = Value::array();
        int index = 0;
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element) continue;
            Value child;
            if (!convert(c, child, error, depth + 1)) {
                error = "in array entry " + std::to_string(index) + ": " + error;
                return false;
            }
            out.push(std::move(child));
            ++index;
        }
        return true;
    }
    if (name == "string") {
        out = Value::string(node.text().get());
        return true;
    }
    if (name == "integer") {
        std::string t = node.text().get();
        const char* b = t.c_str();
        char* end = nullptr;
        errno = 0;
        long long i = std::strtoll(b, &end, 10);
        // Empty text needs its own test, as strtoll stops at once on the terminator and returns 0.
        // "12.5" and "12 " are refused by *end, and a number too large for 64 bits by errno.
        if (t.empty() || errno != 0 || *end != '\0') {
            error = "<integer> holds \"" + t + "\", which is not a whole number";
            return false;
        }
        out = Value::integer(i);
        return true;
    }
    if (name == "real") {
        std::string t = node.text().get();
        // Borrows the string rules of asReal, so "5" and blanks around the number are accepted;
        // the result is still stored as a Real.
        Value s = Value::string(t);
        auto d = s.asReal();
        if (!d) {
            error = "<real> holds \"" + t + "\", which is not a number";
            return false;
        }
        out = Value::real(*d);
        return true;
    }
    if (name == "true" || name == "false") {
        out = Value::boolean(name == "true");
        return true;
    }
    // Other standard property list elements, such as date and data, end up here too.
    error = "unknown element <" + name + ">";
    return false;
}

}  // namespace

// The output depends on the tree alone: the same entries in the same order give the same bytes,
// which lets Pack::bytes leave an unchanged file untouched.
std::string write(const Value& root) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n";
    writeValue(out, root, 0);
    out += "</plist>\n";
    return out;
}

std::optional<Value> parse(const std::string& text, std::string& error) {
    pugi::xml_document doc;
    pugi::xml_parse_result r = doc.load_buffer(text.data(), text.size());
    if (!r) {
        error = std::string("not valid XML: ") + r.description() + " at line " +
                std::to_string(lineOf(text, r.offset));
        return std::nullopt;
    }
    pugi::xml_node plistNode = doc.child("plist");
    if (!plistNode) {
        error = "not a property list: there is no <plist> element";
        return std::nullopt;
    }
    // The first element inside the plist is the root value; comments before it are skipped and
    // further elements after it are ignored.
    pugi::xml_node rootNode;
    for (pugi::xml_node c = plistNode.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) {
            rootNode = c;
            break;
        }
    if (!rootNode) {
        error = "the <plist> element is empty";
        return std::nullopt;
    }
    Value root;
    if (!convert(rootNode, root, error)) return std::nullopt;
    return root;
}

// The messages do not name the file, so a caller that reads several has to add the name itself.
std::optional<Value> read(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot be opened";
        return std::nullopt;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return parse(ss.str(), error);
}

}  // namespace assets::plist
