/*
 * Finds and runs external programs without a shell, and spreads jobs over threads. runProcess
 * resolves the program with findProgram, spawns it with its output going to a log file, lets the
 * caller's callback write its input, then waits; after a bad exit it builds a message from the
 * status and the tail of that log. runJobs starts workers that share an index counter and a locked
 * queue of results, which the calling thread empties.
 */
#include "tools/assets/media/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

extern char** environ;

namespace assets::media {

// A name with a slash is taken as a path and only tested; otherwise the first PATH directory
// holding an executable entry of that name wins.
std::filesystem::path findProgram(const std::string& program) {
    if (program.find('/') != std::string::npos)
        return access(program.c_str(), X_OK) == 0 ? program : "";
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::stringstream ss(dirs);
    std::string dir;
    while (std::getline(ss, dir, ':')) {
        if (dir.empty()) continue;
        std::filesystem::path candidate = std::filesystem::path(dir) / program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

// write may take fewer bytes than asked, so the pointer and the remaining size advance by what was
// taken until nothing is left. A size of 0 succeeds without a write.
bool writeAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        size -= size_t(n);
    }
    return true;
}

namespace {

std::string tailOf(const std::filesystem::path& file, size_t maxChars) {
    std::ifstream f(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (text.size() > maxChars) text = "..." + text.substr(text.size() - maxChars);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    for (char& c : text)
        if (c == '\n') c = ' ';
    return text;
}

}  // namespace

ProcessResult runProcess(const std::vector<std::string>& argv, const std::filesystem::path& logFile,
                         const std::function<bool(int fd)>& feed) {
    ProcessResult result;
    if (argv.empty()) {
        result.failure = "no program";
        return result;
    }
    std::filesystem::path exe = findProgram(argv[0]);
    if (exe.empty()) {
        result.failure = argv[0] + " not found on PATH";
        return result;
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    int pipeFds[2] = {-1, -1};
    // Close-on-exec keeps both pipe ends out of children that other threads spawn meanwhile; a
    // stray copy of the write end would keep this child from seeing the end of its input.
    if (feed && pipe2(pipeFds, O_CLOEXEC) != 0) {
        result.failure = std::string("pipe: ") + std::strerror(errno);
        return result;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (feed) {
        posix_spawn_file_actions_adddup2(&actions, pipeFds[0], 0);
    } else {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // The actions run in the order they were added, so descriptor 1 is already the log when 2 is
    // copied from it.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    // A child inherits the signal mask of the thread that spawns it, and runJobs' workers block
    // SIGPIPE. The empty mask and the default action give the child ordinary SIGPIPE behaviour
    // again.
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    int rc = posix_spawn(&pid, exe.c_str(), &actions, &attr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // While the parent still held a read end, writing to a dead child would fill the pipe and
    // block instead of failing with EPIPE.
    if (feed) close(pipeFds[0]);
    if (rc != 0) {
        if (feed) close(pipeFds[1]);
        result.failure = argv[0] + ": cannot start: " + std::strerror(rc);
        return result;
    }
    bool fed = true;
    if (feed) {
        fed = feed(pipeFds[1]);
        // Closing the write end is what signals end of input. It must precede waitpid, or a child
        // reading to the end and this thread would wait for each other.
        close(pipeFds[1]);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            result.failure = argv[0] + ": waitpid: " + std::strerror(errno);
            return result;
        }
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && fed) {
        result.ok = true;
        return result;
    }
    std::ostringstream why;
    why << argv[0];
    if (WIFEXITED(status))
        why << " exited with status " << WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        why << " killed by signal " << WTERMSIG(status);
    if (!fed) why << " (its input could not be written)";
    std::string tail = tailOf(logFile, 400);
    if (!tail.empty()) why << ": " << tail;
    result.failure = why.str();
    return result;
}

void runJobs(std::vector<Job> jobs, unsigned threads,
             const std::function<void(const std::string& what, const std::string& error)>& done) {
    if (jobs.empty()) return;
    if (threads == 0) threads = 1;
    threads = std::min<unsigned>(threads, unsigned(jobs.size()));
    std::atomic<size_t> next{0};
    std::mutex mutex;
    std::condition_variable cv;
    std::deque<std::pair<std::string, std::string>> finished;

    auto worker = [&] {
        sigset_t pipeOnly;
        sigemptyset(&pipeOnly);
        sigaddset(&pipeOnly, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeOnly, nullptr);
        for (;;) {
            // The atomic increment hands each index to one worker; an index past the end means
            // that no work is left.
            size_t i = next.fetch_add(1);
            if (i >= jobs.size()) return;
            std::string error;
            try {
                error = jobs[i].run();
            } catch (const std::exception& e) {
                error = e.what();
            }
            std::lock_guard lock(mutex);
            finished.emplace_back(jobs[i].what, std::move(error));
            cv.notify_one();
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) pool.emplace_back(worker);
    for (size_t reported = 0; reported < jobs.size(); ++reported) {
        std::unique_lock lock(mutex);
        cv.wait(lock, [&] { return !finished.empty(); });
        auto item = std::move(finished.front());
        finished.pop_front();
        // The lock is released before the callback, so a slow `done` does not hold up workers that
        // have results to queue.
        lock.unlock();
        done(item.first, item.second);
    }
    for (auto& t : pool) t.join();
}

}  // namespace assets::media
