// The store under SIGKILL: a child process writes entries and reports each write the store
// acknowledged; the parent kills it at a seeded random moment, then opens the store as the next
// launch would. Every acknowledged entry must be there and the file must open as it is (not
// moved aside). The suite kills a few children; the long run (README.md) a thousand:
//   PEBBLOX_KILLS=1000 ctest --test-dir build-<you> -R ReliabilityStoreKill
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "engine/platform/log.h"
#include "engine/storage/store.h"

namespace fs = std::filesystem;

namespace {

std::string entryKey(int i) {
    return "card_" + std::to_string(i);
}

// The child: writes entries from `first` on and sends each acknowledged number down `fd`.
[[noreturn]] void writeUntilKilled(const fs::path& file, int first, int fd) {
    px::Store store(file);
    if (!store.isPersistent()) _exit(2);
    for (int i = first;; ++i) {
        if (!store.setBool(entryKey(i), true) || !store.setInt("last", i)) _exit(3);
        if (write(fd, &i, sizeof i) != sizeof i) _exit(4);
    }
}

struct Round {
    int acknowledged = 0;  // highest number acknowledged, 0 when none
    std::string error;
};

Round killOnce(const fs::path& file, int first, std::mt19937& rng) {
    Round r;
    int fds[2];
    if (pipe(fds) != 0) return {0, "no pipe"};
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        writeUntilKilled(file, first, fds[1]);
    }
    close(fds[1]);
    // Let a seeded number of writes be acknowledged, then kill at a seeded moment within the
    // writes that follow (most land inside a transaction or its sync).
    const int wanted = int(rng() % 8);
    for (int got = 0, i; got < wanted && read(fds[0], &i, sizeof i) == sizeof i; ++got)
        r.acknowledged = i;
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % 3000));
    kill(pid, SIGKILL);
    // Acknowledgements sent before the kill are still in the pipe.
    for (int i; read(fds[0], &i, sizeof i) == sizeof i;) r.acknowledged = i;
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFSIGNALED(status))
        r.error = "the writer ended by itself with status " + std::to_string(WEXITSTATUS(status));
    return r;
}

}  // namespace

TEST(ReliabilityStoreKill, EveryAcknowledgedWriteSurvivesAKill) {
    const char* env = std::getenv("PEBBLOX_KILLS");
    const int kills = env ? std::atoi(env) : 6;
    std::string t = (fs::temp_directory_path() / "pebblox-kill-XXXXXX").string();
    const fs::path dir = mkdtemp(t.data());
    const fs::path file = dir / "store.sqlite";
    std::mt19937 rng(20240611);
    px::setLogToStderr(false);
    int next = 1, survived = 0;
    for (int k = 0; k < kills; ++k) {
        Round r = killOnce(file, next, rng);
        ASSERT_EQ(r.error, "") << "kill " << k;
        px::Store store(file);
        ASSERT_TRUE(store.isPersistent()) << "kill " << k;
        ASSERT_FALSE(store.setAside()) << "kill " << k << ": the file was moved aside";
        for (int i = next; i <= r.acknowledged; ++i)
            ASSERT_TRUE(store.getBool(entryKey(i))) << "kill " << k << ": entry " << i << " lost";
        const int last = store.getInt("last", 0);
        ASSERT_GE(last, r.acknowledged) << "kill " << k;
        // The next child goes on after whatever was kept (acknowledged or not).
        next = std::max(last, r.acknowledged) + 1;
        ++survived;
    }
    px::setLogToStderr(true);
    std::printf("store: %d kills survived, %d entries written\n", survived, next - 1);
    fs::remove_all(dir);
}
