// A separate process that writes entries through the card store, so that a test can read
// them back in a process of its own: store_writer STORE_FILE ENTRY... where ENTRY is
// card:N, visit:THEME or share. Exits 0 when every write was made durable.
#include <cstdio>
#include <string>

#include "cards/card_store.h"
#include "engine/director/director.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s STORE_FILE [card:N | visit:THEME | share]...\n", argv[0]);
        return 2;
    }
    px::ServicesOptions options;
    options.storeFile = argv[1];
    px::Services services(std::move(options));
    px::Director director(services);
    int failed = 0;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        bool ok = false;
        if (arg.starts_with("card:"))
            ok = cards::collectCard(std::stoi(arg.substr(5)));
        else if (arg.starts_with("visit:"))
            ok = cards::recordThemeVisit(std::stoi(arg.substr(6)));
        else if (arg == "share")
            ok = cards::recordShare();
        if (!ok) {
            std::fprintf(stderr, "store_writer: %s was not written\n", arg.c_str());
            ++failed;
        }
    }
    return failed == 0 ? 0 : 1;
}
