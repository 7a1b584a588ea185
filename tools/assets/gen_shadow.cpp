#include "tools/assets/gen_common.h"

namespace assets {

void addShadowJobs(std::vector<Job>& jobs) { (void)jobs; }

}  // namespace assets
