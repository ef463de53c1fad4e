// A seeded uniform source of unsigned 32-bit numbers (PCG32), so that every
// random choice of the game can be replayed from a seed.
#pragma once

#include <cstdint>

namespace engine {

class Random {
public:
    explicit Random(uint64_t seed = 0x853c49e6748fea9bULL) { reseed(seed); }
    void reseed(uint64_t seed);
    uint32_t next();
    // Uniform float in [0, 1).
    float nextFloat() { return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f); }
    uint64_t seed() const { return seed_; }

private:
    uint64_t seed_ = 0;
    uint64_t state_ = 0;
    uint64_t inc_ = 0;
};

}  // namespace engine
