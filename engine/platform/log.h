// Debug log and the stand-in for the Android system log.
// Before changing the engine, read CONTRIBUTING.md.
#pragma once
#include <functional>
#include <string>

namespace px {

// Writes one printf-style line to the debug log (stderr by default, plus every sink).
void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Writes one line to the system log under a tag (the Android log on a device).
void systemLog(const char* tag, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

using LogSink = std::function<void(const std::string& line)>;
// Adds a sink that receives every debug line (and system-log lines as "tag: text").
// Returns an id for removeLogSink.
int addLogSink(LogSink sink);
void removeLogSink(int id);
// Whether lines are also written to stderr (on by default; tests turn it off).
void setLogToStderr(bool on);

}  // namespace px
