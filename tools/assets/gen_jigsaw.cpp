#include "tools/assets/gen_common.h"

namespace assets {

void addJigsawJobs(std::vector<Job>& jobs) { (void)jobs; }

}  // namespace assets
