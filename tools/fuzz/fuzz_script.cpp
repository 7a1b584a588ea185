// Session scripts: parsed, and every good command written back reads to the same command.
#include "hosts/runner/script.h"
#include "tools/fuzz/fuzz_common.h"

PEBBLOX_FUZZ_ENTRY(script) {
    std::string text(reinterpret_cast<const char*>(data), size);
    pebblox::Script s = pebblox::parseScript(text);
    for (const pebblox::ScriptCommand& c : s.commands) {
        pebblox::Script again = pebblox::parseScript(pebblox::formatCommand(c));
        if (!again.ok() || again.commands.size() != 1 || again.commands[0].op != c.op ||
            again.commands[0].text != c.text ||
            again.commands[0].numbers.size() != c.numbers.size())
            PEBBLOX_FUZZ_FAIL();
    }
    for (const pebblox::ScriptError& e : s.errors)
        if (e.message.size() > 400) PEBBLOX_FUZZ_FAIL();  // an error quotes a short prefix only
    return 0;
}
