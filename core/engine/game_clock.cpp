/*
 * Keeps the live game clock in play mode and reads the recorded one otherwise. `create`,
 * `restoreSaved` and `restoreFromTree` set `clock_`. `onMove` charges each move and writes the
 * reading onto the node, while a repeating ticker redraws and flags the side whose time runs out.
 * The clock follows engine events: while the engine is down on its own turn, its clock stops and
 * the side is kept in `held_`, and the clock resumes once the engine is back. `view` shows the
 * live clock or, without one, the readings recorded on the moves.
 */
#include "core/engine/game_clock.h"

#include <cmath>

#include "core/settings/time_control.h"

namespace quorvel::core {
namespace {

// Accepts only finite non-negative numbers up to 1e12, rounded to the nearest whole number, so
// 1500.6 gives 1501. A missing, non-numeric or negative value gives none, and `restoreSaved` then
// gives up.
std::optional<std::int64_t> nonNegative(const StoredJson& json, const char* key) {
  auto found = json.find(key);
  if (found == json.end() || !found->is_number()) return std::nullopt;
  const double value = found->get<double>();
  if (!std::isfinite(value) || value < 0 || value > 1e12) return std::nullopt;
  return static_cast<std::int64_t>(std::llround(value));
}

std::optional<char> sideOf(const StoredJson& json, const char* key) {
  auto found = json.find(key);
  if (found == json.end() || !found->is_string()) return std::nullopt;
  const std::string side = found->get<std::string>();
  // Only "w" or "b" count as a side; anything else reads as none.
  if (side == "w" || side == "b") return side[0];
  return std::nullopt;
}

StoredJson sideJson(const std::optional<char>& side) {
  return side ? StoredJson(std::string(1, *side)) : StoredJson();
}

// The clock readings of each side's last move on the path from the root to `node`.
void lastReadings(const game::GameNode& node, std::optional<std::int64_t>& white,
                  std::optional<std::int64_t>& black) {
  // Walks from the node up to the root, so the first reading met for each colour is that side's
  // latest and older ones are skipped. For example, nodes b 55000 ← w 58000 ← b 60000 give white
  // 58000 and black 55000.
  for (const game::GameNode* at = &node; at != nullptr && !at->isRoot(); at = at->parent()) {
    if (!at->clk) continue;
    std::optional<std::int64_t>& side = at->color == 'b' ? black : white;
    if (!side) side = *at->clk;
  }
}

bool anyReading(const game::GameNode& node) {
  if (node.clk) return true;
  // Searches the whole tree depth-first, not only the current line.
  for (const game::GameNode* child : node.children()) {
    if (anyReading(*child)) return true;
  }
  return false;
}

}  // namespace

GameClock::GameClock(GameHost& host, Scheduler& scheduler) : host_(host), scheduler_(scheduler) {
  // Every engine event rechecks whether the engine's clock must be held or released.
  stopFollowingEngine_ =
      host_.events().on(std::string(controller_event::kEngine), [this](const auto&) { followEngine(); });
}

GameClock::~GameClock() {
  if (stopFollowingEngine_) stopFollowingEngine_();
  stopTicker();
}

void GameClock::followEngine() {
  if (!clock_ || clock_->flagged) return;
  const game::GameState& state = host_.game();
  const char engineSide = host_.humanColor() == 'w' ? 'b' : 'w';
  const bool engineToMove =
      host_.settings().get().mode == Mode::Play && !state.status().over && state.turn() == engineSide;
  const bool engineDown = host_.engineDown();
  // Only the engine's own running clock is stopped, and `held_` remembers whose it was.
  if (engineDown && engineToMove && clock_->running == engineSide) {
    engine::stopClock(*clock_, scheduler_.nowMs());
    held_ = engineSide;
    stopTicker();
    emitClock();
  } else if (held_ && (!engineDown || !engineToMove)) {
    if (engineToMove && !clock_->running) {
      clock_->running = *held_;
      clock_->sinceMs = scheduler_.nowMs();
      ensureTicker();
      emitClock();
    }
    held_.reset();
  }
}

void GameClock::emitClock() {
  host_.events().emit(controller_event::kClock, std::nullopt);
}

void GameClock::create() {
  stopTicker();
  const std::optional<TimeControl> control = plannedControl(host_.settings().get());
  // Settings without a planned control leave no live clock.
  clock_ = control ? std::optional(engine::newClock(*control)) : std::nullopt;
  held_.reset();
  emitClock();
}

std::optional<engine::ClockTimes> GameClock::remaining() const {
  if (!clock_) return std::nullopt;
  return engine::remainingAt(*clock_, scheduler_.nowMs());
}

void GameClock::onMove() {
  const game::GameState& state = host_.game();
  const game::GameNode& current = state.current();
  // The root carries no move to charge, and a flagged or absent clock charges nothing.
  if (!clock_ || clock_->flagged || current.isRoot()) return;
  const engine::MoveCharge charge =
      engine::chargeMove(*clock_, current.color, current.ply() <= 1, scheduler_.nowMs());
  // A flag ends the game on time, and no reading is written for that move.
  if (charge.flagged) {
    flag(current.color);
    return;
  }
  host_.edits().setClock(current, charge.clk);
  if (state.status().over) {
    onGameOver();
    return;
  }
  ensureTicker();
  emitClock();
  followEngine();
}

void GameClock::onGameOver() {
  if (!clock_) return;
  if (clock_->running) engine::stopClock(*clock_, scheduler_.nowMs());
  stopTicker();
  emitClock();
}

void GameClock::flag(char side) {
  // A side is flagged only once, and never after the game is over, so a late tick cannot turn a
  // finished game into a loss.
  if (!clock_ || clock_->flagged || host_.game().status().over) return;
  engine::flagClock(*clock_, side);
  stopTicker();
  host_.edits().loseOnTime(side);
  emitClock();
}

void GameClock::restoreFromTree() {
  if (!clock_) return;
  const game::GameState& state = host_.game();
  std::optional<std::int64_t> white, black;
  lastReadings(state.current(), white, black);
  // A side without a reading on the path starts from the control's base time.
  clock_->remaining = {white.value_or(clock_->control.baseMs), black.value_or(clock_->control.baseMs)};
  clock_->flagged.reset();
  clock_->running.reset();
  // The side to move runs unless the current move is the root or the game is over. Its time counts
  // from now.
  if (!state.current().isRoot() && !state.status().over) clock_->running = state.turn();
  clock_->sinceMs = scheduler_.nowMs();
  held_.reset();
  if (clock_->running) {
    ensureTicker();
  } else {
    stopTicker();
  }
  emitClock();
  followEngine();
}

void GameClock::onSettingsChange() {
  if (host_.settings().get().mode == Mode::Analysis) {
    stopTicker();
    clock_.reset();
    emitClock();
    return;
  }
  // Once a move is played, a settings change leaves the clock alone. Before that, a new clock is
  // made and the game's time control is rewritten.
  if (host_.game().plies() > 0) return;
  create();
  host_.edits().setTimeControl(clock_ ? std::optional(timeControlText(clock_->control)) : std::nullopt);
}

std::optional<StoredJson> GameClock::savedForm() const {
  if (!clock_) return std::nullopt;
  const engine::ClockTimes times = engine::remainingAt(*clock_, scheduler_.nowMs());
  return StoredJson{{"control", {{"baseMs", clock_->control.baseMs}, {"incMs", clock_->control.incMs}}},
                    {"remaining", {{"w", times.white}, {"b", times.black}}},
                    {"running", sideJson(held_ ? held_ : clock_->running)},
                    {"flagged", sideJson(clock_->flagged)}};
}

void GameClock::restoreSaved(const StoredJson& saved) {
  if (!saved.is_object() || host_.settings().get().mode == Mode::Analysis) return;
  auto control = saved.find("control");
  auto remaining = saved.find("remaining");
  if (control == saved.end() || !control->is_object() || remaining == saved.end() || !remaining->is_object())
    return;
  const auto base = nonNegative(*control, "baseMs");
  const auto inc = nonNegative(*control, "incMs");
  const auto white = nonNegative(*remaining, "w");
  const auto black = nonNegative(*remaining, "b");
  // One missing or invalid number discards the saved form and leaves the current clock unchanged.
  if (!base || !inc || !white || !black) return;
  stopTicker();
  clock_ = engine::ClockState{{*base, *inc},
                              {*white, *black},
                              sideOf(saved, "running"),
                              sideOf(saved, "flagged"),
                              scheduler_.nowMs()};
  held_.reset();
  // A finished game keeps its times, but nothing runs.
  if (host_.game().status().over) clock_->running.reset();
  if (clock_->running) ensureTicker();
  followEngine();
}

std::optional<ClockView> GameClock::view() const {
  if (clock_) {
    return ClockView{*remaining(), clock_->running, clock_->flagged, true, clock_->control};
  }
  const game::GameState& state = host_.game();
  std::optional<engine::TimeControl> control;
  if (const auto header = state.headers().get("TimeControl")) control = engine::timeControlFromText(*header);
  // With neither a time-control header nor any recorded reading, no clock is shown.
  if (!control && !anyReading(state.tree().root())) return std::nullopt;
  std::optional<std::int64_t> white, black;
  lastReadings(state.current(), white, black);
  if (control) {
    if (!white) white = control->baseMs;
    if (!black) black = control->baseMs;
  }
  if (!white && !black) return std::nullopt;
  // A side without a value copies the other's. For example, with no header and only white's 60000
  // recorded, both show 60000; `false` marks the clock as not live.
  return ClockView{{white.value_or(black.value_or(0)), black.value_or(white.value_or(0))},
                   std::nullopt,
                   std::nullopt,
                   false,
                   control};
}

void GameClock::ensureTicker() {
  // Only one ticker exists, and only while a side's clock runs.
  if (ticker_ || !clock_ || !clock_->running) return;
  ticker_ = scheduler_.setInterval(kTickMs, [this] {
    if (!clock_ || !clock_->running) {
      stopTicker();
      return;
    }
    const engine::ClockTimes times = engine::remainingAt(*clock_, scheduler_.nowMs());
    // The running side is flagged when its time reaches zero, and `flag` stops the ticker.
    if (times.of(*clock_->running) <= 0) {
      flag(*clock_->running);
    } else {
      emitClock();
    }
  });
}

void GameClock::stopTicker() {
  if (ticker_) scheduler_.cancel(*ticker_);
  ticker_.reset();
}

}  // namespace quorvel::core
