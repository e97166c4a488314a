#pragma once
// The game clock of the game in progress: created for each new game from the planned control, charged on
// every move, ticking every 100 ms while a side's time flows, falling with a loss on time, restored after
// undo from the moves' clock readings and at start-up from its saved form. Against the engine, the
// engine's time is held while the engine is starting or down, and flows again once it is ready.

#include <cstdint>
#include <functional>
#include <optional>

#include "core/ports/scheduler.h"
#include "core/seams/collaborator_seams.h"
#include "core/seams/game_host.h"
#include "engine/game_clock.h"

namespace quorvel::core {

// What the clocks above the board show.
struct ClockView {
  engine::ClockTimes remaining;
  std::optional<char> running;
  std::optional<char> flagged;
  bool live = false;
  std::optional<engine::TimeControl> control;
};

class GameClock final : public ClockSeam {
 public:
  static constexpr std::int64_t kTickMs = 100;

  // Both must outlive this object.
  GameClock(GameHost& host, Scheduler& scheduler);
  ~GameClock() override;
  GameClock(const GameClock&) = delete;
  GameClock& operator=(const GameClock&) = delete;

  void restoreSaved(const StoredJson& saved) override;
  void create() override;
  void onMove() override;
  void onGameOver() override;
  void restoreFromTree() override;
  void onSettingsChange() override;
  bool flagged() const override { return clock_ && clock_->flagged; }
  std::optional<StoredJson> savedForm() const override;

  // The live clock's remaining times now; none without a clock.
  std::optional<engine::ClockTimes> remaining() const;
  const std::optional<engine::ClockState>& state() const { return clock_; }
  // The live clock, or a read-only view from the game record (TimeControl header, clock readings).
  std::optional<ClockView> view() const;

 private:
  void flag(char side);
  // Holds or releases the engine's time as the engine is down or ready.
  void followEngine();
  void ensureTicker();
  void stopTicker();
  void emitClock();

  GameHost& host_;
  Scheduler& scheduler_;
  std::optional<engine::ClockState> clock_;
  std::optional<TimerId> ticker_;
  // The engine's side, while its time is held.
  std::optional<char> held_;
  std::function<void()> stopFollowingEngine_;
};

}  // namespace quorvel::core
