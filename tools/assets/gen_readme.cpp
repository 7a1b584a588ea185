/*
 * Defines addReadmeJob, which leaves the job list as it is.
 */
#include "tools/assets/gen_common.h"

namespace assets {

void addReadmeJob(std::vector<Job>& jobs) {
    (void)jobs;
}

}  // namespace assets
