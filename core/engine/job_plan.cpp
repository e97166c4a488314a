/*
 * Turns a JobContext into at most one EngineJob. planJob first refuses while the engine is not
 * ready, a full review runs or training is open. It then prefers a live review of the current node
 * or its parent, then the engine's own move, then analysis. Every job starts from baseJob, which
 * rebuilds the line from the root and copies it into the key. The kind-specific builders add the
 * search limits, the UCI options sent with the search, and whether the evaluation is stored.
 */
#include "core/engine/job_plan.h"

#include <algorithm>

#include "engine/time_control.h"

namespace quorvel::core {
namespace {

// Spelled the way UCI expects a check option's value.
std::string flag(bool value) {
  return value ? "true" : "false";
}

// Walks parent links from the node up to, but not including, the root, collecting moves
// leaf-first; the reverse restores play order, so a node three plies deep gives [m1, m2, m3]. The
// key holds the whole position as well as the node id, so keys differ whenever the line to the
// node differs.
EngineJob baseJob(const game::GameState& game, const game::GameNode& node, JobKind kind) {
  EngineJob job;
  job.kind = kind;
  job.nodeId = node.id();
  job.gameId = game.gameId();
  job.position.start = game.rootSetup();
  job.position.castlesOntoRook = game.chess().castling960();
  for (const game::GameNode* at = &node; at != nullptr && !at->isRoot(); at = at->parent())
    job.position.moves.push_back(at->move);
  std::reverse(job.position.moves.begin(), job.position.moves.end());
  job.key.kind = kind;
  job.key.nodeId = node.id();
  job.key.position = job.position;
  return job;
}

// The current node is checked first, then its parent, so both the move just played and the one
// before it get searched. A node qualifies only when needsLiveReview says so at the configured
// depth; when neither qualifies there is no review job.
std::optional<EngineJob> reviewJob(const JobContext& context) {
  const int depth = context.settings.reviewDepth;
  const game::GameNode& current = context.game.current();
  const game::GameNode* target = nullptr;
  if (needsLiveReview(current, context.reviewed, depth)) {
    target = &current;
  } else if (current.parent() && needsLiveReview(*current.parent(), context.reviewed, depth)) {
    target = current.parent();
  }
  if (!target) return std::nullopt;
  EngineJob job = baseJob(context.game, *target, JobKind::Review);
  job.go.depth = depth;
  // Review always searches at full strength with two lines, whatever the play settings say.
  job.options = {{"MultiPV", "2"}, {"Skill Level", "20"}, {"UCI_LimitStrength", "false"}};
  job.storeEval = true;
  job.key.lines = depth;
  return job;
}

// key.limits is the constant "clock" here, so the remaining times changing on every tick leave the
// key equal and the search is not replaced.
EngineJob moveJob(const JobContext& context) {
  const Settings& settings = context.settings;
  const game::GameState& game = context.game;
  EngineJob job = baseJob(game, game.current(), JobKind::Move);
  if (context.clock) {
    const engine::ClockTimes& times = context.clock->remaining;
    job.go.wtime = static_cast<double>(times.white);
    job.go.btime = static_cast<double>(times.black);
    job.go.winc = static_cast<double>(context.clock->incMs);
    job.go.binc = static_cast<double>(context.clock->incMs);
    // The engine counts as weakened for moveTimeBound when strength is limited or skill is below
    // 20; the cap is computed from the side to move's own remaining time.
    const bool weakened = settings.limitStrength || settings.skill < 20;
    job.go.movetime = engine::moveTimeBound(times.of(game.turn()), context.clock->incMs, weakened);
    job.key.limits = "clock";
  } else {
    // Without a clock the move search is bounded either by a fixed time or by a fixed depth, never
    // both.
    if (settings.moveMode == MoveMode::Time) {
      job.go.movetime = settings.moveTime;
    } else {
      job.go.depth = settings.moveDepth;
    }
    job.key.limits = engine::limitsKey(job.go);
  }
  // Elo is clamped only when both engine bounds are known: a setting of 3500 with a range of 1000
  // to 3000 sends 3000. The key keeps the unclamped settings.elo.
  int elo = settings.elo;
  if (context.limits.eloMin && context.limits.eloMax)
    elo = std::clamp(elo, *context.limits.eloMin, *context.limits.eloMax);
  job.options = {{"MultiPV", "1"},
                 {"Skill Level", std::to_string(settings.skill)},
                 {"UCI_LimitStrength", flag(settings.limitStrength)},
                 {"UCI_Elo", std::to_string(elo)}};
  // A move search stores its evaluation only at skill 20 with no strength limit.
  job.storeEval = settings.skill == 20 && !settings.limitStrength;
  job.key.skill = settings.skill;
  job.key.limitStrength = settings.limitStrength;
  job.key.elo = settings.elo;
  return job;
}

EngineJob analysisJob(const JobContext& context) {
  const Settings& settings = context.settings;
  EngineJob job = baseJob(context.game, context.game.current(), JobKind::Analysis);
  // A positive maxDepth bounds the search; zero or less makes it infinite.
  if (settings.maxDepth > 0) {
    job.go.depth = settings.maxDepth;
  } else {
    job.go.infinite = true;
  }
  // The line count stays within 1 to kMaxLines, so a setting of 0 asks for 1 line and 8 asks for
  // 5.
  const int lines = std::clamp(settings.multiPv, 1, static_cast<int>(kMaxLines));
  job.options = {{"MultiPV", std::to_string(lines)}, {"Skill Level", "20"}, {"UCI_LimitStrength", "false"}};
  job.storeEval = true;
  job.key.lines = lines;
  job.key.limits = engine::limitsKey(job.go);
  return job;
}

}  // namespace

std::string_view jobKindName(JobKind kind) {
  switch (kind) {
    case JobKind::Review:
      return "review";
    case JobKind::Move:
      return "move";
    case JobKind::Analysis:
      return "analysis";
  }
  // Reached only for a value outside the enum.
  return "analysis";
}

// A node already in reviewed is never searched again in this game. Otherwise it needs a search
// when it has no evaluation, or one shallower than depth. An evaluation at kRuleDepth passes for
// any depth up to 99.
bool needsLiveReview(const game::GameNode& node, const std::set<int>& reviewed, int depth) {
  if (reviewed.contains(node.id())) return false;
  return !node.eval || node.eval->depth < depth;
}

// The order of checks matters. Live review comes before the game-over check, so it still runs on a
// finished game. The engine moves only in Play mode, on the opponent's turn, at a node with no
// children, so it never plays over existing moves. Analysis runs only while the page is visible.
std::optional<EngineJob> planJob(const JobContext& context) {
  if (!context.engineReady || context.fullReviewRunning || context.trainingOpen) return std::nullopt;
  const Settings& settings = context.settings;
  const game::GameState& game = context.game;
  if (settings.liveReview) {
    if (auto job = reviewJob(context)) return job;
  }
  if (game.status().over) return std::nullopt;
  if (settings.mode == Mode::Play && game.turn() != context.humanColor && game.current().children().empty()) {
    return moveJob(context);
  }
  if (settings.analysisOn && !context.pageHidden) return analysisJob(context);
  return std::nullopt;
}

}  // namespace quorvel::core
