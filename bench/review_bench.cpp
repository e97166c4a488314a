// The review views recomputed per navigation step on a long reviewed game: the `review` part (accuracy
// over the path to the current node, the feedback line, the badge and the chart's points over the main
// line) built after each step, as the bridge does after every `position` event.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "chess/notation.h"
#include "chess/position.h"
#include "core/assembly/app_core.h"
#include "core/bridge/review_parts.h"
#include "support/fake_confirmation.h"
#include "support/fake_scheduler.h"
#include "support/memory_key_value_store.h"
#include "support/recording_sound_sink.h"
#include "support/seeded_random_source.h"

namespace {

using namespace quorvel;

class NoPage final : public core::PageServices {
 public:
  std::string address() const override { return "quorvel://app/index.html"; }
  void clearFragment() override {}
  void restart() override {}
};

// A game of `plies` random legal moves (seeded) that never ends on the board before its last move.
std::vector<std::string> randomGame(int plies) {
  std::mt19937 random(20240101);
  chess::Position position;
  std::vector<std::string> moves;
  while (static_cast<int>(moves.size()) < plies) {
    chess::MoveList list;
    position.legalMoves(list);
    std::vector<chess::Move> legal(list.begin(), list.end());
    std::shuffle(legal.begin(), legal.end(), random);
    bool played = false;
    for (const chess::Move& move : legal) {
      chess::Position next = position;
      next.play(move);
      if (!next.hasLegalMove()) continue;
      position = next;
      moves.push_back(chess::uciText(move, position.castling960()));
      played = true;
      break;
    }
    if (!played) break;
  }
  return moves;
}

struct ReviewedGame {
  testing::FakeScheduler scheduler;
  testing::MemoryKeyValueStore storage;
  testing::FakeConfirmation confirmation{scheduler};
  testing::RecordingSoundSink sounds;
  testing::SeededRandomSource random;
  NoPage page;
  core::AppCore appCore{core::ControllerPorts{
      storage, scheduler, confirmation, sounds, random, page,
      game::GameContext{[] { return std::string("gbench"); }, [] { return std::string("2024.01.01"); }}}};
  core::AppController& controller = appCore.controller();
  std::vector<const game::GameNode*> line;

  explicit ReviewedGame(int plies) {
    controller.settings().set(core::StoredJson{{"mode", "two"}, {"liveReview", false}});
    core::GameEdits& edits = controller.edits();
    for (const std::string& uci : randomGame(plies)) edits.playEngineMove(uci);
    // Every position evaluated and every move classified, as after a full review.
    const std::vector<std::string_view> categories = {"best", "good",  "inaccuracy", "mistake",  "blunder",
                                                      "best", "great", "miss",       "brilliant"};
    line = controller.game().tree().mainline();
    for (std::size_t i = 0; i < line.size(); ++i) {
      const int cp = static_cast<int>((i * 37) % 600) - 300;
      edits.replaceEval(*line[i], game::Evaluation{chess::Score::centipawns(cp), 14, "a2a3"});
      if (i > 0) {
        edits.setClassification(*line[i], categories[i % categories.size()], static_cast<double>(i % 250),
                                100.0 - static_cast<double>(i % 100));
      }
    }
    scheduler.runReady();
  }
};

void BM_ReviewPartPerNavigationStep(benchmark::State& benchState) {
  ReviewedGame game(static_cast<int>(benchState.range(0)));
  std::size_t index = 0;
  for (auto _ : benchState) {
    index = (index + 1) % game.line.size();
    game.controller.goTo(*game.line[index]);
    core::StoredJson part = core::reviewPart(game.appCore);
    benchmark::DoNotOptimize(part);
  }
  benchState.counters["plies"] = static_cast<double>(game.line.size() - 1);
}

// The navigation step alone, to tell the part's own share.
void BM_NavigationStepOnly(benchmark::State& benchState) {
  ReviewedGame game(static_cast<int>(benchState.range(0)));
  std::size_t index = 0;
  for (auto _ : benchState) {
    index = (index + 1) % game.line.size();
    game.controller.goTo(*game.line[index]);
    benchmark::ClobberMemory();
  }
}

}  // namespace

BENCHMARK(BM_ReviewPartPerNavigationStep)->Arg(300)->Arg(600)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NavigationStepOnly)->Arg(300)->Arg(600)->Unit(benchmark::kMicrosecond);
