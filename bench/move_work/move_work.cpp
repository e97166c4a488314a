// Plays the moves of one game through the whole core as the page would: each move of the user arrives as
// a `userMove` call on a bridge session, the controller plays it, the engine (scripted, answering at once
// with the game's next move) replies, and every view-state part goes out as for a real page. The driver
// itself does no work worth counting: bench/move_work.sh runs it under callgrind and counts the rules'
// move generations and FEN readings per move played.
// Usage: quorvel_move_work [MOVES]   (user moves, each followed by the engine's reply; default 20)

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/assembly/app_core.h"
#include "core/bridge/bridge_session.h"
#include "support/fake_confirmation.h"
#include "support/fake_scheduler.h"
#include "support/memory_key_value_store.h"
#include "support/scripted_engine.h"
#include "support/seeded_random_source.h"

namespace {

using namespace quorvel;

// A real game's moves (the user plays White), long enough for 40 moves of each side.
constexpr std::string_view kGame =
    "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1 f8e7 f1e1 b7b5 a4b3 d7d6 c2c3 e8g8 h2h3 c6b8 d2d4 b8d7 "
    "c3c4 c7c6 c4b5 a6b5 b1c3 c8b7 c1g5 b5b4 g5f6 d7f6 c3e2 d8b6 e2g3 f8e8 d4e5 d6e5 f3h4 e7f8 d1f3 g7g6 "
    "a1d1 f8g7 b3c4 b6c7 c4d3 a8a2 d3c4 a2b2 f3e3 b2a2 h4f3 f6d7 g3f1 d7c5 f1d2 g7f8 c4a2 c5e6 e3b3 e6f4 "
    "b3b4 f8b4 d2c4 b7a6 c4d6 e8d8 d6b7 a6b7 d1d8 c7d8 a2c4 d8d3 c4d3 f4d3 e1e2 d3f4 e2e1 b7e4";

std::vector<std::string> gameMoves() {
  std::vector<std::string> moves;
  for (std::size_t at = 0; at < kGame.size(); at += 5) moves.emplace_back(kGame.substr(at, 4));
  return moves;
}

class NoPage final : public core::PageServices {
 public:
  std::string address() const override { return "quorvel://app/index.html"; }
  void clearFragment() override {}
  void restart() override {}
};

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> moves = gameMoves();
  const std::size_t userMoves =
      std::min<std::size_t>(argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 20, moves.size() / 2);
  testing::FakeScheduler scheduler;
  testing::MemoryKeyValueStore storage;
  testing::FakeConfirmation confirmation{scheduler};
  core::LatestSound latestSound;
  testing::SeededRandomSource random;
  NoPage page;
  testing::ScriptedEngineChannelFactory factory{scheduler};
  std::size_t replyAt = 1;
  factory.setReplies([&](std::string_view line) -> std::vector<std::string> {
    if (line == "uci") return {"id name Scripted", "uciok"};
    if (line == "isready") return {"readyok"};
    if (line.starts_with("go ") && replyAt < moves.size()) return {"bestmove " + moves[replyAt]};
    return {};
  });
  core::EngineSetup setup;
  setup.factory = &factory;
  setup.plan = [](int) { return engine::LaunchOutcome(engine::LaunchPlan{{"engine"}}); };
  setup.processors = 1;
  // The live review is off: it would search each position again, which is not the move's own work.
  storage.put("qvgui.settings.v1", R"({"mode":"play","liveReview":false,"analysisOn":false})");
  core::AppCore appCore{core::ControllerPorts{storage, scheduler, confirmation, latestSound, random, page,
                                              game::GameContext{[] { return std::string("move-work"); },
                                                                [] { return std::string("2024.01.01"); }}},
                        std::move(setup)};
  core::AppController& controller = appCore.controller();
  std::size_t messages = 0;
  core::BridgeSession session(core::BridgeSessionPorts{appCore, latestSound, nullptr, "key",
                                                       [&messages](const std::string&) { ++messages; }});
  session.connect();
  scheduler.runReady();

  int id = 0;
  for (std::size_t i = 0; i < userMoves; ++i) {
    const std::string& uci = moves[2 * i];
    // The engine may be asked within the call itself.
    replyAt = 2 * i + 1;
    session.receive(core::StoredJson{{"k", "key"},
                                     {"t", "call"},
                                     {"id", ++id},
                                     {"op", "userMove"},
                                     {"args", {{"from", uci.substr(0, 2)}, {"to", uci.substr(2, 2)}}}}
                        .dump());
    scheduler.advance(100);
  }
  const std::size_t plies = controller.game().tree().mainline().size() - 1;
  std::cout << "user moves " << userMoves << ", plies played " << plies << ", messages " << messages << "\n";
  return plies == 2 * userMoves ? 0 : 1;
}
