/*
 * Turns XML property lists into Value trees. Text comes from loadPlist, which reads the file, or
 * directly from the caller of parsePlist; pugixml builds an element tree and a Converter walks it
 * recursively into values. The first fault ends the walk: its message is kept in the Converter and
 * a false return carries the failure up to parsePlist, which puts the file name in front. Only
 * readPlistDict and readPlistArray log, and they also check the type of the root.
 */
#include "engine/resources/plist.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/platform/log.h"
#include "engine/resources/file_system.h"

namespace px {

namespace {

// Deeper nesting than this is refused rather than recursed into.
constexpr int kMaxDepth = 200;

// Serves one document. `doc` must be the text that was given to the parser, because node offsets
// are counted against it to find line numbers, and it is only a view, so the text must outlive the
// converter. `error` means something only after a method has returned false.
struct Converter {
    std::string_view doc;
    std::string error;

    size_t lineOf(ptrdiff_t offset) const {
        if (offset < 0) return 0;
        size_t end = std::min(size_t(offset), doc.size());
        return 1 + size_t(std::count(doc.begin(), doc.begin() + ptrdiff_t(end), '\n'));
    }

    // Returns false in every case so that callers can write `return fail(...)`. When the line is
    // unknown the message goes out without a "line N" prefix.
    bool fail(const pugi::xml_node& at, const std::string& what) {
        size_t line = lineOf(at.offset_debug());
        error = line ? "line " + std::to_string(line) + ": " + what : what;
        return false;
    }

    static std::string trim(const char* s) {
        std::string t = s;
        size_t b = t.find_first_not_of(" \t\r\n");
        if (b == std::string::npos) return {};
        size_t e = t.find_last_not_of(" \t\r\n");
        return t.substr(b, e - b + 1);
    }

    // Element children only, refusing stray text between them.
    bool elements(const pugi::xml_node& node, std::vector<pugi::xml_node>& out) {
        // Children are gathered into a list first so that convert can look one element ahead when
        // it pairs keys with values.
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
            if (c.type() == pugi::node_element) {
                out.push_back(c);
            } else if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
                // Whitespace can arrive as text, for example from `<dict> </dict>`, and must not
                // count as stray.
                if (!trim(c.value()).empty())
                    return fail(c, std::string("unexpected text inside <") + node.name() + ">");
            }
        }
        return true;
    }

    // Joins text and CDATA pieces in document order, so `a<![CDATA[b]]>c` gives "abc". Whitespace
    // is kept; callers that don't want it trim the result.
    bool leafText(const pugi::xml_node& node, std::string& out) {
        out.clear();
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
            if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
                out += c.value();
            } else if (c.type() == pugi::node_element) {
                return fail(
                    c, std::string("unexpected <") + c.name() + "> inside <" + node.name() + ">");
            }
        }
        return true;
    }

    // Converts one element, calling itself for the contents of containers. `out` is assigned only
    // on success, since dict and array are built in locals first. The root value has depth 0 and
    // each container adds 1, so depth 200 is still accepted and 201 is refused.
    bool convert(const pugi::xml_node& node, Value& out, int depth) {
        if (depth > kMaxDepth) return fail(node, "nesting too deep");
        std::string_view name = node.name();
        if (name == "dict") {
            std::vector<pugi::xml_node> kids;
            if (!elements(node, kids)) return false;
            ValueMap map;
            // Keys and values alternate, so `i` stands on a key and i + 1 on its value. The extra
            // ++i at the end of the body steps over the value: four children are visited as i = 0
            // and 2.
            for (size_t i = 0; i < kids.size(); ++i) {
                if (std::string_view(kids[i].name()) != "key")
                    return fail(kids[i],
                                std::string("<") + kids[i].name() + "> without a <key> in <dict>");
                std::string key;
                if (!leafText(kids[i], key)) return false;
                // `<key>a</key><key>b</key>` is reported as key 'a' without value. The bounds test
                // must come first, as it protects kids[i + 1] here and in the convert call below.
                if (i + 1 == kids.size() || std::string_view(kids[i + 1].name()) == "key")
                    return fail(kids[i], "key '" + key + "' without value");
                Value v;
                if (!convert(kids[i + 1], v, depth + 1)) return false;
                map.set(std::move(key), std::move(v));
                ++i;
            }
            out = Value(std::move(map));
            return true;
        }
        if (name == "array") {
            std::vector<pugi::xml_node> kids;
            if (!elements(node, kids)) return false;
            ValueVector items;
            items.reserve(kids.size());
            for (auto& k : kids) {
                Value v;
                if (!convert(k, v, depth + 1)) return false;
                items.push_back(std::move(v));
            }
            out = Value(std::move(items));
            return true;
        }
        if (name == "true" || name == "false") {
            std::string text;
            if (!leafText(node, text)) return false;
            if (!trim(text.c_str()).empty())
                return fail(node, "<" + std::string(name) + "> must be empty");
            out = Value(name == "true");
            return true;
        }
        std::string text;
        if (name == "string" || name == "key") {
            // The dict branch consumes its own keys, so a key that gets here stands in an array or
            // directly under the root.
            if (name == "key") return fail(node, "<key> outside a <dict>");
            if (!leafText(node, text)) return false;
            out = Value(std::move(text));
            return true;
        }
        if (name == "integer") {
            if (!leafText(node, text)) return false;
            std::string t = trim(text.c_str());
            // strtoll sets errno on overflow but does not clear it on success, so a stale ERANGE
            // would refuse a good number.
            errno = 0;
            char* end = nullptr;
            long long v = t.empty() ? 0 : std::strtoll(t.c_str(), &end, 10);
            // The whole text must be used up: "12px" stops after "12" and is refused. Base 10 also
            // refuses "0x10" and reads "010" as 10. Empty text is tested first because `end` is
            // still null then.
            if (t.empty() || end != t.c_str() + t.size())
                return fail(node, "bad <integer> '" + t + "'");
            if (errno == ERANGE) return fail(node, "<integer> '" + t + "' out of range");
            out = Value(int64_t(v));
            return true;
        }
        if (name == "real") {
            if (!leafText(node, text)) return false;
            std::string t = trim(text.c_str());
            errno = 0;
            char* end = nullptr;
            double v = t.empty() ? 0 : std::strtod(t.c_str(), &end);
            // strtod accepts "inf" and "nan" and turns "1e999" into infinity; isfinite refuses all
            // three. A number too small for a double is not treated as an error.
            if (t.empty() || end != t.c_str() + t.size() || !std::isfinite(v))
                return fail(node, "bad <real> '" + t + "'");
            out = Value(v);
            return true;
        }
        return fail(node, "unsupported element <" + std::string(name) + ">");
    }
};

}  // namespace

PlistResult parsePlist(std::string_view document, const std::string& fileName) {
    PlistResult result;
    pugi::xml_document xml;
    // parse_ws_pcdata_single keeps whitespace that is an element's only content, so `<string>
    // </string>` reads as one space instead of an empty string.
    pugi::xml_parse_result parsed =
        xml.load_buffer(document.data(), document.size(),
                        pugi::parse_default | pugi::parse_ws_pcdata_single, pugi::encoding_auto);
    Converter conv{document, {}};
    if (!parsed) {
        size_t line = conv.lineOf(parsed.offset);
        result.error = fileName + ": line " + std::to_string(line) + ": " + parsed.description();
        return result;
    }
    pugi::xml_node root = xml.document_element();
    if (std::string_view(root.name()) != "plist") {
        result.error = fileName + ": expected <plist> as the document element, found <" +
                       std::string(root.name()) + ">";
        return result;
    }
    std::vector<pugi::xml_node> kids;
    if (!conv.elements(root, kids)) {
        result.error = fileName + ": " + conv.error;
        return result;
    }
    if (kids.size() != 1) {
        // Called only to build the message with its line; the return value is not needed. With
        // several values the line is that of the second, the first one too many.
        conv.fail(kids.empty() ? root : kids[1],
                  kids.empty() ? "empty <plist>" : "more than one value in <plist>");
        result.error = fileName + ": " + conv.error;
        return result;
    }
    if (!conv.convert(kids[0], result.value, 0)) {
        result.value = Value();
        result.error = fileName + ": " + conv.error;
    }
    return result;
}

// The path is put in front of each error here or in parsePlist, so callers can print the message
// without adding it again.
PlistResult loadPlist(const std::string& path) {
    std::string text, error;
    if (!FileSystem::readText(path, text, error)) {
        PlistResult r;
        r.error = path + ": " + error;
        return r;
    }
    if (text.empty()) {
        PlistResult r;
        r.error = path + ": empty file";
        return r;
    }
    return parsePlist(text, path);
}

ValueMap readPlistDict(const std::string& path) {
    PlistResult r = loadPlist(path);
    // A wrong root type is stored as an error so that it leaves through the same log line as a
    // failed read.
    if (r.ok() && !r.value.isDict())
        r.error = path + ": expected <dict> at root, found <" + r.value.typeName() + ">";
    if (!r.ok()) {
        log("property list not read: %s", r.error.c_str());
        return {};
    }
    // The tree is local and about to go, so its map is moved out instead of copied.
    return std::move(*r.value.dictPtr());
}

// Works like readPlistDict with an array as root. A valid empty `<array/>` also returns an empty
// vector, without a log line, so emptiness alone does not show a failure.
ValueVector readPlistArray(const std::string& path) {
    PlistResult r = loadPlist(path);
    if (r.ok() && !r.value.isArray())
        r.error = path + ": expected <array> at root, found <" + r.value.typeName() + ">";
    if (!r.ok()) {
        log("property list not read: %s", r.error.c_str());
        return {};
    }
    return std::move(*r.value.arrayPtr());
}

}  // namespace px
