// Seedable uniform random numbers. The same seed gives the same sequence on every machine.
#pragma once
#include <cstdint>

namespace px {

class Random {
  public:
    explicit Random(uint64_t seed = 0x5eed) { this->seed(seed); }
    void seed(uint64_t s);
    uint64_t next();
    // Uniform integer in [lo, hi], both ends included (lo > hi gives lo).
    int uniformInt(int lo, int hi);
    // Uniform real in [lo, hi], both ends reachable.
    float uniformReal(float lo, float hi);
    // Uniform real in [0, 1).
    double unit();

  private:
    uint64_t s_[4];
};

}  // namespace px
