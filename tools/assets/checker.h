// The asset checker: reads an asset tree and reports everything the game would miss or choke
// on, one plain line per problem, each starting with the path it is about.
#pragma once

#include "tools/assets/plist.h"
#include "tools/assets/requirements.h"

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace assets {

class Checker {
  public:
    explicit Checker(std::filesystem::path root) : root_(std::move(root)) {}

    // Every check below, then the media check (sounds, videos and fonts decode) when the
    // media part is built in.
    void checkAll();

    // The problems found so far, in the order found.
    const std::vector<std::string>& problems() const { return problems_; }
    // How many files were looked at.
    int filesChecked() const { return static_cast<int>(seen_.size()); }

    // Single checks, usable on a partial tree (the tests use small fixtures).
    void checkPicture(const std::string& rel, int width = 0, int height = 0,
                      const std::string& why = "");
    void checkSequence(const req::Sequence& seq);
    void checkAtlas(const req::Atlas& atlas);
    void checkLayout(const req::Layout& layout);
    void checkAnimation2();
    void checkThemeData();  // yingzi_Plist.plist and the theme atlases it names
    void checkCurCardIds();
    void checkCardList();      // cardList.plist and the voice files it names
    void checkJigsawLayout();  // pintu1.plist and the four PintuList atlases
    void checkArmature(const req::Armature& armature);
    void checkArmatureExport(const req::Armature& armature);  // the requirement checks
    void checkParticle(const std::string& rel);
    void checkFile(const std::string& rel, const std::string& kind);  // exists and is not empty

  private:
    struct AtlasInfo {
        bool ok = false;
        std::set<std::string> frames;
        std::set<std::string> reported;  // missing frames already reported
    };

    void problem(const std::string& rel, const std::string& what);
    bool exists(const std::string& rel, const std::string& kind, const std::string& why = "");
    // Parses a plist once; reports a missing or broken file once. Null when unusable.
    const plist::Value* loadPlist(const std::string& rel, const std::string& why = "");
    const AtlasInfo& loadAtlas(const std::string& rel);
    bool atlasHasFrame(const std::string& atlasRel, const std::string& frame,
                       const std::string& why);
    bool safeName(const std::string& rel, const std::string& name, const std::string& what);
    // Reads an integer-like value; reports a problem naming `where` when it is not one.
    std::optional<long long> intKey(const std::string& rel, const plist::Value& dict,
                                    const std::string& key, const std::string& where);
    const plist::Value* key(const std::string& rel, const plist::Value& dict,
                            const std::string& key, plist::Value::Kind kind,
                            const std::string& where);

    std::filesystem::path root_;
    std::vector<std::string> problems_;
    std::set<std::string> seen_;
    std::map<std::string, bool> pictureOk_;
    std::map<std::string, std::optional<plist::Value>> plists_;
    std::map<std::string, AtlasInfo> atlases_;
};

// Joins a directory of the tree and a file name the way the game does ("a/b/" + "c.png"),
// normalising "./" and "//".
std::string joinPath(const std::string& dir, const std::string& name);

}  // namespace assets
