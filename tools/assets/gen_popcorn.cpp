#include "tools/assets/gen_common.h"

namespace assets {

void addPopcornJobs(std::vector<Job>& jobs) { (void)jobs; }

}  // namespace assets
