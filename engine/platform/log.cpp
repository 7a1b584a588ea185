/*
 * Formats each line once, then hands it to stderr, if switched on, and to the sinks in the order
 * they were added. One mutex guards the process-wide state, which every function here reaches
 * through state().
 */
#include "engine/platform/log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

namespace px {

namespace {
struct LogState {
    std::mutex mutex;
    std::vector<std::pair<int, LogSink>> sinks;
    int nextId = 1;
    bool toStderr = true;
};
LogState& state() {
    // Built on first use, so logging works even from another file's static initialiser.
    static LogState s;
    return s;
}

std::string format(const char* fmt, va_list ap) {
    va_list copy;
    // Measuring uses up an argument list, so it works on a copy and ap stays fresh for the real
    // write.
    va_copy(copy, ap);
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n < 0) return fmt;
    // One extra char for the terminating zero: a 5-character line is written into 6, then cut to
    // 5.
    std::string out(size_t(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), fmt, ap);
    out.resize(size_t(n));
    return out;
}

void emit(const std::string& line) {
    auto& s = state();
    // Sinks are copied under the lock and called after it is released, so a sink may itself log or
    // remove sinks without deadlock.
    std::vector<LogSink> sinks;
    bool toStderr;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        for (auto& [id, sink] : s.sinks) sinks.push_back(sink);
        toStderr = s.toStderr;
    }
    if (toStderr) std::fprintf(stderr, "%s\n", line.c_str());
    for (auto& sink : sinks) sink(line);
}
}  // namespace

void log(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string line = format(fmt, ap);
    va_end(ap);
    emit(line);
}

void systemLog(const char* tag, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string line = format(fmt, ap);
    va_end(ap);
    emit(std::string(tag) + ": " + line);
}

int addLogSink(LogSink sink) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    int id = s.nextId++;
    s.sinks.emplace_back(id, std::move(sink));
    return id;
}

void removeLogSink(int id) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::erase_if(s.sinks, [id](auto& p) { return p.first == id; });
}

void setLogToStderr(bool on) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.toStderr = on;
}

}  // namespace px
