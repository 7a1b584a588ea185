#include "hosts/web/web_host.h"

#include <emscripten/emscripten.h>

#include "app/android_play_movie.h"
#include "app/map1_share.h"
#include "engine/director/director.h"
#include "engine/platform/log.h"

// clang-format off
// The arguments travel as one string joined by U+001F (no game text holds it).
EM_JS(int, px_web_host_call, (const char* cls, const char* method, const char* sig,
                              const char* args, int argc), {
    var list = argc > 0 ? UTF8ToString(args).split(String.fromCharCode(31)) : [];
    return Module.pebbloxHost.call(UTF8ToString(cls), UTF8ToString(method), UTF8ToString(sig),
                                   list) ? 1 : 0;
});
// clang-format on

bool WebHost::callStaticVoid(const std::string& className, const std::string& method,
                             const std::string& signature, const std::vector<std::string>& args) {
    std::string joined;
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) joined += '\x1f';
        joined += args[i];
    }
    return px_web_host_call(className.c_str(), method.c_str(), signature.c_str(), joined.c_str(),
                            int(args.size())) == 1;
}

// The page's answers, called on the page's main thread, which is the game-loop thread.
extern "C" {

EMSCRIPTEN_KEEPALIVE void pebblox_movie_end() {
    px::log("########ANDROIDPlayMovie  removeMoviePlayer");
    if (ANDROIDPlayMovie* player = ANDROIDPlayMovie::sharePlayer()) player->moviePlayEnd();
}

EMSCRIPTEN_KEEPALIVE void pebblox_share_complete() {
    runMap1ShareCallback();
}

EMSCRIPTEN_KEEPALIVE void pebblox_close() {
    if (px::Director* director = px::Director::getInstance()) director->end();
}

}  // extern "C"
