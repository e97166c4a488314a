/*
 * Keeps the clock's arithmetic apart from any timer: ClockState holds the remaining times as of
 * sinceMs and which side is running. remainingAt derives the current values, chargeMove settles
 * the mover's time and starts the opponent's, and stopClock and flagClock stop the clock. Any side
 * letter other than 'b' counts as white.
 */
#include "engine/game_clock.h"

#include <algorithm>

namespace quorvel::engine {

ClockState newClock(const TimeControl& control) {
  return ClockState{control, ClockTimes{control.baseMs, control.baseMs}};
}

ClockTimes remainingAt(const ClockState& clock, std::int64_t nowMs) {
  ClockTimes times = clock.remaining;
  if (clock.running) {
    std::int64_t& running = times.of(*clock.running);
    // A nowMs earlier than sinceMs counts as no time elapsed.
    running = std::max<std::int64_t>(0, running - std::max<std::int64_t>(0, nowMs - clock.sinceMs));
  }
  return times;
}

MoveCharge chargeMove(ClockState& clock, char mover, bool firstMove, std::int64_t nowMs) {
  if (!firstMove && clock.running == mover) {
    const std::int64_t left = clock.remaining.of(mover) - (nowMs - clock.sinceMs);
    if (left <= 0) return MoveCharge{true, 0};
    // With 60000 ms left, running since 1000, a move at 6000 and a 2000 ms increment, the mover
    // keeps 55000 + 2000 = 57000.
    clock.remaining.of(mover) = left + clock.control.incMs;
  }
  clock.running = mover == 'w' ? 'b' : 'w';
  clock.sinceMs = nowMs;
  return MoveCharge{false, clock.remaining.of(mover)};
}

void stopClock(ClockState& clock, std::int64_t nowMs) {
  clock.remaining = remainingAt(clock, nowMs);
  clock.running.reset();
  clock.sinceMs = nowMs;
}

void flagClock(ClockState& clock, char side) {
  clock.remaining.of(side) = 0;
  clock.running.reset();
  clock.flagged = side;
}

}  // namespace quorvel::engine
