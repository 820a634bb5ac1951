#pragma once

#include <cstdint>
#include <string_view>

namespace qinglan::planserver {

// SplitMix64's finaliser: every invented value (draw digits, proposals) is a pure function of the
// seed and where it stands, so nothing depends on the order in which requests arrive.
constexpr std::uint64_t Mix(std::uint64_t x)
{
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

constexpr std::uint64_t MixText(std::uint64_t seed, std::string_view text)
{
    std::uint64_t h = Mix(seed);
    for (const char c : text)
        h = Mix(h ^ static_cast<unsigned char>(c));
    return h;
}

// A small deterministic stream of numbers for building one proposal.
class MixStream
{
public:
    explicit constexpr MixStream(std::uint64_t seed) : m_state(seed) {}
    constexpr std::uint64_t next() { return m_state = Mix(m_state); }
    // A value in [0, bound).
    constexpr int below(int bound) { return static_cast<int>(next() % static_cast<std::uint64_t>(bound)); }

private:
    std::uint64_t m_state;
};

} // namespace qinglan::planserver
