#pragma once
// Zobrist keys, drawn in a fixed order from xoroshiro128** with a fixed seed so that every run of the
// program gives every position the same key.

#include <array>
#include <cstdint>

namespace quorvel::chess {

struct ZobristKeys {
  std::array<std::array<std::array<std::uint64_t, 128>, 6>, 2> piece{};  // [colour][type - 1][cell]
  std::array<std::uint64_t, 8> enPassant{};                              // by file
  std::array<std::uint64_t, 16> castling{};                              // bit 0 wK, 1 wQ, 2 bK, 3 bQ
  std::uint64_t side = 0;
};

namespace detail {
constexpr std::uint64_t rotl(std::uint64_t x, int k) {
  return (x << k) | (x >> (64 - k));
}

constexpr ZobristKeys drawZobristKeys() {
  std::uint64_t s0 = 0x31c4b365b102e01eULL;  // low half of the 128-bit seed
  std::uint64_t s1 = 0xa187eb39cdcaed8fULL;  // high half
  auto next = [&]() {
    const std::uint64_t result = rotl(s0 * 5, 7) * 9;
    s1 ^= s0;
    s0 = rotl(s0, 24) ^ s1 ^ (s1 << 16);
    s1 = rotl(s1, 37);
    return result;
  };
  ZobristKeys keys;
  for (auto& byColor : keys.piece)
    for (auto& byType : byColor)
      for (auto& key : byType) key = next();
  for (auto& key : keys.enPassant) key = next();
  for (auto& key : keys.castling) key = next();
  keys.side = next();
  return keys;
}
}  // namespace detail

inline constexpr ZobristKeys kZobrist = detail::drawZobristKeys();

}  // namespace quorvel::chess
