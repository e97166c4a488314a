#include "analysis/mainline_review.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <utility>

#include "analysis/mainline_classification.h"
#include "chess/notation.h"
#include "review_test_tree.h"

namespace quorvel::analysis {
namespace {

using chess::Score;
using testing::cp;
using testing::play;
using testing::playLine;

constexpr const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// Fool's mate: the last position is checkmate and needs no search.
const std::vector<std::string> kFoolsMate = {"f2f3", "e7e5", "g2g4", "d8h4"};

// A request's moves in coordinate form, and the FEN of the position they reach.
std::vector<std::string> ucisOf(const engine::SearchPosition& position) {
  std::vector<std::string> ucis;
  for (const chess::Move& move : position.moves)
    ucis.push_back(chess::uciText(move, position.castlesOntoRook));
  return ucis;
}
std::string fenOf(const engine::SearchPosition& position) {
  chess::Position board = chess::Position::fromSetup(position.start);
  for (const chess::Move& move : position.moves) board.play(move);
  return board.fen();
}

TEST(ClassifyMainline, ClassifiesTheMainLineAndClearsVariations) {
  game::MoveTree tree(kStart);
  std::vector<game::GameNode*> moves = playLine(tree, {"e2e4", "e7e5", "g1f3"});
  game::GameNode& side = play(tree, *moves[0], "c7c5");
  side.category = "best";
  side.accuracy = 100;
  side.cpLoss = 0;
  tree.root().eval = cp(20, "e2e4");
  moves[0]->eval = cp(20, "c7c5");
  moves[1]->eval = cp(300);  // Black's e5 loses a lot in this made-up line
  // g1f3 has no evaluation: no input, so it stays unclassified.
  moves[2]->category = "blunder";

  EXPECT_EQ(mainlineVerdicts(tree, false).size(), 2u);
  classifyMainline(tree, false);
  EXPECT_EQ(moves[0]->category, "best");
  EXPECT_EQ(moves[0]->cpLoss, 0);
  EXPECT_EQ(moves[1]->category, "blunder");
  EXPECT_EQ(moves[1]->cpLoss, 280);
  EXPECT_FALSE(moves[2]->category);
  EXPECT_FALSE(side.category || side.accuracy || side.cpLoss);
}

TEST(ClassificationInput, RecaptureSquareOnlyAfterACapture) {
  game::MoveTree tree(kStart);
  std::vector<game::GameNode*> moves = playLine(tree, {"e2e4", "d7d5", "e4d5", "d8d5"});
  for (game::GameNode* node : tree.mainline()) node->eval = cp(0);
  const auto inputOf = [&tree](const game::GameNode& node) {
    const std::string parentFen = node.parent() ? game::positionAt(tree, *node.parent(), false)->fen() : "";
    return classificationInput(node, parentFen, false);
  };
  EXPECT_FALSE(inputOf(tree.root()));
  EXPECT_FALSE(inputOf(*moves[2])->lastCaptureSquare);
  EXPECT_EQ(inputOf(*moves[3])->lastCaptureSquare, "d5");
  moves[2]->eval.reset();
  EXPECT_FALSE(inputOf(*moves[3]));
}

// An engine the test answers by hand: searches wait until the test delivers their infos and result.
struct HandEngine {
  struct Pending {
    engine::SearchRequest request;
    ReviewEngine::Done done;
  };
  std::vector<Pending> searches;
  bool ready = true;
  int stops = 0;

  ReviewEngine port() {
    return ReviewEngine{[this](engine::SearchRequest request, ReviewEngine::Done done) {
                          if (!ready) return false;
                          searches.push_back(Pending{std::move(request), std::move(done)});
                          return true;
                        },
                        [this] { ++stops; }, [this] { return ready; }};
  }
  void info(int depth, int multipv, int cpValue, std::vector<std::string> pv = {"a2a3"}) {
    engine::SearchInfo info;
    info.depth = depth;
    info.multipv = multipv;
    info.score = Score::centipawns(cpValue);
    info.pv = std::move(pv);
    searches.back().request.onInfo(info);
  }
  void finish(std::optional<std::string> best, bool cancelled = false) {
    ReviewEngine::Done done = std::move(searches.back().done);
    done(engine::SearchResult{cancelled, std::move(best), std::nullopt});
  }
};

struct Recorder {
  std::map<std::size_t, game::Evaluation> evaluations;
  std::vector<std::pair<std::size_t, std::size_t>> progress;
  std::optional<ReviewEnd> end;

  ReviewObserver observer() {
    return ReviewObserver{
        [this](std::size_t index, const game::Evaluation& evaluation) { evaluations[index] = evaluation; },
        [this](std::size_t done, std::size_t total) { progress.emplace_back(done, total); },
        [this](ReviewEnd how) { end = how; }};
  }
};

ReviewLine lineOf(const std::vector<std::string>& ucis) {
  game::MoveTree tree(kStart);
  playLine(tree, ucis);
  return ReviewLine(tree, false);
}

TEST(MainlineReview, SearchesEachPositionAndScoresDecidedOnesByTheRules) {
  HandEngine engine;
  Recorder recorder;
  const ReviewLine line = lineOf(kFoolsMate);
  MainlineReview review(engine.port(), line, 8, recorder.observer());
  review.start();
  ASSERT_EQ(engine.searches.size(), 1u);
  const engine::SearchRequest& request = engine.searches[0].request;
  EXPECT_EQ(fenOf(request.position), line.fen(0));
  EXPECT_EQ(chess::writeFen(request.position.start), kStart);
  EXPECT_EQ(ucisOf(request.position), std::vector<std::string>{});
  EXPECT_EQ(request.go.depth, 8);
  EXPECT_EQ(request.options,
            (engine::OptionValues{{"MultiPV", "2"}, {"Skill Level", "20"}, {"UCI_LimitStrength", "false"}}));

  // A second line of another depth is not kept; a new first line drops the held second line.
  engine.info(7, 1, 30, {"e2e4"});
  engine.info(7, 2, 10);
  engine.info(8, 1, 25, {"d2d4", "d7d5"});
  engine.info(7, 2, 5);
  engine.finish("d2d4");
  EXPECT_EQ(recorder.evaluations.at(0), (game::Evaluation{Score::centipawns(25), 8, "d2d4", std::nullopt}));

  // The result names no move: the first line's first move stands in; its second line is kept.
  engine.info(8, 1, -40, {"e7e5"});
  engine.info(8, 2, -60);
  engine.finish(std::nullopt);
  EXPECT_EQ(recorder.evaluations.at(1),
            (game::Evaluation{Score::centipawns(-40), 8, "e7e5", Score::centipawns(-60)}));

  // Each position goes with the moves that led to it.
  EXPECT_EQ(ucisOf(engine.searches.back().request.position), (std::vector<std::string>{"f2f3", "e7e5"}));
  EXPECT_EQ(fenOf(engine.searches.back().request.position), line.fen(2));
  engine.finish("e7e5");  // the engine said nothing: the position keeps what it had
  EXPECT_FALSE(recorder.evaluations.contains(2));
  engine.info(8, 1, -9990);
  engine.finish("d8h4");

  // The mate needs no search.
  EXPECT_EQ(engine.searches.size(), 4u);
  EXPECT_EQ(recorder.evaluations.at(4), (game::Evaluation{Score::mateIn(0, 'b'), 8}));
  EXPECT_EQ(recorder.progress,
            (std::vector<std::pair<std::size_t, std::size_t>>{{1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}}));
  EXPECT_EQ(recorder.end, ReviewEnd::Complete);
  EXPECT_FALSE(review.running());
}

// The knights go out and back twice: the start position stands for the third time after the last move.
// The engine, which searches a position, never scores it as the draw it is; the rules do.
TEST(MainlineReview, AThirdRepetitionIsADrawWithoutASearch) {
  const std::vector<std::string> knights = {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8"};
  const ReviewLine line = lineOf(knights);
  ASSERT_EQ(line.size(), 9u);
  for (std::size_t i = 0; i < 8; ++i) EXPECT_FALSE(line.decided(i)) << i;
  EXPECT_EQ(line.decided(8), Score::centipawns(0));
  EXPECT_FALSE(chess::terminalScore(line.fen(8))) << "its FEN alone does not show the repetition";

  HandEngine engine;
  Recorder recorder;
  MainlineReview review(engine.port(), line, 8, recorder.observer());
  review.start();
  for (std::size_t i = 0; i < 8; ++i) {
    ASSERT_EQ(engine.searches.size(), i + 1);
    EXPECT_EQ(ucisOf(engine.searches[i].request.position),
              std::vector<std::string>(knights.begin(), knights.begin() + i));
    engine.info(8, 1, 900);
    engine.finish("d2d4");
  }
  EXPECT_EQ(engine.searches.size(), 8u);
  EXPECT_EQ(recorder.evaluations.at(8), (game::Evaluation{Score::centipawns(0), 8}));
  EXPECT_EQ(recorder.end, ReviewEnd::Complete);
}

TEST(MainlineReview, CancellingStopsTheSearchAndKeepsWhatWasDone) {
  HandEngine engine;
  Recorder recorder;
  MainlineReview review(engine.port(), lineOf(kFoolsMate), 8, recorder.observer());
  review.start();
  engine.info(8, 1, 20);
  engine.finish("e2e4");
  engine.info(8, 1, 20);
  review.cancel();
  EXPECT_EQ(engine.stops, 1);
  EXPECT_TRUE(review.running());  // until the stopped search comes back
  engine.finish(std::nullopt, true);
  EXPECT_EQ(recorder.end, ReviewEnd::Cancelled);
  EXPECT_EQ(recorder.evaluations.size(), 1u);
  EXPECT_EQ(review.done(), 1u);
  review.cancel();  // not running: nothing
  EXPECT_EQ(engine.stops, 1);
}

TEST(MainlineReview, EngineLossEndsTheReviewIncomplete) {
  {
    // A search comes back cancelled although nobody cancelled: the engine failed.
    HandEngine engine;
    Recorder recorder;
    MainlineReview review(engine.port(), lineOf(kFoolsMate), 8, recorder.observer());
    review.start();
    engine.finish(std::nullopt, true);
    EXPECT_EQ(recorder.end, ReviewEnd::EngineLost);
  }
  {
    // The engine is no longer ready when the next position comes.
    HandEngine engine;
    Recorder recorder;
    MainlineReview review(engine.port(), lineOf(kFoolsMate), 8, recorder.observer());
    review.start();
    engine.ready = false;
    engine.finish("e2e4");
    EXPECT_EQ(recorder.end, ReviewEnd::EngineLost);
    EXPECT_EQ(engine.searches.size(), 1u);
  }
}

TEST(MainlineReview, LateResultsAfterTheReviewIsGoneAreIgnored) {
  HandEngine engine;
  Recorder recorder;
  auto review = std::make_unique<MainlineReview>(engine.port(), lineOf(kFoolsMate), 8, recorder.observer());
  review->start();
  review.reset();
  engine.info(8, 1, 20);
  engine.finish("e2e4");
  EXPECT_TRUE(recorder.evaluations.empty());
  EXPECT_FALSE(recorder.end);
}

}  // namespace
}  // namespace quorvel::analysis
