// Property lists: the XML reader and every accessor over what it gives.
#include "engine/resources/plist.h"
#include "tools/fuzz/fuzz_common.h"

PEBBLOX_FUZZ_ENTRY(plist) {
    px::PlistResult r = px::parsePlist(pebblox_fuzz::asText(data, size), "fuzz.plist");
    if (r.ok()) pebblox_fuzz::touchAll(r.value);
    return 0;
}
