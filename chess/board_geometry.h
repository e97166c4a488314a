#pragma once
// Direction tables and the line table of the 0x88 board.

#include <array>
#include <cstdint>

namespace quorvel::chess::geometry {

inline constexpr std::array<int, 8> kKnightSteps{-18, -33, -31, -14, 18, 33, 31, 14};
inline constexpr std::array<int, 4> kBishopSteps{-17, -15, 17, 15};
inline constexpr std::array<int, 4> kRookSteps{-16, 1, 16, -1};
inline constexpr std::array<int, 8> kKingSteps{-17, -16, -15, 1, 17, 16, 15, -1};

// For two squares on one rank, file or diagonal: the unit step from `from` towards `to`, indexed by
// to - from + 119; zero when they share no line.
struct LineTable {
  std::array<std::int8_t, 240> step{};
};

constexpr LineTable buildLineTable() {
  LineTable table;
  for (int from = 0; from < 128; ++from) {
    if (from & 0x88) continue;
    for (int dir : kKingSteps) {
      for (int sq = from + dir; !(sq & 0x88) && sq >= 0; sq += dir) {
        table.step[sq - from + 119] = static_cast<std::int8_t>(dir);
      }
    }
  }
  return table;
}

inline constexpr LineTable kLines = buildLineTable();

// Whether a knight or a king covers a difference (target - from + 119) in one step.
struct StepTable {
  std::array<bool, 240> knight{};
  std::array<bool, 240> king{};
};

constexpr StepTable buildStepTable() {
  StepTable table;
  for (int d : kKnightSteps) table.knight[d + 119] = true;
  for (int d : kKingSteps) table.king[d + 119] = true;
  return table;
}

inline constexpr StepTable kSteps = buildStepTable();

constexpr bool isDiagonalStep(int step) {
  return step == 17 || step == -17 || step == 15 || step == -15;
}

}  // namespace quorvel::chess::geometry
