/*
 * Checks the clock arithmetic: how milliseconds become clock text, how time controls are read and
 * written, the per-move time bound sent to the engine, and how ClockState charges moves, switches
 * sides, stops and flags. chargeMove both updates the clock and returns the time left for the
 * mover.
 */
#include "engine/game_clock.h"

#include <gtest/gtest.h>

namespace quorvel::engine {
namespace {

// Under ten seconds tenths show, truncated (9999 gives 9.9); from ten seconds only whole seconds,
// also truncated (59999 gives 0:59); negatives read as zero; hours add a field.
TEST(ClockText, Table) {
  const std::vector<std::pair<std::int64_t, std::string>> cases = {
      {-5, "0:00.0"},  {0, "0:00.0"},    {9990, "0:09.9"},     {9999, "0:09.9"},
      {10000, "0:10"}, {300000, "5:00"}, {3723000, "1:02:03"}, {59999, "0:59"},
  };
  for (const auto& [ms, text] : cases) EXPECT_EQ(clockText(ms), text) << ms;
}

TEST(TimeControlText, BothWays) {
  // A preset's minutes become seconds; "custom" takes minutes and increment from the other two
  // arguments, so 2 and 1 give 120+1.
  EXPECT_EQ(timeControlText(timeControlFromPreset("5+0", 1, 1)), "300+0");
  EXPECT_EQ(timeControlText(timeControlFromPreset("3+2", 1, 1)), "180+2");
  EXPECT_EQ(timeControlText(timeControlFromPreset("custom", 2, 1)), "120+1");
  // Text is seconds plus optional increment, trimmed, stored in milliseconds; a missing increment
  // is 0.
  EXPECT_EQ(timeControlFromText(" 300+3 "), (TimeControl{300000, 3000}));
  EXPECT_EQ(timeControlFromText("60"), (TimeControl{60000, 0}));
  // Refused: a zero base, a moves-per-period form, an exponent, an overflowing number, and either
  // side of "+" left empty.
  for (std::string_view bad : {"-", "?", "0+2", "40/7200:3600", "300+", "+3", "1e3", "99999999999"}) {
    EXPECT_FALSE(timeControlFromText(bad)) << bad;
  }
}

// The bound sent beside the clock: a share of what is left plus the increment, tighter for a weakened
// engine, never most of the last seconds, never zero.
TEST(MoveTimeBound, Table) {
  struct Case {
    std::int64_t remaining, inc;
    bool weakened;
    std::int64_t bound;
  };
  // For example 178000 left with 2000 increment gives 10900, half that when weakened; 1000 left
  // with 5000 increment is held to 750; nothing left still gives 20.
  const std::vector<Case> cases = {
      {178000, 2000, false, 10900}, {178000, 2000, true, 5450}, {60000, 0, false, 3000},
      {60000, 0, true, 1500},       {1000, 5000, false, 750},   {0, 0, true, 20},
      {-300, 0, false, 20},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(moveTimeBound(c.remaining, c.inc, c.weakened), c.bound) << c.remaining << "+" << c.inc;
  }
}

TEST(GameClock, ThreePlusTwo) {
  // The clock starts at White's first move at 1000, so at 6000 Black shows 175000; Black's move at
  // 11000 costs 10000 and gains the 2000 increment: 180000 − 10000 + 2000 = 172000.
  ClockState clock = newClock(timeControlFromPreset("3+2", 0, 0));
  // White's first move is free and starts Black's time.
  EXPECT_EQ(chargeMove(clock, 'w', true, 1000).clk, 180000);
  EXPECT_EQ(clock.running, 'b');
  EXPECT_EQ(remainingAt(clock, 6000).black, 175000);
  const MoveCharge black = chargeMove(clock, 'b', false, 11000);
  EXPECT_FALSE(black.flagged);
  EXPECT_EQ(black.clk, 172000);
  EXPECT_EQ(clockText(black.clk), "2:52");
  EXPECT_EQ(clock.running, 'w');
  // Running out exactly at the move loses on time.
  EXPECT_TRUE(chargeMove(clock, 'w', false, 11000 + 180000).flagged);
  // Time read after it ran out is 0, never negative.
  EXPECT_EQ(remainingAt(clock, 999999).white, 0);
  // White is still 180000 after the flagged move, so stopping at 20000 takes the 9000 since 11000:
  // 171000.
  stopClock(clock, 20000);
  EXPECT_EQ(clock.remaining.white, 171000);
  EXPECT_FALSE(clock.running);
  flagClock(clock, 'w');
  EXPECT_EQ(clock.flagged, 'w');
  EXPECT_EQ(clock.remaining.white, 0);
}

// Only the side whose clock runs is charged; a move by the other side neither charges it nor
// switches the clock.
TEST(GameClock, MoveWhileNotRunningChargesNothing) {
  ClockState clock = newClock({60000, 1000});
  clock.running = 'b';
  chargeMove(clock, 'w', false, 50000);
  EXPECT_EQ(clock.remaining.white, 60000);
  EXPECT_EQ(clock.running, 'b');
}

}  // namespace
}  // namespace quorvel::engine
