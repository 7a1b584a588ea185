/*
 * Walks the lists of required assets in req, opens the files under root_ and gathers a readable
 * line for each fault in problems_ instead of stopping at the first. checkAll runs the whole
 * sweep. Names found inside property lists and armature exports go through safeName, then
 * joinPath, and end in exists, checkPicture or atlasHasFrame. The maps pictureOk_, plists_ and
 * atlases_ keep earlier results, so later references reuse them and a bad file is not reported
 * again for each mention. The first check to reach a file therefore sets the wording, and the
 * order in checkAll matters.
 */
#include "tools/assets/checker.h"

#include "tools/assets/png_io.h"

#include <nlohmann/json.hpp>

#include <climits>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/animation/armature_data.h"
#include "engine/resources/image.h"
#include "engine/resources/plist.h"
#include "tools/assets/media/media.h"

namespace assets {

namespace fs = std::filesystem;
using plist::Value;
using Kind = plist::Value::Kind;

// The game's own readers decide what the checker accepts, so the two cannot drift apart; the
// checker's readers only word the reason when both refuse a file.
namespace {

// Reads the file in binary mode, so no platform translates line ends inside a PNG, and through
// stream buffer iterators, which keep white space. Earlier contents of out are replaced. A file
// that cannot be opened gives false; an empty one gives true with no bytes.
bool readBytes(const fs::path& file, std::vector<std::uint8_t>& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// A picture as the game decodes it; `error` reads after "the picture".
std::optional<Image> gamePng(const fs::path& file, std::string& error) {
    std::vector<std::uint8_t> bytes;
    // The regular-file test comes first, because opening a pipe or a device for reading could
    // block.
    if (!fs::is_regular_file(file) || !readBytes(file, bytes)) {
        error = "cannot be opened";
        return std::nullopt;
    }
    // This result alone decides acceptance. The checker's own decoder runs only after a refusal,
    // to find a more precise reason.
    px::ImageResult game = px::decodePng(bytes.data(), bytes.size());
    if (!game.ok()) {
        std::string why;
        // When the checker's decoder accepts what the game refused, anything it left in why is no
        // reason for the refusal. Clearing it makes the next line fall back on the game's own
        // error.
        if (decodePngBytes(bytes, why)) why.clear();
        error = why.empty() ? "cannot be loaded by the game: " + game.error : why;
        return std::nullopt;
    }
    Image img;
    img.width = game.image.width;
    img.height = game.image.height;
    // The pixels are moved, not copied, so game.image must not be used for them after this line.
    img.rgba = std::move(game.image.rgba);
    return img;
}

// The game's value tree in the checker's form (the game's reader bounds the nesting).
Value fromGame(const px::Value& v) {
    // Recurses through dictionaries and arrays, so the depth of the call stack follows the nesting
    // of the file. Each scalar keeps its kind, which lets key() compare kinds later.
    switch (v.type()) {
        case px::Value::Type::Dict: {
            Value d = Value::dict();
            for (const auto& [k, x] : v.asDict()) d.set(k, fromGame(x));
            return d;
        }
        case px::Value::Type::Array: {
            Value a = Value::array();
            for (const auto& x : v.asArray()) a.push(fromGame(x));
            return a;
        }
        case px::Value::Type::Integer:
            // The switch has already settled the type, so the fallback value here and in the next
            // cases only satisfies the optional.
            return Value::integer(v.toInteger().value_or(0));
        case px::Value::Type::Real:
            return Value::real(v.toReal().value_or(0));
        case px::Value::Type::Bool:
            return Value::boolean(v.toBool().value_or(false));
        case px::Value::Type::String:
        case px::Value::Type::Null:
            break;
    }
    // Strings and nulls both end up as the String kind. A value without text becomes an empty
    // string, which safeName later rejects where a file name is expected.
    return Value::string(v.toString().value_or(""));
}

// A property list as the game reads it.
std::optional<Value> gamePlist(const fs::path& file, const std::string& rel, std::string& error) {
    std::vector<std::uint8_t> bytes;
    if (!fs::is_regular_file(file) || !readBytes(file, bytes)) {
        error = "cannot be opened";
        return std::nullopt;
    }
    // The parser gets the raw bytes as text, with nothing trimmed or converted.
    const std::string text(bytes.begin(), bytes.end());
    px::PlistResult game = px::parsePlist(text, rel);
    if (!game.ok()) {
        std::string why;
        // Same scheme as for pictures: the second parser is only asked why. If it finds nothing
        // wrong, the message quotes the game's error instead.
        if (plist::parse(text, why)) why.clear();
        error = why.empty() ? "the game refuses it: " + game.error : why;
        return std::nullopt;
    }
    return fromGame(game.value);
}

}  // namespace

// Joins and tidies a path so that different spellings of one file share a key in the caches.
// Repeated slashes shrink to one and "./" components vanish: "a" with "./b//c.png" gives
// "a/b/c.png". A leading slash and ".." components stay as they are, so names from data files must
// pass safeName first.
std::string joinPath(const std::string& dir, const std::string& name) {
    std::string d = dir;
    if (!d.empty() && d.back() != '/') d += '/';
    std::string s = d + name;
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '/' && !out.empty() && out.back() == '/') continue;
        // "./" counts only at the start of a component. In "../" the second dot follows a dot, so
        // the text is kept, and a name such as "a./b" is not damaged either. The extra increment
        // skips the slash along with the dot.
        if (s.compare(i, 2, "./") == 0 && (out.empty() || out.back() == '/')) {
            ++i;
            continue;
        }
        out += s[i];
    }
    return out;
}

namespace {
std::string quote(const std::string& s) {
    return "\"" + s + "\"";
}

// Keeps the trailing slash: "map/a.plist" gives "map/", and a name without a slash gives an empty
// string. Either result can be handed straight to joinPath as the directory.
std::string parentDir(const std::string& rel) {
    auto p = rel.rfind('/');
    return p == std::string::npos ? std::string() : rel.substr(0, p + 1);
}

std::string kindWord(Kind k) {
    switch (k) {
        case Kind::Dict:
            return "a dictionary";
        case Kind::Array:
            return "an array";
        case Kind::String:
            return "a string";
        case Kind::Integer:
            return "an integer";
        case Kind::Real:
            return "a number";
        case Kind::Bool:
            return "a boolean (<true/> or <false/>)";
    }
    // Reached only by a value outside the enumeration. The switch has no default, so compilers can
    // warn when a new kind lacks a word.
    return "?";
}

// The string at `key` of a JSON object, empty when absent; nothing when it holds another type
// (json::value() would throw).
std::optional<std::string> stringKey(const nlohmann::json& obj, const char* key) {
    auto it = obj.find(key);
    if (it == obj.end()) return std::string();
    if (!it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::string withWhy(const std::string& what, const std::string& why) {
    return why.empty() ? what : what + " (" + why + ")";
}
}  // namespace

// Records a fault and returns, so callers decide for themselves whether to go on. checkArmature
// compares the size of this list before and after its checks, so faults must not be dropped or
// merged here.
void Checker::problem(const std::string& rel, const std::string& what) {
    problems_.push_back(rel + ": " + what);
}

// The gate before a file is read: true means that rel passed the tests for presence, type and
// emptiness. It does not judge the contents. A failure is reported here with kind and why in the
// text, so callers just return and add no second message. Unlike checkPicture it remembers no
// verdict, so asking twice about a missing file reports it twice.
bool Checker::exists(const std::string& rel, const std::string& kind, const std::string& why) {
    // Recorded before the tests, so seen_ holds every path asked for through here, including those
    // that turn out to be missing.
    seen_.insert(rel);
    // The error_code overloads keep the file system calls from throwing on, for example, a
    // directory that may not be searched.
    std::error_code ec;
    fs::path p = root_ / rel;
    if (!fs::exists(p, ec)) {
        problem(rel, withWhy("missing " + kind, why));
        return false;
    }
    // Tested before the regular-file check, which a directory would also fail, so that the message
    // can name the actual mistake.
    if (fs::is_directory(p, ec)) {
        problem(rel, withWhy("is a directory, but the game expects a " + kind + " file here", why));
        return false;
    }
    if (!fs::is_regular_file(p, ec)) {
        // A pipe or device would block or never end when read.
        problem(rel, withWhy("is not a regular file, but the game expects a " + kind + " file here",
                             why));
        return false;
    }
    if (fs::file_size(p, ec) == 0) {
        problem(rel, withWhy("the " + kind + " file is empty", why));
        return false;
    }
    return true;
}

void Checker::checkFile(const std::string& rel, const std::string& kind) {
    exists(rel, kind);
}

// Decides whether a name read from a data file may be joined to a directory, and reports it if
// not. Names must be relative, use forward slashes and hold no colon, which also rules out drive
// letters. It looks only at the text and never touches the disk; what names the field in the
// message.
bool Checker::safeName(const std::string& rel, const std::string& name, const std::string& what) {
    if (name.empty()) {
        problem(rel, what + " is an empty string");
        return false;
    }
    if (name[0] == '/' || name.find('\\') != std::string::npos ||
        name.find(':') != std::string::npos) {
        problem(rel, what + " " + quote(name) + " must be a relative path with forward slashes");
        return false;
    }
    // depth counts how far below the starting directory the path is after each component.
    // "a/../b.png" goes 1, 0, 1 and passes, while "a/../../b.png" goes 1, 0, -1 and is refused.
    // The test sits inside the loop because a path that climbs out and comes back, such as
    // "../a/b.png", would end at a harmless-looking 1.
    int depth = 0;
    std::stringstream ss(name);
    std::string part;
    while (std::getline(ss, part, '/')) {
        // Empty components and "." leave the depth alone, as they do not change the directory.
        if (part == "..")
            --depth;
        else if (!part.empty() && part != ".")
            ++depth;
        if (depth < 0) {
            problem(rel, what + " " + quote(name) +
                             " leaves its directory with \"..\"; the game refuses such paths");
            return false;
        }
    }
    return true;
}

// Checks that a picture exists, decodes as the game would decode it and, where width or height is
// not 0, has that size. Only the first call for a path does any work. Later calls return at once,
// even with another size or reason, so a call that demands a size must come before those that pass
// 0, 0.
void Checker::checkPicture(const std::string& rel, int width, int height, const std::string& why) {
    auto it = pictureOk_.find(rel);
    if (it != pictureOk_.end()) return;
    if (!exists(rel, "picture", why)) {
        // The failure is stored too; otherwise each further reference to the picture would report
        // it again.
        pictureOk_[rel] = false;
        return;
    }
    std::string err;
    auto img = gamePng(root_ / rel, err);
    if (!img) {
        problem(rel, "the picture " + err);
        pictureOk_[rel] = false;
        return;
    }
    if ((width && img->width != width) || (height && img->height != height)) {
        problem(rel, "is " + std::to_string(img->width) + " x " + std::to_string(img->height) +
                         " pixels, but the game needs exactly " + std::to_string(width) + " x " +
                         std::to_string(height));
    }
    // true means that the picture decodes. One of the wrong size has been reported above but is
    // still stored as usable.
    pictureOk_[rel] = true;
}

void Checker::checkSequence(const req::Sequence& seq) {
    // Frames are numbered from 1 up to and including count. A sequence with count 0 checks
    // nothing.
    for (int i = 1; i <= seq.count; ++i)
        checkPicture(req::frameName(seq.base, i), 0, 0,
                     "frame " + std::to_string(i) + " of " + std::to_string(seq.count) +
                         " of the animation " + seq.base + "NNNN.png");
}

// Returns the parsed list, or null if the file is missing or unreadable, which has then been
// reported. The pointer refers to the value held in plists_, so callers neither own it nor may use
// it after its entry is replaced or erased.
const Value* Checker::loadPlist(const std::string& rel, const std::string& why) {
    auto it = plists_.find(rel);
    if (it != plists_.end()) return it->second ? &*it->second : nullptr;
    if (!exists(rel, "property list", why)) {
        // An entry without a value marks a failed load, which keeps later callers from testing and
        // reporting the file again.
        plists_[rel] = std::nullopt;
        return nullptr;
    }
    std::string err;
    auto v = gamePlist(root_ / rel, rel, err);
    if (!v) problem(rel, "cannot be read as a property list: " + err);
    // The slot is filled before its address is taken: the returned pointer must refer to the
    // cached value, not to the local v, which dies with this call.
    auto& slot = plists_[rel];
    slot = std::move(v);
    return slot ? &*slot : nullptr;
}

// Fetches a required key and insists on the exact kind, with no conversion: an Integer does not
// pass where Real is asked for. Null means that the fault is already reported, so callers only
// need to skip what depends on the value.
const Value* Checker::key(const std::string& rel, const Value& dict, const std::string& k,
                          Kind kind, const std::string& where) {
    const Value* v = dict.find(k);
    if (!v) {
        problem(rel, where + " has no key " + quote(k));
        return nullptr;
    }
    if (v->kind() != kind) {
        problem(rel, where + ": key " + quote(k) + " must be " + kindWord(kind) + ", but it is " +
                         kindWord(v->kind()));
        return nullptr;
    }
    return v;
}

// Fetches a required whole number that fits an int. It relies on asInteger rather than on the
// kind, so that conversion decides what counts as a whole number. Many callers ignore the result
// and call it just for the report. The range limit also makes their later casts to int lossless.
std::optional<long long> Checker::intKey(const std::string& rel, const Value& dict,
                                         const std::string& k, const std::string& where) {
    const Value* v = dict.find(k);
    if (!v) {
        problem(rel, where + " has no key " + quote(k));
        return std::nullopt;
    }
    auto i = v->asInteger();
    if (i && (*i < INT_MIN || *i > INT_MAX)) {
        // The game reads these as int: a larger number would not reach it.
        problem(rel, where + ": key " + quote(k) + " is " + std::to_string(*i) +
                         ", which is out of range");
        return std::nullopt;
    }
    if (!i) {
        // A string is quoted in the message, since text that looks like a number is hard to spot
        // in the file otherwise.
        problem(rel, where + ": key " + quote(k) + " must be a whole number, but it is " +
                         kindWord(v->kind()) +
                         (v->kind() == Kind::String ? " (" + quote(v->str()) + ")" : ""));
        return std::nullopt;
    }
    return *i;
}

// Loads an atlas once, checks its texture and the rectangle of each frame, and remembers the frame
// names. ok becomes true as soon as "frames" is a readable dictionary, even if the texture or
// single frames have faults, so that missing names are still found. If it stays false,
// atlasHasFrame keeps silent, because the atlas itself has been reported.
const Checker::AtlasInfo& Checker::loadAtlas(const std::string& rel) {
    auto it = atlases_.find(rel);
    if (it != atlases_.end()) return it->second;
    // The entry is created before any check, so each early return leaves a stored result with ok
    // false, and the next call does not repeat the messages.
    AtlasInfo& info = atlases_[rel];
    const Value* root = loadPlist(rel, "sprite-frame atlas");
    if (!root) return info;
    if (!root->isDict()) {
        problem(rel, "the atlas must be a dictionary with the keys \"texture\" and \"frames\"");
        return info;
    }
    const Value* tex = key(rel, *root, "texture", Kind::String, "the atlas");
    const Value* frames = key(rel, *root, "frames", Kind::Dict, "the atlas");
    // Stays empty if the texture is unnamed, missing or undecodable. The bounds test below is then
    // skipped, as there is no size to compare with.
    std::optional<Image> image;
    if (tex && safeName(rel, tex->str(), "texture")) {
        std::string texRel = joinPath(parentDir(rel), tex->str());
        if (exists(texRel, "atlas texture", "named by " + rel)) {
            std::string err;
            image = gamePng(root_ / texRel, err);
            if (!image) problem(texRel, "the atlas texture " + err);
            // Shares the verdict with checkPicture, so that a later reference to this texture as a
            // plain picture neither decodes nor reports it again.
            pictureOk_[texRel] = image.has_value();
        }
    }
    if (!frames) return info;
    for (const auto& [name, f] : frames->entries()) {
        // The name is stored before the entry is examined. A frame with a bad rectangle is thus
        // reported for that alone and not as missing as well.
        info.frames.insert(name);
        const std::string where = "frame " + quote(name);
        if (!f.isDict()) {
            problem(rel, where + " must be a dictionary with x, y, w and h");
            continue;
        }
        auto x = intKey(rel, f, "x", where), y = intKey(rel, f, "y", where);
        // All four values are fetched before the test, so one pass reports each faulty key of the
        // frame.
        auto w = intKey(rel, f, "w", where), h = intKey(rel, f, "h", where);
        if (!x || !y || !w || !h) continue;
        if (*w <= 0 || *h <= 0) {
            problem(rel, where + " has an empty rectangle (w " + std::to_string(*w) + ", h " +
                             std::to_string(*h) + ")");
            continue;
        }
        // The edges are exclusive: in a texture 256 wide, x 200 with w 56 fits, and w 57 does not.
        // The sums are long long and each term fits an int, so they cannot overflow.
        if (image && (*x < 0 || *y < 0 || *x + *w > image->width || *y + *h > image->height)) {
            problem(rel, where + ": its rectangle (" + std::to_string(*x) + ", " +
                             std::to_string(*y) + ", " + std::to_string(*w) + " x " +
                             std::to_string(*h) + ") does not fit in the " +
                             std::to_string(image->width) + " x " + std::to_string(image->height) +
                             " texture");
        }
        // Without the optional keys the untrimmed size equals the rectangle and the offset is 0,
        // which passes the test below. A key that is present but malformed is reported by intKey
        // and then replaced by the same default, which avoids most follow-up errors.
        long long sw = *w, sh = *h, ox = 0, oy = 0;
        if (f.find("sourceW")) sw = intKey(rel, f, "sourceW", where).value_or(*w);
        if (f.find("sourceH")) sh = intKey(rel, f, "sourceH", where).value_or(*h);
        if (f.find("offsetX")) ox = intKey(rel, f, "offsetX", where).value_or(0);
        if (f.find("offsetY")) oy = intKey(rel, f, "offsetY", where).value_or(0);
        // The trimmed part must lie inside the untrimmed picture. With w 40, sourceW 50 and
        // offsetX 12 the right edge is at 52, beyond 50, so the frame is reported.
        if (ox < 0 || oy < 0 || ox + *w > sw || oy + *h > sh)
            problem(rel, where + ": the trimmed rectangle at offset (" + std::to_string(ox) + ", " +
                             std::to_string(oy) + ") does not fit in its untrimmed size " +
                             std::to_string(sw) + " x " + std::to_string(sh));
    }
    info.ok = true;
    return info;
}

bool Checker::atlasHasFrame(const std::string& atlasRel, const std::string& frame,
                            const std::string& why) {
    // Makes sure that the entry exists, since at() throws for an unknown key. The entry is fetched
    // again because loadAtlas returns it as const and reported has to be changed.
    loadAtlas(atlasRel);
    AtlasInfo& info = atlases_.at(atlasRel);
    if (!info.ok) return false;  // the atlas itself was reported
    if (info.frames.count(frame)) return true;
    // Several checks may name the same frame; the asset maker needs to hear of it once.
    if (info.reported.insert(frame).second)
        problem(atlasRel, withWhy("missing frame " + quote(frame), why));
    return false;
}

void Checker::checkAtlas(const req::Atlas& atlas) {
    // Loaded explicitly so that the atlas is checked even if no frames are listed for it.
    loadAtlas(atlas.plist);
    for (const std::string& f : atlas.frames) atlasHasFrame(atlas.plist, f, "");
}

// Checks a map layout group by group: the fields of each item, the picture it names and the tags
// that must be present. Only groups listed in layout.groups are examined; others in the file are
// ignored. A faulty item or group is reported and skipped, and the rest is still checked.
void Checker::checkLayout(const req::Layout& layout) {
    const std::string& rel = layout.plist;
    const Value* root = loadPlist(rel, "map layout");
    if (!root) return;
    if (!root->isDict()) {
        problem(rel, "the layout must be a dictionary of groups (group name -> array of items)");
        return;
    }
    // Gathers the tags of all listed groups, for the lookups below that do not care which group
    // holds the item. The set declared in the loop serves the lookups tied to one group.
    std::map<int, std::string> tagGroup;
    for (const req::LayoutGroup& g : layout.groups) {
        const Value* items = root->find(g.name);
        if (!items) {
            problem(rel,
                    "has no group " + quote(g.name) + "; the map builds its items from this array");
            continue;
        }
        if (!items->isArray()) {
            problem(rel, "group " + quote(g.name) + " must be an array of items, but it is " +
                             kindWord(items->kind()));
            continue;
        }
        std::set<int> tags;
        int index = 0;
        for (const Value& item : items->items()) {
            // The index advances here, ahead of every continue, so messages keep giving the item's
            // true position, counted from 0.
            const std::string where = "group " + quote(g.name) + " item " + std::to_string(index++);
            if (!item.isDict()) {
                problem(rel,
                        where + " must be a dictionary with image, pos_x, pos_y, tag and zoder");
                continue;
            }
            const Value* image = key(rel, item, "image", Kind::String, where);
            intKey(rel, item, "pos_x", where);
            intKey(rel, item, "pos_y", where);
            auto tag = intKey(rel, item, "tag", where);
            intKey(rel, item, "zoder", where);
            // Tags are stored before the image is looked at. An item without a usable image still
            // counts as holding its tag, so one fault does not appear as two.
            if (tag) {
                tags.insert(static_cast<int>(*tag));
                tagGroup[static_cast<int>(*tag)] = g.name;
            }
            if (!image) continue;
            const std::string why = "image of " + where + " in " + rel;
            // The same field has two meanings: a frame name inside layout.atlas, or a file below
            // layout.dir. Only the file form needs the path test.
            if (g.framesFromAtlas) {
                atlasHasFrame(layout.atlas, image->str(), why);
            } else if (safeName(rel, image->str(), where + " image")) {
                checkPicture(joinPath(layout.dir, image->str()), 0, 0, why);
            }
        }
        for (int t : g.tags)
            if (!tags.count(t))
                problem(rel, "group " + quote(g.name) + " has no item with tag " +
                                 std::to_string(t) + "; the map looks this tag up");
    }
    for (int t : layout.anyGroupTags)
        if (!tagGroup.count(t))
            problem(rel, "no group holds an item with tag " + std::to_string(t) +
                             "; the map's entrance looks it up");
}

// Checks the "anim" array, whose position decides which place an entry belongs to. Every entry the
// map reads must have sound fields, but the picture files are checked only for the entries listed
// by animation2UsedEntries. Entries beyond kAnimation2Entries are ignored.
void Checker::checkAnimation2() {
    const std::string& rel = req::kAnimation2Plist;
    const Value* root = loadPlist(rel, "map 2 place animations");
    if (!root) return;
    if (!root->isDict()) {
        problem(rel, "must be a dictionary with the key \"anim\"");
        return;
    }
    const Value* anim = key(rel, *root, "anim", Kind::Array, "the file");
    if (!anim) return;
    const int n = static_cast<int>(anim->items().size());
    if (n < req::kAnimation2Entries)
        problem(rel, "\"anim\" has " + std::to_string(n) +
                         " entries, but map 2 reads entries 0 to " +
                         std::to_string(req::kAnimation2Entries - 1) + " (one per place)");
    for (int i = 0; i < n && i < req::kAnimation2Entries; ++i) {
        const Value& e = anim->items()[static_cast<size_t>(i)];
        const std::string where = "\"anim\" entry " + std::to_string(i);
        if (!e.isDict()) {
            problem(rel, where + " must be a dictionary with image, pos_x, pos_y and num");
            continue;
        }
        const Value* image = key(rel, e, "image", Kind::String, where);
        intKey(rel, e, "pos_x", where);
        intKey(rel, e, "pos_y", where);
        auto num = intKey(rel, e, "num", where);
        bool used = false;
        // Entries outside this list had their fields checked above, but their frames are not
        // required to exist.
        for (int u : req::animation2UsedEntries()) used |= (u == i);
        if (!used || !image || !num) continue;
        if (*num < 1) {
            problem(rel, where + ": \"num\" is " + std::to_string(*num) +
                             ", but an animation needs at least 1 frame");
            continue;
        }
        // Besides the four-digit limit, this bounds the loop below, which would otherwise report a
        // huge number of missing files for a mistyped count.
        if (*num > 9999) {
            problem(rel, where + ": \"num\" is " + std::to_string(*num) +
                             ", but frame numbers have four digits (at most 9999 frames)");
            continue;
        }
        // The suffix "0001.png" has 8 characters, so a prefix of 119 gives exactly 127 and passes,
        // while 120 gives 128 and is reported.
        if (image->str().size() + 8 > 127)
            problem(rel, where +
                             ": the frame name prefix is too long (at most 119 characters, so that "
                             "prefix + \"0001.png\" fits in 127)");
        // image is only a prefix, so the test runs on the complete name of the first frame. The
        // others differ only in their digits and need no test of their own.
        if (!safeName(rel, image->str() + "0001.png", where + " image")) continue;
        for (long long k = 1; k <= *num; ++k)
            checkPicture(
                req::frameName(joinPath(req::kMap2Anim, image->str()), static_cast<int>(k)), 0, 0,
                "frame " + std::to_string(k) + " of " + std::to_string(*num) + " of map 2 place " +
                    std::to_string(i) + ", from " + rel);
    }
}

// Checks the theme data together with the atlases it draws from. First come the frames that each
// theme needs whatever the data says, then the entry of each theme: its frames must exist, the
// tags in "kuang" must cover the piece numbers, and "kuang" and "small" must agree in length.
// Several steps may ask for the same frame; atlasHasFrame reports it once.
void Checker::checkThemeData() {
    const std::string& rel = req::kYingziPlist;
    const Value* root = loadPlist(rel, "shadow game theme data");
    // The theme atlases and their named frames are checked even without the data file.
    for (const req::Theme& t : req::themes()) {
        std::string atlas = req::themeAtlas(t.name);
        loadAtlas(atlas);
        for (int n = 1; n <= t.minPieces; ++n)
            atlasHasFrame(atlas, t.name + "_big_" + std::to_string(n) + ".png", "");
        for (const auto& e : t.extras)
            atlasHasFrame(
                atlas, e.frame,
                "extra picture shown when piece " + std::to_string(e.piece) + " is placed");
    }
    // This test waits until after the loop above because the atlases do not depend on the data
    // file.
    if (!root) return;
    if (!root->isDict()) {
        problem(rel, "must be a dictionary keyed by theme name");
        return;
    }
    for (const req::Theme& t : req::themes()) {
        const std::string where = "theme " + quote(t.name);
        const Value* th = root->find(t.name);
        if (!th) {
            problem(rel, "has no entry for theme " + quote(t.name));
            continue;
        }
        if (!th->isDict()) {
            problem(rel, where + " must be a dictionary with isChai, zhuti, kuang and small");
            continue;
        }
        const std::string atlas = req::themeAtlas(t.name);
        const Value* isChai = key(rel, *th, "isChai", Kind::Bool, where);
        const Value* kuang = key(rel, *th, "kuang", Kind::Array, where);
        const Value* small = key(rel, *th, "small", Kind::Array, where);
        // Binds the atlas and theme for the three places below that name a frame. An unacceptable
        // name is reported without being looked up.
        auto frameOf = [&](const std::string& name, const std::string& what) {
            if (safeName(rel, name, where + " " + what))
                atlasHasFrame(atlas, name, what + " of " + where + " in " + rel);
        };
        // "zhuti" is required only when isChai is a valid false. When it is true, or already
        // reported as faulty, the array is not looked at.
        if (isChai && !isChai->boolValue()) {
            const Value* zhuti = key(rel, *th, "zhuti", Kind::Array,
                                     where + " (isChai is false, so zhuti is drawn)");
            if (zhuti) {
                int i = 0;
                for (const Value& z : zhuti->items()) {
                    const std::string w = where + " zhuti entry " + std::to_string(i++);
                    if (!z.isDict()) {
                        problem(rel,
                                w + " must be a dictionary with image, pos_x, pos_y and zoder");
                        continue;
                    }
                    const Value* img = key(rel, z, "image", Kind::String, w);
                    intKey(rel, z, "pos_x", w);
                    intKey(rel, z, "pos_y", w);
                    intKey(rel, z, "zoder", w);
                    if (img) frameOf(img->str(), "zhuti picture");
                }
            }
        }
        // Both counts include malformed entries, because they stand for the lengths of the arrays
        // and not for the number of usable pieces.
        size_t nk = 0, ns = 0;
        if (kuang) {
            nk = kuang->items().size();
            std::set<long long> tags;
            int i = 0;
            for (const Value& k : kuang->items()) {
                const std::string w = where + " kuang entry " + std::to_string(i++);
                if (!k.isDict()) {
                    problem(rel,
                            w + " must be a dictionary with image, pos_x, pos_y, tag and zoder");
                    continue;
                }
                const Value* img = key(rel, k, "image", Kind::String, w);
                intKey(rel, k, "pos_x", w);
                intKey(rel, k, "pos_y", w);
                intKey(rel, k, "zoder", w);
                if (auto tag = intKey(rel, k, "tag", w)) tags.insert(*tag);
                if (img) frameOf(img->str(), "shadow picture");
            }
            // Tags must cover 1 to nk. Since there are nk entries, a duplicate shows up as a gap:
            // the tags 1, 2, 2 leave 3 missing. The order of the entries does not matter.
            for (size_t n = 1; n <= nk; ++n)
                if (!tags.count(static_cast<long long>(n)))
                    problem(rel, where + ": no kuang entry has tag " + std::to_string(n) +
                                     "; the tags must be the piece numbers 1 to " +
                                     std::to_string(nk));
        }
        if (small) {
            ns = small->items().size();
            int i = 0;
            for (const Value& s : small->items()) {
                if (s.kind() != Kind::String) {
                    problem(rel, where + " small entry " + std::to_string(i) +
                                     " must be a string (a frame name)");
                } else {
                    frameOf(s.str(), "strip piece");
                }
                ++i;
            }
        }
        if (kuang && small) {
            if (nk != ns)
                problem(rel, where + ": \"kuang\" has " + std::to_string(nk) +
                                 " entries but \"small\" has " + std::to_string(ns) +
                                 "; they must be the same length");
            // Uses the longer array, so that unequal lengths still lead to a check of every piece
            // that either array mentions.
            size_t n = std::max(nk, ns);
            if (n < 1 || n > 10)
                problem(rel,
                        where + " has " + std::to_string(n) + " pieces; a theme needs 1 to 10");
            if (static_cast<int>(n) < t.minPieces)
                problem(rel, where + " has " + std::to_string(n) +
                                 " pieces, but the game shows extra pictures for piece " +
                                 std::to_string(t.minPieces) + ", so it needs at least " +
                                 std::to_string(t.minPieces));
            // Stops at 10, the largest permitted number of pieces. A longer array has been
            // reported already and does not add a missing frame for each surplus entry.
            for (size_t p = 1; p <= n && p <= 10; ++p)
                atlasHasFrame(atlas, t.name + "_big_" + std::to_string(p) + ".png",
                              "the coloured picture of piece " + std::to_string(p));
        }
    }
}

void Checker::checkCurCardIds() {
    const std::string& rel = req::kCurCardIdPlist;
    const Value* root = loadPlist(rel, "card numbers of the shadow themes");
    if (!root) return;
    if (!root->isDict()) {
        problem(rel, "must be a dictionary keyed by theme name");
        return;
    }
    // Driven by the required themes, not by the file: every theme must have an entry, and extra
    // entries are ignored.
    for (const req::Theme& t : req::themes()) {
        const Value* th = root->find(t.name);
        if (!th) {
            problem(rel, "has no entry for theme " + quote(t.name));
            continue;
        }
        if (!th->isDict()) {
            problem(rel,
                    "theme " + quote(t.name) + " must be a dictionary with the integer \"cardId\"");
            continue;
        }
        intKey(rel, *th, "cardId", "theme " + quote(t.name));
    }
}

// Checks the names and voices of the cards. Array positions count from 0 and card numbers from 1,
// so entry 0 describes card 1. A wrong number of entries is reported, yet the entries that are
// there are still checked, up to kCards.
void Checker::checkCardList() {
    const std::string& rel = req::kCardListPlist;
    const Value* root = loadPlist(rel, "card names and voices");
    if (!root) return;
    if (!root->isDict()) {
        problem(rel, "must be a dictionary with the key \"cardVec\"");
        return;
    }
    const Value* vec = key(rel, *root, "cardVec", Kind::Array, "the file");
    if (!vec) return;
    const size_t n = vec->items().size();
    if (n != static_cast<size_t>(req::kCards))
        problem(rel, "\"cardVec\" has " + std::to_string(n) + " entries, but there are " +
                         std::to_string(req::kCards) + " cards (entry n-1 describes card n)");
    for (size_t i = 0; i < n && i < static_cast<size_t>(req::kCards); ++i) {
        const Value& e = vec->items()[i];
        const std::string where =
            "card " + std::to_string(i + 1) + " (\"cardVec\" entry " + std::to_string(i) + ")";
        if (!e.isDict()) {
            problem(rel,
                    where + " must be a dictionary with Chinese, English, cEffect and eEffect");
            continue;
        }
        key(rel, e, "Chinese", Kind::String, where);
        key(rel, e, "English", Kind::String, where);
        for (const char* k : {"cEffect", "eEffect"}) {
            const Value* v = key(rel, e, k, Kind::String, where);
            // An empty voice name is caught by safeName, so each card must name both sounds. Only
            // the presence of the file is tested here, through exists.
            if (v && safeName(rel, v->str(), where + " " + k))
                exists(joinPath(req::kCardAudio, v->str()), "sound",
                       std::string(k == std::string("cEffect") ? "Chinese" : "English") +
                           " voice of " + where + ", named by " + rel);
        }
    }
}

// The same piece layout serves every jigsaw theme, so each image it names must be a frame in all
// kJigsawThemes atlases. An image missing from two atlases gives two messages, one for each atlas.
void Checker::checkJigsawLayout() {
    const std::string& rel = req::kPintuPlist;
    // Done before the layout is read, so the atlases are checked even if the layout is missing or
    // damaged.
    for (int t = 1; t <= req::kJigsawThemes; ++t)
        loadAtlas(req::kJigsawImage + "PintuList" + std::to_string(t) + ".plist");
    const Value* root = loadPlist(rel, "jigsaw piece layout");
    if (!root) return;
    if (!root->isArray()) {
        problem(rel, "must be an array of " + std::to_string(req::kJigsawPieces) +
                         " dictionaries (one per piece)");
        return;
    }
    const size_t n = root->items().size();
    if (n != static_cast<size_t>(req::kJigsawPieces))
        problem(rel, "has " + std::to_string(n) + " entries, but the jigsaw needs exactly " +
                         std::to_string(req::kJigsawPieces));
    for (size_t i = 0; i < n; ++i) {
        const Value& e = root->items()[i];
        const std::string where =
            "piece " + std::to_string(i + 1) + " (entry " + std::to_string(i) + ")";
        if (!e.isDict()) {
            problem(rel, where + " must be a dictionary with image, pos_x and pos_y");
            continue;
        }
        const Value* img = key(rel, e, "image", Kind::String, where);
        intKey(rel, e, "pos_x", where);
        intKey(rel, e, "pos_y", where);
        if (!img || !safeName(rel, img->str(), where + " image")) continue;
        for (int t = 1; t <= req::kJigsawThemes; ++t)
            atlasHasFrame(req::kJigsawImage + "PintuList" + std::to_string(t) + ".plist",
                          img->str(), "picture of " + where + " in " + rel);
    }
}

// Checks an armature export in two stages. checkArmatureExport words the faults in terms of bones
// and animations; the game's reader then runs only if that added nothing to problems_. This avoids
// a second, vaguer message for a file that is already reported. A fault in a picture the export
// names counts as well and also holds back the second stage.
void Checker::checkArmature(const req::Armature& a) {
    const std::string& rel = a.path;
    if (!exists(rel, "armature export")) return;
    const size_t before = problems_.size();
    checkArmatureExport(a);
    if (problems_.size() != before) return;
    // The game's reader has the last word on a file the checks above let through.
    std::vector<std::uint8_t> bytes;
    readBytes(root_ / rel, bytes);
    px::ArmatureFile game = px::parseArmatureFile(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), rel);
    if (!game.ok()) problem(rel, "the game refuses it: " + game.error);
}

void Checker::checkArmatureExport(const req::Armature& a) {
    const std::string& rel = a.path;
    nlohmann::json doc;
    {
        std::ifstream in(root_ / rel, std::ios::binary);
        try {
            doc = nlohmann::json::parse(in);
        } catch (const std::exception& e) {
            std::string msg = e.what();
            // Messages of the json library begin with an identifier in square brackets. Cutting
            // through the first "] " leaves the readable part; without a match the message stays
            // whole.
            if (auto p = msg.find("] "); p != std::string::npos) msg = msg.substr(p + 2);
            problem(rel, "is not valid JSON: " + msg);
            return;
        }
    }
    if (!doc.is_object()) {
        problem(rel, "must be a JSON object");
        return;
    }
    // A missing key gives an empty string and a wrong type gives nothing. Both differ from the
    // expected text, so one comparison covers all three faults.
    if (stringKey(doc, "format") != "pebblox-armature")
        problem(rel, "\"format\" must be \"pebblox-armature\" (see docs/formats.md)");
    if (!doc.contains("version") || !doc["version"].is_number_integer() ||
        doc["version"].get<std::int64_t>() != 1)
        problem(rel, "\"version\" must be 1");
    if (!doc.contains("armatures") || !doc["armatures"].is_array()) {
        problem(rel, "has no \"armatures\" array");
        return;
    }
    const nlohmann::json* arm = nullptr;
    for (const auto& x : doc["armatures"])
        if (x.is_object() && stringKey(x, "name") == a.name) arm = &x;
    if (!arm) {
        problem(rel,
                "has no armature named " + quote(a.name) + "; the game creates it by that name");
        return;
    }
    const std::string where = "armature " + quote(a.name);
    const auto& A = *arm;
    if (!A.contains("box") || !A["box"].is_array() || A["box"].size() != 4) {
        problem(rel, where + ": \"box\" must be [x, y, width, height] (the tap target)");
    } else {
        // nums has to be known before the sizes are read: the || below stops at the first true
        // term, so get is never called on a value that is not a number.
        bool nums = true;
        for (const auto& v : A["box"]) nums &= v.is_number();
        if (!nums || A["box"][2].get<double>() <= 0 || A["box"][3].get<double>() <= 0)
            problem(rel,
                    where + ": \"box\" must hold four numbers with a positive width and height");
    }
    // Filled completely before parents are checked, so a bone may name a parent that appears later
    // in the array. The tracks below use the same set.
    std::set<std::string> bones;
    if (!A.contains("bones") || !A["bones"].is_array() || A["bones"].empty()) {
        problem(rel, where + " has no bones");
    } else {
        for (const auto& b : A["bones"]) {
            if (!b.is_object() || !b.contains("name") || !b["name"].is_string()) {
                problem(rel, where + ": every bone needs a \"name\"");
                continue;
            }
            const std::string bn = b["name"];
            if (!bones.insert(bn).second)
                problem(rel, where + ": two bones are named " + quote(bn));
        }
        const std::string dir = parentDir(rel);
        for (const auto& b : A["bones"]) {
            // Skips the entries that the first pass has reported, without repeating the message.
            if (!b.is_object() || !b.contains("name") || !b["name"].is_string()) continue;
            const std::string bn = b["name"];
            const auto parent = stringKey(b, "parent");
            const auto image = stringKey(b, "image");
            if (!parent || !image) {
                problem(rel, where + ": bone " + quote(bn) + ": \"" +
                                 (parent ? "image" : "parent") + "\" must be a string");
                continue;
            }
            // An absent or empty parent is allowed and not looked up; the same goes for an image.
            if (!parent->empty() && !bones.count(*parent))
                problem(rel, where + ": bone " + quote(bn) + " names the parent " + quote(*parent) +
                                 ", which does not exist");
            if (!image->empty() && safeName(rel, *image, "image of bone " + quote(bn)))
                checkPicture(joinPath(dir, *image), 0, 0,
                             "image of bone " + quote(bn) + " of " + rel);
        }
    }
    std::set<std::string> anims;
    if (A.contains("animations") && A["animations"].is_array()) {
        for (const auto& an : A["animations"]) {
            if (!an.is_object()) continue;
            const auto named = stringKey(an, "name");
            if (!named) {
                problem(rel, where + ": the \"name\" of an animation must be a string");
                continue;
            }
            const std::string name = *named;
            // The name is stored before the other fields are checked, so an animation with a
            // faulty track is not also reported as missing at the end.
            anims.insert(name);
            const std::string aw = where + " animation " + quote(name);
            if (!an.contains("duration") || !an["duration"].is_number() ||
                an["duration"].get<double>() <= 0)
                problem(rel, aw + ": \"duration\" must be a positive number of seconds");
            if (!an.contains("loop") || !an["loop"].is_boolean())
                problem(rel, aw + ": \"loop\" must be true or false");
            if (!an.contains("tracks") || !an["tracks"].is_array()) {
                problem(rel, aw + " has no \"tracks\" array");
                continue;
            }
            for (const auto& tr : an["tracks"]) {
                // A track that is not an object, or has no usable bone name, becomes an empty name
                // here. The lookup then reports it, instead of the access throwing.
                const std::string bone =
                    tr.is_object() ? stringKey(tr, "bone").value_or("") : std::string();
                if (!bones.count(bone))
                    problem(rel, aw + ": a track names the bone " + quote(bone) +
                                     ", which does not exist");
                if (!tr.is_object() || !tr.contains("keys") || !tr["keys"].is_array() ||
                    tr["keys"].empty()) {
                    problem(rel, aw + ": the track of bone " + quote(bone) + " has no keys");
                    continue;
                }
                // last is compared only from the second key on, as first guards it, so its
                // starting value has no effect.
                double last = -1;
                bool first = true;
                for (const auto& k : tr["keys"]) {
                    if (!k.is_object() || !k.contains("t") || !k["t"].is_number()) {
                        problem(rel, aw + ": a key of bone " + quote(bone) + " has no time \"t\"");
                        // Without a time there is nothing to compare the next key with, so the
                        // remaining keys of this track are left out.
                        break;
                    }
                    double t = k["t"].get<double>();
                    if (first && t != 0)
                        problem(rel,
                                aw + ": the first key of bone " + quote(bone) + " must be at t 0");
                    // Equal times are allowed: 0, 0.5, 0.5 passes, while 0, 0.5, 0.4 is reported.
                    if (!first && t < last)
                        problem(rel, aw + ": the keys of bone " + quote(bone) +
                                         " are not in ascending time");
                    first = false;
                    last = t;
                    if (k.contains("image") && k["image"].is_string() &&
                        !k["image"].get<std::string>().empty()) {
                        const std::string img = k["image"];
                        if (safeName(rel, img, "key image of bone " + quote(bone)))
                            checkPicture(joinPath(parentDir(rel), img), 0, 0,
                                         "key image of bone " + quote(bone) + " of " + rel);
                    }
                }
            }
        }
    }
    // Runs even when "animations" is missing or not an array. The set is then empty, and each
    // animation the game plays is reported by name.
    for (const std::string& n : a.animations)
        if (!anims.count(n))
            problem(rel, where + " has no animation " + quote(n) + "; the game plays it");
}

// Checks a particle system. Only "texture" and a duration that is not negative are required; the
// other keys may be absent and are tested just for their type when present. The texture is looked
// up next to the property list.
void Checker::checkParticle(const std::string& rel) {
    const Value* root = loadPlist(rel, "particle system");
    if (!root) return;
    if (!root->isDict()) {
        problem(rel, "a particle system must be a dictionary");
        return;
    }
    const Value* tex = key(rel, *root, "texture", Kind::String, "the particle system");
    if (tex && safeName(rel, tex->str(), "texture"))
        checkPicture(joinPath(parentDir(rel), tex->str()), 0, 0,
                     "particle texture named by " + rel);
    for (const char* k :
         {"maxParticles", "emissionRate", "duration", "life", "lifeVariance", "angle",
          "angleVariance", "speed", "speedVariance", "gravityX", "gravityY", "positionVarianceX",
          "positionVarianceY", "startSize", "startSizeVariance", "endSize"}) {
        const Value* v = root->find(k);
        if (v && !v->asReal()) problem(rel, "key " + quote(k) + " must be a number");
    }
    const Value* d = root->find("duration");
    double duration = d && d->asReal() ? *d->asReal() : -1;
    // A missing duration is treated as -1, and any negative value means endless emission. A
    // duration of 0 is finite and passes.
    if (duration < 0)
        problem(
            rel,
            "\"duration\" is " + std::string(d ? "negative" : "missing (default -1)") +
                ", so the system emits for ever; the game sets it to remove itself when finished, "
                "so it needs a finite duration");
    if (const Value* m = root->find("maxParticles"); m && m->asInteger() && *m->asInteger() < 1)
        problem(rel, "\"maxParticles\" must be at least 1");
    for (const char* k : {"startColor", "endColor"}) {
        const Value* c = root->find(k);
        if (!c) continue;
        // The number of elements is tested first, and the loop runs only on an array of four. The
        // values are checked for being numbers, not for lying between 0 and 1.
        bool ok = c->isArray() && c->items().size() == 4;
        if (ok)
            for (const Value& x : c->items()) ok &= x.asReal().has_value();
        if (!ok)
            problem(rel,
                    "key " + quote(k) + " must be an array of 4 numbers (r, g, b, a from 0 to 1)");
    }
    if (const Value* a = root->find("additive"); a && a->kind() != Kind::Bool)
        problem(rel, "key \"additive\" must be <true/> or <false/>");
}

// Runs every check once, in an order that matters. pictures() comes first because it is the list
// that demands exact sizes: checkPicture ignores all but the first call for a path, so a sequence
// or layout that reached the same file earlier, with size 0, would cancel the size check. Sounds,
// videos and fonts are tested here only for presence, and checkMedia then works on the same root
// and problem list.
void Checker::checkAll() {
    for (const auto& p : req::pictures()) checkPicture(p.path, p.width, p.height);
    for (const auto& s : req::sequences()) checkSequence(s);
    for (const auto& a : req::atlases()) checkAtlas(a);
    for (const auto& l : req::layouts()) checkLayout(l);
    checkAnimation2();
    checkThemeData();
    checkCurCardIds();
    checkCardList();
    checkJigsawLayout();
    for (const auto& a : req::armatures()) checkArmature(a);
    for (const auto& p : req::particles()) checkParticle(p);
    for (const auto& s : req::sounds()) exists(s, "sound");
    for (const auto& v : req::videos()) exists(v, "video");
    for (const auto& f : req::fonts()) exists(f, "font");
    checkMedia(root_, problems_);
}

}  // namespace assets
