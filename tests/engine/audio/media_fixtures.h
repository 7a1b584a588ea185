// Small sound and video files made at test time with the ffmpeg command-line tool.
// Files are kept per build directory and made once: every test process asks for them.
#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace px::test {

// Runs a program found on PATH with its arguments (no shell) and waits for it.
// Returns the exit status, or -1 when it could not be run.
inline int runProgram(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    int r = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (r != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::filesystem::path fixtureDir() {
    const char* build = std::getenv("PEBBLOX_BUILD_DIR");
    std::filesystem::path dir = build ? std::filesystem::path(build) / "test-media" / "av"
                                      : std::filesystem::temp_directory_path() / "pebblox-av-media";
    std::filesystem::create_directories(dir);
    return dir;
}

// Makes fixtureDir()/name with ffmpeg unless it is there already. The file is written under a
// private name and renamed, so test processes running side by side never see half a file.
// Returns the file, or an empty path when ffmpeg failed.
inline std::filesystem::path makeMedia(const std::string& name,
                                       const std::vector<std::string>& ffmpegArgs) {
    std::filesystem::path out = fixtureDir() / name;
    if (std::filesystem::exists(out)) return out;
    std::filesystem::path tmp = fixtureDir() / ("tmp-" + std::to_string(getpid()) + "-" + name);
    std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-v", "error", "-y"};
    argv.insert(argv.end(), ffmpegArgs.begin(), ffmpegArgs.end());
    argv.insert(argv.end(), {"-threads", "1", "-bitexact", tmp.string()});
    if (runProgram(argv) != 0) return {};
    std::filesystem::rename(tmp, out);
    return out;
}

// A sine tone of the given length as MP3.
inline std::filesystem::path makeTone(const std::string& name, double seconds, int hz = 440) {
    return makeMedia(
        name, {"-f", "lavfi", "-i",
               "sine=frequency=" + std::to_string(hz) + ":duration=" + std::to_string(seconds),
               "-c:a", "libmp3lame", "-b:a", "64k"});
}

// Writes bytes to fixtureDir()/name (damaged and empty files), by rename as above.
inline std::filesystem::path writeFile(const std::string& name, const std::string& bytes) {
    std::filesystem::path out = fixtureDir() / name;
    std::filesystem::path tmp = fixtureDir() / ("tmp-" + std::to_string(getpid()) + "-" + name);
    {
        std::ofstream f(tmp, std::ios::binary);
        f << bytes;
    }
    std::filesystem::rename(tmp, out);
    return out;
}

// The first n bytes of a file.
inline std::string headOf(const std::filesystem::path& file, size_t n) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes(n, '\0');
    in.read(bytes.data(), std::streamsize(n));
    bytes.resize(size_t(in.gcount()));
    return bytes;
}

}  // namespace px::test
