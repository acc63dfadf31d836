#pragma once
// The engine's seedable random generator (PCG32, XSH-RR). It is our own code so
// that one seed gives the same stream on every machine and standard library.

#include <chrono>
#include <cstdint>

namespace korvane {

class TRandom {
  public:
    explicit TRandom(std::uint64_t seed = 0x853c49e6748fea9bULL,
                     std::uint64_t stream = 0xda3e39cb94b95bdbULL) {
        Seed(seed, stream);
    }

    void Seed(std::uint64_t seed, std::uint64_t stream = 0xda3e39cb94b95bdbULL) {
        state_ = 0;
        inc_ = (stream << 1u) | 1u;
        NextU32();
        state_ += seed;
        NextU32();
    }

    std::uint32_t NextU32() {
        const std::uint64_t old = state_;
        state_ = old * kMultiplier + inc_;
        return Output(old);
    }

    // Uniform integer in [0, bound); 0 when bound is 0 or negative. Unbiased (Lemire).
    std::int32_t Below(std::int32_t bound) {
        if (bound <= 0) return 0;
        const auto range = static_cast<std::uint32_t>(bound);
        std::uint64_t m = static_cast<std::uint64_t>(NextU32()) * range;
        auto low = static_cast<std::uint32_t>(m);
        if (low < range) {
            const std::uint32_t threshold = (0u - range) % range;
            while (low < threshold) {
                m = static_cast<std::uint64_t>(NextU32()) * range;
                low = static_cast<std::uint32_t>(m);
            }
        }
        return static_cast<std::int32_t>(m >> 32u);
    }

    // The generator as after `steps` calls of NextU32, in O(log steps).
    void Advance(std::uint64_t steps) {
        std::uint64_t accMult = 1;
        std::uint64_t accPlus = 0;
        std::uint64_t curMult = kMultiplier;
        std::uint64_t curPlus = inc_;
        for (; steps > 0; steps >>= 1u) {
            if (steps & 1u) {
                accMult *= curMult;
                accPlus = accPlus * curMult + curPlus;
            }
            curPlus = (curMult + 1) * curPlus;
            curMult *= curMult;
        }
        state_ = accMult * state_ + accPlus;
    }

    // Uniform double in [0, 1) with 53 random bits.
    double NextDouble() {
        const std::uint64_t hi = NextU32() >> 5u;  // 27 bits
        const std::uint64_t lo = NextU32() >> 6u;  // 26 bits
        return static_cast<double>((hi << 26u) | lo) * (1.0 / 9007199254740992.0);
    }

  private:
    static constexpr std::uint64_t kMultiplier = 6364136223846793005ULL;

    static std::uint32_t Output(std::uint64_t state) {
        const auto xorshifted = static_cast<std::uint32_t>(((state >> 18u) ^ state) >> 27u);
        const auto rot = static_cast<std::uint32_t>(state >> 59u);
        return (xorshifted >> rot) | (xorshifted << ((-rot) & 31u));
    }

    std::uint64_t state_ = 0;
    std::uint64_t inc_ = 1;
};

// An independent seed for one of the streams of a seeded run (splitmix64 of
// the seed and the stream number).
inline std::uint64_t DeriveSeed(std::uint64_t seed, std::uint64_t stream) {
    const auto mix = [](std::uint64_t z) {
        z = (z ^ (z >> 30u)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27u)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31u);
    };
    return mix(seed + 0x9e3779b97f4a7c15ULL * (stream + 1));
}

// A seed for runs that ask for none: differs from run to run.
inline std::uint64_t ClockSeed() {
    return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^
           static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

}  // namespace korvane
