// The automation protocol: the running game answers one JSON request per line with one JSON
// answer per line, so that tests and people can read the screen as a tree and touch nodes by
// name. `pebblox --headless --serve` runs it on standard input and output.
#pragma once
#include <cstddef>
#include <string>

#include "hosts/desktop/options.h"

namespace pebblox {

class Session;
class ShotTaker;

class Protocol {
  public:
    // `shots` is where "shot" writes; nullptr when no --shots folder was given.
    Protocol(Session& session, ShotTaker* shots);

    // Carries out one request line and gives its answer, one JSON object without a newline.
    // Every line gets an answer: a line that is not a good request answers ok false with one
    // sentence saying why, and the session goes on.
    std::string answer(const std::string& line);
    // True after "quit" or "close", or once the engine has ended: nothing more is read.
    bool finished() const;

    // The longest request line read whole; a longer one is answered as an error.
    static constexpr size_t kMaxLine = 1 << 20;
    // How deeply arrays and objects may nest in a request.
    static constexpr int kMaxDepth = 32;

  private:
    struct Request;
    bool carryOut(Request& r);

    Session& session_;
    ShotTaker* shots_;
    bool quit_ = false;
};

// Launches the game and serves the protocol on stdin and stdout until the input ends or the
// session is ended. Only answers reach stdout; anything else written there goes to stderr.
// Returns the exit status: 0 when the session ended, 1 when the game could not start.
int runServe(const Options& options);

}  // namespace pebblox
