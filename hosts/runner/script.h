// Session scripts: one command per line, '#' starts a comment. Coordinates are design
// coordinates (origin bottom-left, y up).
#pragma once
#include <string>
#include <vector>

namespace pebblox {

enum class ScriptOp {
    Wait,           // wait S
    Tap,            // tap X Y
    Press,          // press X Y
    Move,           // move X Y
    Release,        // release X Y
    Drag,           // drag X1 Y1 X2 Y2 S
    KeyBack,        // key back
    Background,     // background
    Foreground,     // foreground
    MovieEnd,       // movie-end
    ShareComplete,  // share-complete
    Close,          // close
    HostMissing,    // host-missing METHOD
    Shot,           // shot NAME
    ExpectScene,    // expect-scene NAME
};

struct ScriptCommand {
    ScriptOp op;
    std::vector<double> numbers;
    std::string text;  // METHOD or NAME
    int line = 0;      // 1-based line in the file
};

struct ScriptError {
    int line = 0;
    std::string message;  // "line 3: unknown command 'jump'"
};

struct Script {
    std::vector<ScriptCommand> commands;
    std::vector<ScriptError> errors;
    bool ok() const { return errors.empty(); }
};

// Longest wait or drag, in seconds, that a line may ask for.
inline constexpr double kMaxDuration = 3600;
// Farthest from the origin, in design units, that a coordinate may lie (the screen is about
// 2000 across; a far larger number would overflow the float a touch is made of).
inline constexpr double kMaxCoordinate = 100000;

// Whether a shot name is a plain file name: letters, digits, '-', '_' and '.', not "." or "..".
bool isSafeShotName(const std::string& name);
// Parses a whole script; every bad line is reported, none is run.
Script parseScript(const std::string& text);
// Writes one command back as a line that parseScript reads to the same command.
std::string formatCommand(const ScriptCommand& c);

}  // namespace pebblox
