// The game over a store whose disk fills up: the card a won game awards is not reported as kept
// when its write fails, the game goes on to its end, and the card is written at the next award
// once the disk has room again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "cards/card_store.h"
#include "engine/storage/store.h"
#include "tests/engine/storage/faulty_vfs.h"
#include "tests/games/shadow_fixture.h"

namespace pebblox_test {
namespace {

class ReliabilityStoreFaults : public ShadowTest {
  protected:
    // Plays shadow theme t to the end of its reward.
    void win(int t) {
        open(t);
        waitReady();
        placeAll();
        h->advance(kToVideo + 3.0 + 4.5);
    }
    // The entries a new launch reads from the file.
    static bool onDisk(const std::filesystem::path& file, const char* key) {
        px::Store fresh(file);
        return fresh.getBool(key);
    }
};

TEST_F(ReliabilityStoreFaults, AFailedAwardIsKeptForTheSessionAndWrittenAtTheNextAward) {
    px::testing::VfsFaults faults;
    const std::filesystem::path file = std::filesystem::path(::testing::TempDir()) /
                                       ("pebblox-faulty-" + std::to_string(getpid()) + ".sqlite");
    std::filesystem::remove(file);
    px::HarnessOptions options;
    options.storeFile = file;
    options.storeVfs = px::testing::faultyVfs(&faults);
    boot(options);
    start(ShadowScene::createScene(0));
    px::Store* store = &h->store();
    ASSERT_TRUE(store->isPersistent());

    faults.diskFull = true;
    h->clearLog();
    win(0);  // awards card 1
    EXPECT_TRUE(cards::isCardCollected(1)) << "the session keeps the card";
    EXPECT_EQ(store->pendingWrites(), 1u);
    EXPECT_FALSE(cards::collectCard(1)) << "a write that cannot be made durable says so";
    EXPECT_TRUE(h->logContains("store: writing card_1")) << "the failed write is in the log";
    EXPECT_TRUE(game->isMenuReady) << "the game went on to its end";
    EXPECT_TRUE(game->getChildByTag(ShadowScene::kReplayMenuTag)->isVisible());
    faults.diskFull = false;
    EXPECT_FALSE(onDisk(file, "card_1")) << "nothing was written, so nothing may claim it was";

    win(4);  // awards card 6, and card 1 goes with it
    EXPECT_EQ(store->pendingWrites(), 0u);
    EXPECT_TRUE(onDisk(file, "card_1"));
    EXPECT_TRUE(onDisk(file, "card_6"));
    h.reset();
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + suffix);
}

}  // namespace
}  // namespace pebblox_test
