#pragma once
// The game clock's arithmetic, with the current time passed in: remaining times, charging a move with its
// increment, stopping, flag fall and undo. Whoever owns a clock runs the ticker and reports the results.

#include <cstdint>
#include <optional>

#include "engine/time_control.h"

namespace quorvel::engine {

struct ClockTimes {
  std::int64_t white = 0;
  std::int64_t black = 0;
  std::int64_t& of(char side) { return side == 'b' ? black : white; }
  std::int64_t of(char side) const { return side == 'b' ? black : white; }
  bool operator==(const ClockTimes&) const = default;
};

struct ClockState {
  TimeControl control;
  ClockTimes remaining;  // as of `sinceMs`
  std::optional<char> running;
  std::optional<char> flagged;
  std::int64_t sinceMs = 0;
  bool operator==(const ClockState&) const = default;
};

// A fresh clock: both sides at the base time, nobody running.
ClockState newClock(const TimeControl& control);
// The remaining times now: the running side's elapsed time deducted, never below 0.
ClockTimes remainingAt(const ClockState& clock, std::int64_t nowMs);

struct MoveCharge {
  // The mover's time had run out when the move was made: the mover lost on time.
  bool flagged = false;
  // The mover's remaining time after the move, increment included.
  std::int64_t clk = 0;
};
// Charges `mover` for the move just made and starts the opponent's time. The first move of a game is free
// and earns no increment; a move made while the mover's time was not running charges nothing. On a flag the
// clock is left unchanged.
MoveCharge chargeMove(ClockState& clock, char mover, bool firstMove, std::int64_t nowMs);
// Freezes the remaining times; nobody runs.
void stopClock(ClockState& clock, std::int64_t nowMs);
// `side` ran out: its time is 0, nobody runs.
void flagClock(ClockState& clock, char side);

}  // namespace quorvel::engine
