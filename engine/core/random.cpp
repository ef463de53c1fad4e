/*
 * Steps a 64-bit linear congruential state and scrambles each old state into 32 output bits, so
 * equal seeds replay equal sequences.
 */
#include "engine/core/random.h"

namespace engine {

void Random::reseed(uint64_t seed) {
    seed_ = seed;
    state_ = 0;
    // An odd increment is needed for the state to visit all 2^64 values.
    inc_ = (seed << 1u) | 1u;
    next();
    state_ += seed ^ 0x9e3779b97f4a7c15ULL;
    next();
}

uint32_t Random::next() {
    const uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + inc_;
    const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

}  // namespace engine
