// Pictures of the card album for looking at it: all cards dark, some bright, and an enlarged
// card in Chinese and in English, at 4:3, 3:2 and 16:9. Needs EGL's surfaceless platform.
//   cards_album_shots ASSET_PACK OUT_DIR
#include <cstdio>
#include <memory>
#include <string>

#include "app/global.h"
#include "cards/card_list_scene.h"
#include "cards/card_store.h"
#include "engine/animation/scene_assets.h"
#include "engine/harness/harness.h"
#include "engine/resources/file_system.h"
#include "engine/resources/sprite_frame_cache.h"
#include "engine/resources/texture_cache.h"
#include "engine/widgets/widget_scroll_view.h"
#include "maps/map_layer.h"
#include "tests/shots/shooter.h"

namespace {

// A plain opener holding the card atlases as a map does.
class Opener : public MapLayer {
  public:
    Opener() {
        addChild(px::LayerColor::create({90, 140, 90, 255}));
        assets.addAtlas(cards::kBrightAtlas);
        assets.addAtlas(cards::kDarkAtlas);
    }
    // Members are built before the constructor body runs, so the body can already add atlases to
    // this one.
    px::SceneAssets assets{this, px::services().frames(), px::services().armatures()};
};

}  // namespace

int main(int argc, char** argv) {
    // The exit status is 2 for wrong arguments, 1 when the shooter is not ready or counted a
    // failure, and 0 otherwise.
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s ASSET_PACK OUT_DIR\n", argv[0]);
        return 2;
    }
    px::shots::Shooter shooter("cards_album_shots", argv[2]);
    if (!px::shots::ready(shooter, "cards_album_shots")) return 1;
    px::FileSystem::setAssetRoot(argv[1]);
    auto shot = [&](px::Harness& h, int w, int hgt, const std::string& name) {
        shooter.shot(*h.scene(), w, hgt, name);
    };

    struct Aspect {
        const char* name;
        int w, h;
    };
    // Each aspect gives five pictures: four in the Chinese pass (dark, some bright, the same at
    // the bottom, enlarged) and one enlarged in English.
    for (Aspect a :
         {Aspect{"4x3", 1024, 768}, Aspect{"3x2", 1440, 960}, Aspect{"16x9", 1600, 900}}) {
        for (AudioType language : {AUDIO_CHINESE, AUDIO_ENGLISH}) {
            const std::string lang = language == AUDIO_CHINESE ? "zh" : "en";
            // The reset comes before the language is set, so that it cannot undo the choice.
            Global::resetForNewProcess();
            Global::getInstance()->setLangueType(language);
            px::HarnessOptions o;
            o.frameWidth = a.w;
            o.frameHeight = a.h;
            px::Harness h(o);
            auto scene = px::Scene::create();
            auto opener = px::make<Opener>();
            scene->addChild(opener.get());
            h.director().runWithScene(scene.get());
            h.frames(1);
            const std::string base = std::string(a.name) + "-" + lang;

            // The all-dark picture has to be taken before the collectCard calls below. Its album
            // is removed so that the next one does not open on top of it.
            if (language == AUDIO_CHINESE) {
                auto album = CardListScene::createLayer(1);
                opener->addChild(album.get(), CardListScene::kZ, CardListScene::kTag);
                h.frames(2);
                shot(h, a.w, a.h, std::string(a.name) + "-dark");
                album->removeFromParent();
            }
            // An album picks its bright and dark frames while it is built, so the cards are
            // collected first and a new album is made after. Card 5 must stay in this list,
            // because the enlarged picture taps it.
            for (int n : {1, 3, 5, 6, 10, 13, 20}) cards::collectCard(n);
            auto album = CardListScene::createLayer(1);
            opener->addChild(album.get(), CardListScene::kZ, CardListScene::kTag);
            h.frames(2);
            if (language == AUDIO_CHINESE) {
                shot(h, a.w, a.h, std::string(a.name) + "-some-bright");
                // Scrolled to the last rows.
                album->cardScroll->jumpToBottom();
                h.frames(1);
                shot(h, a.w, a.h, std::string(a.name) + "-some-bright-bottom");
                // Card 5 lies at y 1862 in a container 2800 high. The view shows 1520 to 2800 at
                // the top but 0 to 1280 at the bottom, so without this jump the tap would miss the
                // card.
                album->cardScroll->jumpToTop();
                h.frames(1);
            }
            px::Node* card = album->cardScroll->getInnerContainer()->getChildByTag(5);
            h.tap(album->cardScroll->getInnerContainer()->convertToWorldSpace(card->getPosition()));
            // One second covers the growth of the card and its names, which appear 0.8 s after the
            // tap.
            h.advance(1.0);
            shot(h, a.w, a.h, base + "-enlarged");
        }
    }
    return shooter.failures() == 0 ? 0 : 1;
}
