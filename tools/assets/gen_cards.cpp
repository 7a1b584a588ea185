#include "tools/assets/gen_common.h"

namespace assets {

void addCardJobs(std::vector<Job>& jobs) { (void)jobs; }

}  // namespace assets
