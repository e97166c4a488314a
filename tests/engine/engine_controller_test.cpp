/*
 * Tests EngineController against scripted engine channels and a fake scheduler with virtual time.
 * EngineRig wires one controller to a scripted factory that answers the handshake, announces three
 * options and, unless told otherwise, answers stop with a best move. Tests then drive searches,
 * read the lines sent to the newest channel and collect results by tag. They cover the handshake
 * and start failures, the queue in which only the newest waiting search runs, option and new-game
 * syncing, info filtering, deadlines and the replacement of an engine that stops answering.
 * Results are delivered through the scheduler, so most steps run it before checking.
 */
#include "engine/engine_controller.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "chess/move_text.h"
#include "chess/notation.h"
#include "support/fake_scheduler.h"
#include "support/scripted_engine.h"

namespace quorvel::engine {
namespace {

using testing::FakeScheduler;
using testing::ScriptedEngineChannelFactory;

constexpr std::string_view kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr std::string_view kBlackToMove = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";

// value() throws std::bad_optional_access if the FEN is rejected, which fails the test.
SearchPosition at(std::string_view fen) {
  return searchPositionAt(fen).value();
}

// The position after these moves from `fen`, as a game would send it.
SearchPosition after(std::string_view fen, const std::vector<std::string>& ucis) {
  // Each UCI text is played on a board parsed from the same FEN, turning it into a move. The
  // position keeps the starting FEN, and the moves are sent after it.
  SearchPosition position = at(fen);
  chess::Position board = std::get<chess::Position>(chess::Position::fromFen(fen));
  for (const std::string& uci : ucis)
    position.moves.push_back(chess::playCoordinate(board, chess::parseUci(uci))->move);
  return position;
}

// An engine that completes the handshake, announces a few options and answers "stop" unless told not to.
struct EngineRig {
  // Scheduler and factory are declared before controller, which takes both by reference; members
  // are built in declaration order.
  FakeScheduler scheduler;
  ScriptedEngineChannelFactory factory{scheduler};
  std::vector<std::string> errors;
  std::vector<bool> busyLog;
  // Set to false to mimic an engine that ignores stop.
  bool answersStop = true;
  // Set to false to mimic an engine that never answers uci or isready, which ends in the start
  // time-out.
  bool answersHandshake = true;
  EngineController controller{
      factory, scheduler, EngineLaunchSpec{{"node", "engine.js"}},
      EngineListener{[this](bool busy) { busyLog.push_back(busy); },
                     [this](const std::string& message) { errors.push_back(message); }}};

  EngineRig() {
    factory.setReplies([this](std::string_view line) -> std::vector<std::string> {
      if (!answersHandshake) return {};
      if (line == "uci") {
        // Three spin options with ranges; the handshake test checks the Threads maximum of 1024.
        return {"id name Testfish 1", "option name Hash type spin default 16 min 1 max 33554432",
                "option name Threads type spin default 1 min 1 max 1024",
                "option name UCI_Elo type spin default 1320 min 1320 max 3190", "uciok"};
      }
      if (line == "isready") return {"readyok"};
      if (line == "stop" && answersStop) return {"bestmove e7e5"};
      return {};
    });
  }

  std::optional<std::string> startAndWait() {
    // An empty outer optional means the callback never ran, reported as "no answer"; an inner
    // nullopt means a clean start.
    std::optional<std::optional<std::string>> outcome;
    controller.start([&](std::optional<std::string> error) { outcome = error; });
    scheduler.runReady();
    return outcome.value_or("no answer");
  }
  std::vector<std::string> sent() const { return factory.last()->sent(); }
  // The lines sent after the first `from` ones.
  std::vector<std::string> sentSince(std::size_t from) const {
    auto all = sent();
    // A `from` past the end gives an empty list instead of an iterator out of range.
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end()};
  }
};

// Gives each TEST_F a fresh rig.
struct Fixture : ::testing::Test, EngineRig {};

struct Results {
  std::vector<std::pair<int, SearchResult>> list;
  // Each result is appended with its search's tag, so the order of completion can be checked.
  EngineController::ResultDone for_(int tag) {
    return [this, tag](SearchResult result) { list.emplace_back(tag, std::move(result)); };
  }
};

TEST_F(Fixture, HandshakeRecordsOptionsAndName) {
  EXPECT_EQ(startAndWait(), std::nullopt);
  EXPECT_EQ(controller.phase(), EnginePhase::Ready);
  // The handshake sends exactly uci and then isready; no option is set at start.
  EXPECT_EQ(sent(), (std::vector<std::string>{"uci", "isready"}));
  EXPECT_EQ(controller.idName(), "Testfish 1");
  ASSERT_TRUE(controller.supportedOptions().contains("Threads"));
  EXPECT_EQ(controller.supportedOptions().at("Threads").max, 1024);
  EXPECT_EQ(factory.last()->arguments(), (std::vector<std::string>{"node", "engine.js"}));
}

TEST_F(Fixture, StartFailures) {
  struct Case {
    std::string name;
    std::function<void(EngineRig&)> arrange;
    std::int64_t wait;
    std::string message;
  };
  // `wait` is the virtual time in ms before the error: 120000 for the handshake time-out, and 0
  // where the channel fails at start.
  const std::vector<Case> cases = {
      {"silent engine", [](EngineRig& f) { f.answersHandshake = false; }, 120000,
       "Timeout: Quorvel non risponde (caricamento WASM fallito?)."},
      {"start failure", [](EngineRig& f) { f.factory.failNextStart("exited with code 1"); }, 0,
       "Errore del processo di Quorvel: exited with code 1"},
      {"failure without a message", [](EngineRig& f) { f.factory.failNextStart(""); }, 0,
       "Errore del processo di Quorvel (file non trovato o formato non supportato?)"},
      {"how the process ended, as the channel says it",
       [](EngineRig& f) { f.factory.failNextStart("terminato dal segnale 11"); }, 0,
       "Errore del processo di Quorvel: terminato dal segnale 11"},
  };
  for (const Case& c : cases) {
    EngineRig f;
    c.arrange(f);
    std::optional<std::optional<std::string>> outcome;
    f.controller.start([&](std::optional<std::string> error) { outcome = error; });
    // Stops one millisecond short, so the time-out is seen not to fire early.
    f.scheduler.advance(c.wait - 1);
    if (c.wait > 0) EXPECT_FALSE(outcome) << c.name << ": not before the time-out";
    f.scheduler.advance(1);
    ASSERT_TRUE(outcome) << c.name;
    EXPECT_EQ(*outcome, c.message) << c.name;
    // The same text reaches both the start callback and the error listener, once.
    EXPECT_EQ(f.errors, std::vector<std::string>{c.message}) << c.name;
    EXPECT_EQ(f.controller.phase(), EnginePhase::Dead);
    EXPECT_TRUE(f.factory.last()->terminated()) << c.name;
  }
}

class ThrowingFactory final : public EngineChannelFactory {
 public:
  // Throws instead of returning a channel.
  std::unique_ptr<EngineChannel> start(const std::vector<std::string>&, EngineChannelHandlers) override {
    throw std::runtime_error("no such program");
  }
};

TEST(EngineControllerStart, FactoryThatThrows) {
  FakeScheduler scheduler;
  ThrowingFactory factory;
  std::vector<std::string> errors;
  EngineController controller(factory, scheduler, {{"x"}},
                              {{}, [&](const std::string& m) { errors.push_back(m); }});
  std::optional<std::string> outcome;
  controller.start([&](std::optional<std::string> error) { outcome = error; });
  scheduler.runReady();
  // The exception's text is kept in the error given to the start callback.
  EXPECT_EQ(outcome, "Impossibile avviare il processo di Quorvel: no such program");
  EXPECT_EQ(errors.size(), 1u);
}

TEST_F(Fixture, OnlyTheNewestOfQuickSearchesRuns) {
  startAndWait();
  Results results;
  // Tag 4 runs with no end of its own, so the searches below must wait for it.
  controller.search({.position = at(kStart), .go = {.infinite = true}}, results.for_(4));
  scheduler.runReady();
  const std::size_t before = sent().size();
  // From here on the engine ignores stop, so the infinite search runs until a bestmove is emitted
  // by hand.
  answersStop = false;
  for (int tag = 1; tag <= 3; ++tag) {
    controller.search({.position = at(kStart), .go = {.depth = tag}}, results.for_(tag));
  }
  scheduler.runReady();
  // A single stop is sent for all three new searches.
  EXPECT_EQ(sentSince(before), std::vector<std::string>{"stop"});
  // The two superseded waiting searches end at once, cancelled.
  ASSERT_EQ(results.list.size(), 2u);
  EXPECT_EQ(results.list[0].first, 1);
  EXPECT_TRUE(results.list[0].second.cancelled);
  EXPECT_EQ(results.list[1].first, 2);
  // The bestmove that answers the stop ends tag 4 as cancelled, with its move kept.
  factory.last()->emit("bestmove e2e4");
  scheduler.runReady();
  ASSERT_EQ(results.list.size(), 3u);
  EXPECT_EQ(results.list[2].first, 4);
  EXPECT_TRUE(results.list[2].second.cancelled);
  EXPECT_EQ(results.list[2].second.bestMove, "e2e4");
  // Tag 3, the newest, runs next. Its options are unchanged, so no setoption or isready comes
  // before it.
  EXPECT_EQ(sentSince(before + 1),
            (std::vector<std::string>{"position fen " + std::string(kStart), "go depth 3"}));
  factory.last()->emit("bestmove d2d4");
  scheduler.runReady();
  ASSERT_EQ(results.list.size(), 4u);
  EXPECT_FALSE(results.list[3].second.cancelled);
  EXPECT_EQ(results.list[3].second.bestMove, "d2d4");
  EXPECT_FALSE(controller.busy());
  EXPECT_FALSE(busyLog.back());
}

TEST_F(Fixture, OptionsAndNewGameAreSyncedBeforeTheSearch) {
  startAndWait();
  Results results;
  controller.search({.position = at(kStart), .go = {.depth = 1}, .options = {{"MultiPV", "1"}}},
                    results.for_(1));
  scheduler.runReady();
  factory.last()->emit("bestmove e2e4");
  scheduler.runReady();
  std::size_t before = sent().size();
  // newGame sends ucinewgame and isready at once, without waiting for the scheduler.
  controller.newGame();
  controller.search({.position = at(kStart), .go = {.depth = 2}, .options = {{"MultiPV", "2"}}},
                    results.for_(2));
  EXPECT_EQ(sentSince(before), (std::vector<std::string>{"ucinewgame", "isready"}));
  scheduler.runReady();
  // The changed MultiPV is sent and followed by isready, before the position and go.
  EXPECT_EQ(sentSince(before + 2),
            (std::vector<std::string>{"setoption name MultiPV value 2", "isready",
                                      "position fen " + std::string(kStart), "go depth 2"}));
  // An unchanged option is not sent again.
  factory.last()->emit("bestmove e2e4");
  scheduler.runReady();
  before = sent().size();
  controller.search(
      {.position = after(kStart, {"e2e4", "e7e5"}), .go = {.depth = 3}, .options = {{"MultiPV", "2"}}},
      results.for_(3));
  // With MultiPV unchanged, no setoption is sent, and the lines are already out before the
  // scheduler runs. The moves follow the start FEN.
  EXPECT_EQ(
      sentSince(before),
      (std::vector<std::string>{"position fen " + std::string(kStart) + " moves e2e4 e7e5", "go depth 3"}));
}

TEST_F(Fixture, InfosAreFilteredAndConverted) {
  startAndWait();
  std::vector<SearchInfo> infos;
  Results results;
  controller.search({.position = at(kBlackToMove),
                     .go = {.infinite = true},
                     .onInfo = [&](const SearchInfo& info) { infos.push_back(info); }},
                    results.for_(1));
  scheduler.runReady();
  auto engine = factory.last();
  engine->emit("info depth 7 score cp 50 lowerbound pv e7e5");  // bounded: dropped
  engine->emit("info nodes 100 score cp 10");                   // no depth: dropped
  engine->emit("info depth 3");                                 // no score: dropped
  engine->emit("info depth 0 multipv 0 score cp 3");            // no such line: dropped
  engine->emit("info string hello");
  // One byte over kMaxLineBytes. This line, the invalid bytes and the info string are all dropped,
  // so only the next line reaches onInfo.
  engine->emit(std::string(EngineController::kMaxLineBytes + 1, 'x'));
  engine->emit("\xff\xfe info \x01");
  // With Black to move the engine reports mate -2, and it arrives as Score::mateIn(2): the score
  // is converted, not copied.
  engine->emit("info depth 9 multipv 2 score mate -2 nps 1000 pv e7e5 g1f3");
  ASSERT_EQ(infos.size(), 1u);
  EXPECT_EQ(infos[0].depth, 9);
  EXPECT_EQ(infos[0].multipv, 2);
  EXPECT_EQ(infos[0].score, chess::Score::mateIn(2));
  EXPECT_EQ(infos[0].pv, (std::vector<std::string>{"e7e5", "g1f3"}));
  controller.stop();
  engine->emit("info depth 10 score cp 1");  // after "stop": not delivered
  EXPECT_EQ(infos.size(), 1u);
  engine->emit("bestmove e7e5");
  engine->emit("bestmove e7e5");  // nothing runs: ignored
  scheduler.runReady();
  // Two bestmoves, but only one result for the one search.
  EXPECT_EQ(results.list.size(), 1u);
}

TEST_F(Fixture, StuckEngineIsRestartedAndTheWaitingSearchRuns) {
  startAndWait();
  answersStop = false;
  Results results;
  // Set before the engine gets stuck, so it must be sent again to the replacement.
  controller.setOption("Hash", "64");
  controller.search({.position = at(kStart), .go = {.infinite = true}}, results.for_(1));
  scheduler.runReady();
  auto first = factory.last();
  controller.search({.position = at(kStart), .go = {.depth = 5}, .options = {{"MultiPV", "3"}}},
                    results.for_(2));
  // The stop for the infinite search goes unanswered; 3999 ms later nothing has changed and no
  // second engine exists.
  scheduler.advance(3999);
  EXPECT_TRUE(results.list.empty());
  EXPECT_EQ(factory.engines().size(), 1u);
  // At 4000 ms the stuck engine is terminated, its search is cancelled and a new engine is
  // started.
  scheduler.advance(1);
  scheduler.runReady();
  ASSERT_EQ(results.list.size(), 1u);
  EXPECT_EQ(results.list[0].first, 1);
  EXPECT_TRUE(results.list[0].second.cancelled);
  EXPECT_TRUE(first->terminated());
  ASSERT_EQ(factory.engines().size(), 2u);
  // The replacement gets the handshake, the Hash set earlier, the waiting search's MultiPV and a
  // new game before the search itself, and no error is reported.
  EXPECT_EQ(factory.last()->sent(),
            (std::vector<std::string>{"uci", "isready", "setoption name Hash value 64",
                                      "setoption name MultiPV value 3", "ucinewgame", "isready",
                                      "position fen " + std::string(kStart), "go depth 5"}));
  EXPECT_TRUE(errors.empty());
}

TEST_F(Fixture, FailureCancelsEverythingAndDeadSearchesSendNothing) {
  startAndWait();
  Results results;
  controller.search({.position = at(kStart), .go = {.infinite = true}}, results.for_(1));
  scheduler.runReady();
  // The channel fails during a search: the search is cancelled and the listener gets the process
  // error text.
  factory.last()->fail("killed by signal 9");
  scheduler.runReady();
  ASSERT_EQ(results.list.size(), 1u);
  EXPECT_TRUE(results.list[0].second.cancelled);
  EXPECT_EQ(errors, std::vector<std::string>{"Errore del processo di Quorvel: killed by signal 9"});
  const std::size_t before = sent().size();
  // On a dead controller, a new search sends nothing and ends cancelled, with no best move.
  controller.search({.position = at(kStart), .go = {.depth = 1}}, results.for_(2));
  scheduler.runReady();
  EXPECT_EQ(sent().size(), before);
  ASSERT_EQ(results.list.size(), 2u);
  EXPECT_TRUE(results.list[1].second.cancelled);
  EXPECT_FALSE(results.list[1].second.bestMove);
}

TEST_F(Fixture, ResultsArriveAfterTheCallThatProducedThem) {
  startAndWait();
  Results results;
  // Neither callback runs inside search(); one result arrives only after the scheduler runs.
  controller.search({.position = at(kStart), .go = {.depth = 1}}, results.for_(1));
  controller.search({.position = at(kStart), .go = {.depth = 2}}, results.for_(2));
  EXPECT_TRUE(results.list.empty());
  scheduler.runReady();
  EXPECT_EQ(results.list.size(), 1u);
}

TEST(SearchDeadline, FollowsTheSearchBounds) {
  struct Case {
    SearchLimits limits;
    // The side to move, whose clock bounds the search.
    char turn;
    SearchDeadline expected;
  };
  // The expected hard deadlines are twice the bounding time plus 5000 ms: movetime 1000 gives
  // 7000, Black's 3000 ms clock gives 11000, and movetime 2000 under White's 60000 gives 9000.
  // Depth and node limits get only the silence limit, and an infinite or empty search gets
  // neither.
  const std::vector<Case> cases = {
      {{.movetime = 1000}, 'w', {7000, kSilentSearchMs}},
      {{.depth = 12}, 'w', {std::nullopt, kSilentSearchMs}},
      {{.nodes = 5000}, 'b', {std::nullopt, kSilentSearchMs}},
      // The mover's clock bounds the search, and a move time within it bounds it further.
      {{.wtime = 60000, .btime = 3000}, 'b', {11000, kSilentSearchMs}},
      {{.movetime = 2000, .wtime = 60000, .btime = 3000}, 'w', {9000, kSilentSearchMs}},
      {{.infinite = true}, 'w', {}},
      {{}, 'w', {}},
  };
  for (const Case& c : cases) {
    // The go line labels each case in failure output.
    SCOPED_TRACE(goLine(c.limits));
    EXPECT_EQ(searchDeadline(c.limits, c.turn), c.expected);
  }
}

// A search past its deadline is stopped and keeps its move; an engine deaf to that stop is replaced and
// the same search runs again there; a search that overruns twice fails the engine.
TEST_F(Fixture, OverrunningSearchIsStoppedThenReplacedThenGivenUp) {
  startAndWait();
  Results results;
  // By the deadline table, movetime 1000 has a 7000 ms deadline.
  controller.search({.position = at(kStart), .go = {.movetime = 1000}}, results.for_(1));
  scheduler.runReady();
  // No stop at 6999 ms; at 7000 stop is sent, and its e7e5 answer is kept as a normal, uncancelled
  // result.
  scheduler.advance(6999);
  EXPECT_EQ(sent().back(), "go movetime 1000");
  scheduler.advance(1);
  EXPECT_EQ(sent().back(), "stop");
  scheduler.runReady();
  ASSERT_EQ(results.list.size(), 1u);
  EXPECT_FALSE(results.list[0].second.cancelled);
  EXPECT_EQ(results.list[0].second.bestMove, "e7e5");
  EXPECT_EQ(factory.engines().size(), 1u);

  answersStop = false;
  controller.search({.position = at(kStart), .go = {.depth = 8}}, results.for_(2));
  scheduler.runReady();
  factory.last()->emit("info depth 1 score cp 20 pv e2e4");
  scheduler.advance(59999);  // silence counts from the last line
  EXPECT_EQ(sent().back(), "go depth 8");
  // Depth 8 has no hard deadline, so 60000 ms of silence sends stop. One watchdog period later,
  // the engine that ignores it is replaced.
  scheduler.advance(1 + EngineController::kStopWatchdogMs);
  scheduler.runReady();
  ASSERT_EQ(factory.engines().size(), 2u);
  EXPECT_EQ(results.list.size(), 1u);  // not cancelled: it runs again on the fresh engine
  EXPECT_EQ(sent().back(), "go depth 8");
  EXPECT_TRUE(errors.empty());

  // The rerun overruns again on the new engine. This time the search is cancelled and the engine
  // is given up, with the stalled text as the only error.
  scheduler.advance(60000 + EngineController::kStopWatchdogMs);
  scheduler.runReady();
  ASSERT_EQ(results.list.size(), 2u);
  EXPECT_TRUE(results.list[1].second.cancelled);
  EXPECT_EQ(errors, std::vector<std::string>{std::string(EngineController::kStalledText)});
}

}  // namespace
}  // namespace quorvel::engine
