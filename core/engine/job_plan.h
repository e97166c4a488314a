#pragma once
// The engine's one job at a given moment, decided from what the program shows: a live review of the
// move just played, the engine's own move, continuous analysis, or none. Pure: the same inputs give the
// same job, and two jobs with equal keys are the same search, which is left running.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings/settings.h"
#include "engine/engine_controller.h"
#include "engine/engine_limits.h"
#include "engine/game_clock.h"
#include "game/game_state.h"

namespace quorvel::core {

enum class JobKind : std::uint8_t { Review, Move, Analysis };

// "review", "move", "analysis": the names the page reads.
std::string_view jobKindName(JobKind kind);

struct JobKey {
  JobKind kind = JobKind::Analysis;
  int nodeId = 0;
  engine::SearchPosition position;
  // The search's limits as the engine is told them ("clock" for a move against the clock).
  std::string limits;
  int lines = 0;  // analysis: the lines asked for; review: the depth
  int skill = 0;
  bool limitStrength = false;
  int elo = 0;
  bool operator==(const JobKey&) const = default;
};

struct EngineJob {
  JobKind kind = JobKind::Analysis;
  int nodeId = 0;
  std::string gameId;
  engine::SearchPosition position;
  JobKey key;
  engine::SearchLimits go;
  engine::OptionValues options;
  bool storeEval = false;
};

// The clock as the engine's move sees it: present only while a clock runs and has not fallen.
struct JobClock {
  engine::ClockTimes remaining;
  std::int64_t incMs = 0;
};

struct JobContext {
  const game::GameState& game;
  const Settings& settings;
  bool engineReady = false;
  bool fullReviewRunning = false;
  bool trainingOpen = false;
  bool pageHidden = false;
  char humanColor = 'w';
  std::optional<JobClock> clock;
  engine::EngineLimits limits;
  // Nodes the live review has searched already in this game.
  const std::set<int>& reviewed;
};

// The depth at which an evaluation counts as the rules' own (a decided position), never searched again.
inline constexpr int kRuleDepth = 99;
inline constexpr std::size_t kMaxLines = 5;

// Whether the live review still has to search the node at `depth`.
bool needsLiveReview(const game::GameNode& node, const std::set<int>& reviewed, int depth);

std::optional<EngineJob> planJob(const JobContext& context);

}  // namespace quorvel::core
