/*
 * Reads the card list with pugixml and vets the file names found in it. A plist pairs keys with
 * values by position, so lookups in a dictionary go through dictValue(), which steps from a key to
 * the element after it. readCardList() stops at the first structural fault and gives the reason in
 * `error`. It copies names as they stand, so a caller passes them to isSafeRelative() before
 * building a path.
 */
#include "tools/assets/media/cards.h"

#include <pugixml.hpp>

#include <system_error>

namespace assets::media {

namespace {

// The value node that follows <key>name</key> in a plist <dict>.
pugi::xml_node dictValue(pugi::xml_node dict, const char* name) {
    for (pugi::xml_node n = dict.first_child(); n; n = n.next_sibling()) {
        if (std::string(n.name()) == "key" && std::string(n.child_value()) == name) {
            pugi::xml_node v = n.next_sibling();
            while (v && v.type() != pugi::node_element) v = v.next_sibling();
            return v;
        }
    }
    return {};
}

}  // namespace

// Parts are compared whole: "a/b.mp3" and "a..b" pass, while "../b.mp3", "/b.mp3" and "a/" (no
// file name) fail.
bool isSafeRelative(const std::string& name) {
    if (name.empty() || name.find('\0') != std::string::npos || name.front() == '/') return false;
    std::filesystem::path p(name);
    for (const auto& part : p)
        if (part == ".." || part == ".") return false;
    return p.has_filename();
}

CardList readCardList(const std::filesystem::path& path) {
    CardList list;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        list.error = "missing";
        return list;
    }
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_file(path.c_str());
    if (!parsed) {
        list.error = std::string("not a valid XML property list: ") + parsed.description();
        return list;
    }
    pugi::xml_node root = doc.child("plist").child("dict");
    if (!root) {
        list.error = "no root dictionary";
        return list;
    }
    pugi::xml_node vec = dictValue(root, "cardVec");
    if (!vec || std::string(vec.name()) != "array") {
        list.error = "no array under the key \"cardVec\"";
        return list;
    }
    for (pugi::xml_node entry = vec.child("dict"); entry; entry = entry.next_sibling("dict")) {
        CardEntry card;
        // A missing key gives a null node, whose child_value() is "", so an incomplete card stays
        // in the list with empty fields.
        card.chinese = dictValue(entry, "Chinese").child_value();
        card.english = dictValue(entry, "English").child_value();
        card.cEffect = dictValue(entry, "cEffect").child_value();
        card.eEffect = dictValue(entry, "eEffect").child_value();
        list.cards.push_back(card);
    }
    // Set last, so each early return above leaves `ok` false.
    list.ok = true;
    return list;
}

}  // namespace assets::media
