#include "engine/audio/sdl/media_file.h"

#include <sys/stat.h>

#include "engine/resources/file_system.h"

namespace px {

bool findMediaFile(const std::string& assetPath, std::string& file, std::string& reason) {
    file.clear();
    ResolvedPath r = FileSystem::check(assetPath);
    if (!r.ok()) {
        reason = r.error;
        return false;
    }
    struct stat st {};
    if (::stat(r.full.c_str(), &st) != 0) {
        reason = "file not found";
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        reason = "not a regular file";
        return false;
    }
    if (st.st_size == 0) {
        reason = "empty file";
        return false;
    }
    file = r.full;
    return true;
}

}  // namespace px
