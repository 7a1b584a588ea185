// Running external programs (espeak-ng, lame, ffmpeg) without a shell, and a small job pool.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace assets::media {

// The absolute path of `program` found on PATH, or empty when it is not there.
std::filesystem::path findProgram(const std::string& program);

struct ProcessResult {
    bool ok = false;      // started and exited with status 0
    std::string failure;  // why not, with the tail of the program's output
};

// Runs argv (argv[0] looked up on PATH) with posix_spawn: no shell, arguments passed as they are.
// Its stdout and stderr go to `logFile`. When `feed` is set, the child's stdin is a pipe and
// `feed` is called with its write end (return false to give up); otherwise stdin is /dev/null.
// The calling thread should block SIGPIPE (the job pool's threads do) so that a child that
// dies early makes writes fail with EPIPE instead of ending the process.
ProcessResult runProcess(const std::vector<std::string>& argv, const std::filesystem::path& logFile,
                         const std::function<bool(int fd)>& feed = {});

// Writes all of `size` bytes to `fd`, retrying on EINTR; false on error.
bool writeAll(int fd, const void* data, size_t size);

// One unit of work: returns an empty string on success or an error message.
struct Job {
    std::string what;  // shown by the progress reporter
    std::function<std::string()> run;
};

// Runs the jobs on `threads` worker threads (SIGPIPE blocked in each). `done` is called on the
// calling thread, in completion order, once per job with its description and result.
void runJobs(std::vector<Job> jobs, unsigned threads,
             const std::function<void(const std::string& what, const std::string& error)>& done);

}  // namespace assets::media
