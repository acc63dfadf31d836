#pragma once
// The engine's seedable random generator (PCG32, XSH-RR). It is our own code so
// that one seed gives the same stream on every machine and standard library.

#include <chrono>
#include <cstdint>

namespace korvane {

class TRandom {
public:
    explicit TRandom(std::uint64_t seed = 0x853c49e6748fea9bULL, std::uint64_t stream = 0xda3e39cb94b95bdbULL) {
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
        state_ = old * 6364136223846793005ULL + inc_;
        const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
        const auto rot = static_cast<std::uint32_t>(old >> 59u);
        return (xorshifted >> rot) | (xorshifted << ((-rot) & 31u));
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

    // Uniform double in [0, 1) with 53 random bits.
    double NextDouble() {
        const std::uint64_t hi = NextU32() >> 5u;  // 27 bits
        const std::uint64_t lo = NextU32() >> 6u;  // 26 bits
        return static_cast<double>((hi << 26u) | lo) * (1.0 / 9007199254740992.0);
    }

private:
    std::uint64_t state_ = 0;
    std::uint64_t inc_ = 1;
};

// A seed for runs that ask for none: differs from run to run.
inline std::uint64_t ClockSeed() {
    return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^
           static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

}  // namespace korvane
