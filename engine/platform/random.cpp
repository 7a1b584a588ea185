/*
 * Expands one 64-bit seed into four words of generator state and draws integers and reals from it;
 * every draw advances that state through next(), so the order of calls decides the values.
 */
#include "engine/platform/random.h"

namespace px {

namespace {
uint64_t splitmix(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}
uint64_t rotl(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}
}  // namespace

void Random::seed(uint64_t s) {
    // Splitmix advances s on each pass and maps distinct inputs to distinct outputs, so the state
    // cannot be all zero, which next() would never leave.
    for (auto& w : s_) w = splitmix(s);
}

// xoshiro256** generator.
uint64_t Random::next() {
    uint64_t result = rotl(s_[1] * 5, 7) * 9;
    uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

int Random::uniformInt(int lo, int hi) {
    if (hi <= lo) return lo;
    // Widening before subtracting avoids int overflow; the full int range gives 2^32.
    uint64_t range = uint64_t(int64_t(hi) - int64_t(lo)) + 1;
    // Rejection sampling keeps every value equally likely.
    uint64_t limit = UINT64_MAX - UINT64_MAX % range;
    uint64_t v;
    do {
        v = next();
    } while (v >= limit);
    // With lo 3 and hi 5, range is 3 and v = 7 gives 3 + 1 = 4.
    return int(int64_t(lo) + int64_t(v % range));
}

double Random::unit() {
    return double(next() >> 11) * (1.0 / 9007199254740992.0);
}

float Random::uniformReal(float lo, float hi) {
    if (hi <= lo) return lo;
    // 53 random bits over [0, 1] inclusive so that hi itself can come up.
    double u = double(next() >> 11) * (1.0 / 9007199254740991.0);
    return float(lo + (double(hi) - double(lo)) * u);
}

}  // namespace px
