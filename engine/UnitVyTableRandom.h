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

    // The generator as after `count` calls of Below(bound) whose values nobody
    // needs. Each such call takes one output unless the rare rejection of Below
    // takes more, so four outputs are made at a time from independent states and
    // only a group that might hold a rejection is replayed through Below itself.
    void SkipBelow(std::int32_t bound, std::int32_t count) {
        if (bound <= 0 || count <= 0) return;
        const auto range = static_cast<std::uint32_t>(bound);
        // A power of two leaves no remainder to reject.
        if ((range & (range - 1u)) == 0) {
            Advance(static_cast<std::uint64_t>(count));
            return;
        }
        constexpr std::uint64_t a1 = kMultiplier;
        constexpr std::uint64_t a2 = a1 * kMultiplier;
        constexpr std::uint64_t a3 = a2 * kMultiplier;
        constexpr std::uint64_t a4 = a3 * kMultiplier;
        const std::uint64_t c1 = inc_;
        const std::uint64_t c2 = c1 * kMultiplier + inc_;
        const std::uint64_t c3 = c2 * kMultiplier + inc_;
        const std::uint64_t c4 = c3 * kMultiplier + inc_;
        std::int32_t left = count;
        for (; left >= 4; left -= 4) {
            const std::uint64_t s0 = state_;
            const std::uint64_t s1 = a1 * s0 + c1;
            const std::uint64_t s2 = a2 * s0 + c2;
            const std::uint64_t s3 = a3 * s0 + c3;
            const bool mayReject = LowBelow(s0, range) | LowBelow(s1, range) | LowBelow(s2, range) |
                                   LowBelow(s3, range);
            if (mayReject) {
                for (int k = 0; k < 4; ++k) Below(bound);
            } else {
                state_ = a4 * s0 + c4;
            }
        }
        for (; left > 0; --left) Below(bound);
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
    // Whether Below would look at its rejection threshold for the output of this state.
    static bool LowBelow(std::uint64_t state, std::uint32_t range) {
        return static_cast<std::uint32_t>(static_cast<std::uint64_t>(Output(state)) * range) <
               range;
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
