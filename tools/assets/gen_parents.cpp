#include "tools/assets/gen_common.h"

namespace assets {

void addParentJobs(std::vector<Job>& jobs) { (void)jobs; }

}  // namespace assets
