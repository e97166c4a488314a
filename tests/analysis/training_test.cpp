// Training puzzles from a reviewed game and the run over them: which moves become puzzles, the verdict
// arithmetic, and how answers, hints, solutions and moving between puzzles change each puzzle.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/training_run.h"
#include "chess/notation.h"
#include "chess/position.h"
#include "support/tree_moves.h"

namespace quorvel::analysis {
namespace {

using chess::Score;
using enum TrainingOutcome;

constexpr std::string_view kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// One main-line move for gameOf: its category and stored loss, plus an optional best move and
// depth placed on the position before it.
struct Judged {
  std::string uci;
  std::optional<std::string> category;
  std::optional<std::string> bestBefore;  // the best move stored at the position before
  int depth = 12;
  std::optional<double> cpLoss;
};

// Builds a main line from the initial position and gives each move node its category and loss.
// When bestBefore is set, the parent node gets a 30 cp evaluation carrying that best move and
// depth, because puzzles read the best move from the position before the played move.
game::MoveTree gameOf(const std::vector<Judged>& moves) {
  game::MoveTree tree(kStart);
  game::GameNode* at = &tree.root();
  for (const Judged& move : moves) {
    if (move.bestBefore) at->eval = game::Evaluation{Score::centipawns(30), move.depth, move.bestBefore};
    game::GameNode& child = quorvel::testing::playUciAt(tree, *at, move.uci);
    child.category = move.category;
    child.cpLoss = move.cpLoss;
    at = &child;
  }
  return tree;
}

TEST(TrainingPuzzles, OnlySeriousMistakesWithAKnownDifferentLegalBestMoveBecomePuzzles) {
  const game::MoveTree tree = gameOf({
      {"e2e4", "blunder", "d2d4", 3, 250},         // puzzle, depth raised to 8
      {"e7e5", "inaccuracy", "c7c5"},              // too mild
      {"g1f3", "mistake", "g1f3"},                 // the best move itself
      {"b8c6", "miss", "e8e1", 40, std::nullopt},  // best move not legal
      {"f1b5", "mistake", std::nullopt},           // no evaluation before
      {"a7a6", "miss", "g8f6", 30, std::nullopt},  // puzzle, depth lowered to 22, no loss stored
  });
  const std::vector<Puzzle> puzzles = trainingPuzzles(tree, false);
  // Of six moves only the first and sixth qualify. A mild inaccuracy, a move equal to the best, an
  // illegal best move and a missing evaluation each rule a move out.
  ASSERT_EQ(puzzles.size(), 2u);

  const Puzzle& first = puzzles[0];
  // The key joins the ply index and the position before the move with a bar. The puzzle's position
  // is that earlier one, not the one after e2e4.
  EXPECT_EQ(first.key, std::string("0|") + std::string(kStart));
  EXPECT_EQ(first.fen, kStart);
  EXPECT_EQ(first.mover, 'w');
  EXPECT_EQ(first.playedLabel, "1. e4");
  EXPECT_EQ(first.playedUci, "e2e4");
  EXPECT_EQ(first.category, "blunder");
  EXPECT_EQ(first.playedLoss, 250);
  EXPECT_EQ(first.bestUci, "d2d4");
  EXPECT_EQ(first.bestSan, "d4");
  // Stored depth 3 is raised to 8 here and 30 is lowered to 22 in the second puzzle, so depth is
  // kept within 8 to 22.
  EXPECT_EQ(first.depth, 8);
  // The game's first move has no earlier move to highlight.
  EXPECT_FALSE(first.lastMove);

  const Puzzle& second = puzzles[1];
  EXPECT_EQ(second.key.substr(0, 2), "5|");
  EXPECT_EQ(second.mover, 'b');
  EXPECT_EQ(second.playedLabel, "3... a6");
  EXPECT_EQ(second.bestSan, "Nf6");
  EXPECT_EQ(second.depth, 22);
  // A missing stored loss becomes 0.
  EXPECT_EQ(second.playedLoss, 0);
  // lastMove holds the from and to squares of the move before the puzzle, here White's f1b5.
  EXPECT_EQ(second.lastMove, std::pair(std::string("f1"), std::string("b5")));
}

TEST(TrainingPuzzles, VariationsAreLeftOut) {
  game::MoveTree tree = gameOf({{"e2e4"}});
  // Only the side line g1h3 from the root is marked a blunder. The main line's e2e4 has no
  // category, so no move qualifies.
  tree.root().eval = game::Evaluation{Score::centipawns(30), 10, "d2d4"};
  game::GameNode& side = quorvel::testing::playUciAt(tree, tree.root(), "g1h3");
  side.category = "blunder";
  EXPECT_TRUE(trainingPuzzles(tree, false).empty());
}

TEST(TrainingVerdict, AcceptsAtMostFiftyCentipawnsLessThanTheBestLine) {
  struct Case {
    Score best, after;
    char mover;
    Verdict verdict;
  };
  // A Verdict pairs acceptance with the loss: the best score minus the answer's score from the
  // mover's side, floored at 0 and accepted up to 50 cp. For Black, -29 against -80 is a 51 cp
  // loss. Mate scores count as 1000, so mate in 3 against +400 loses 600, while a delivered mate
  // or a faster Black mate loses nothing.
  const Case cases[] = {
      {Score::centipawns(80), Score::centipawns(50), 'w', {true, 30}},
      {Score::centipawns(80), Score::centipawns(30), 'w', {true, 50}},
      {Score::centipawns(80), Score::centipawns(29), 'w', {false, 51}},
      {Score::centipawns(-80), Score::centipawns(-29), 'b', {false, 51}},
      {Score::centipawns(80), Score::centipawns(200), 'w', {true, 0}},  // better than the best line
      {Score::mateIn(3), Score::centipawns(400), 'w', {false, 600}},    // clamped to 1000
      {Score::centipawns(100), Score::mateIn(0, 'w'), 'w', {true, 0}},  // mate delivered
      {Score::mateIn(-2), Score::mateIn(-1), 'b', {true, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(judgeAnswer(c.best, c.after, c.mover), c.verdict) << c.after.cp << " " << c.mover;
  }
}

// Three puzzles on the same position, with d2d4 as the answer and keys 0, 1 and 2.
std::vector<Puzzle> threePuzzles() {
  std::vector<Puzzle> puzzles(3);
  for (std::size_t i = 0; i < puzzles.size(); ++i) {
    puzzles[i].fen = std::string(kStart);
    puzzles[i].bestUci = "d2d4";
    puzzles[i].key = std::to_string(i);
  }
  return puzzles;
}

using Previous = std::vector<std::optional<TrainingOutcome>>;

// The third field is what boardFen reports while the answer is shown, so it names the move to tell
// positions apart.
Attempt answer(std::string uci = "g1f3") {
  return Attempt{uci, "Nf3", "after " + uci, std::nullopt};
}

TEST(TrainingRun, StartsAtTheFirstPuzzleNotSolvedBefore) {
  // The run opens on the first puzzle without a previous Solved. A shorter previous list leaves
  // later puzzles unsolved, and when all were solved the run starts again at 0.
  EXPECT_EQ(TrainingRun(threePuzzles(), Previous{Solved, Solved}).index(), 2u);
  EXPECT_EQ(TrainingRun(threePuzzles(), Previous{Solved, Failed, Solved}).index(), 1u);
  EXPECT_EQ(TrainingRun(threePuzzles(), Previous{Solved, Solved, Solved}).index(), 0u);
  const TrainingRun run(threePuzzles(), {Solved});
  EXPECT_EQ(run.progress()[0].previous, Solved);
  EXPECT_FALSE(run.progress()[0].outcome) << "earlier outcomes are shown, not counted";
  // The score counts only this run's outcomes, with 3 as the number of puzzles.
  EXPECT_EQ(run.score(), (TrainingScore{0, 0, 3}));
}

TEST(TrainingRun, TheFirstJudgedAnswerDecidesThePuzzle) {
  TrainingRun run(threePuzzles(), {});
  // begin moves the puzzle to Checking and shows the answer's position until finish gives the
  // verdict.
  ASSERT_TRUE(run.begin(answer()));
  EXPECT_EQ(run.current().phase, PuzzlePhase::Checking);
  EXPECT_EQ(run.boardFen(), "after g1f3");
  EXPECT_FALSE(run.begin(answer())) << "one answer at a time";

  // A rejected first answer fails the puzzle for good but returns it to Solve, so the user may try
  // again.
  EXPECT_EQ(run.finish({false, 51}), Failed);
  EXPECT_EQ(run.current().phase, PuzzlePhase::Solve);
  EXPECT_EQ(run.current().last->verdict, (Verdict{false, 51}));
  EXPECT_EQ(run.boardFen(), kStart) << "back at the puzzle after a wrong answer";

  ASSERT_TRUE(run.begin(answer("d2d4")));
  // A later accepted answer moves the puzzle to Solved but returns no outcome, since the first
  // judged answer already decided it. attempts counts both answers.
  EXPECT_EQ(run.finish({true, 0}), std::nullopt) << "already decided";
  EXPECT_EQ(run.current().phase, PuzzlePhase::Solved);
  EXPECT_EQ(run.current().outcome, Failed);
  EXPECT_EQ(run.current().attempts, 2);
  EXPECT_EQ(run.boardFen(), "after d2d4");
  EXPECT_FALSE(run.reveal()) << "a solved puzzle cannot be revealed";
  EXPECT_EQ(run.current().phase, PuzzlePhase::Solved);
  EXPECT_EQ(run.score(), (TrainingScore{0, 1, 3}));
}

TEST(TrainingRun, AnAbortedCheckForgetsTheAnswerAndDecidesNothing) {
  TrainingRun run(threePuzzles(), {});
  ASSERT_TRUE(run.begin(answer()));
  // abort drops the pending answer without counting an attempt.
  run.abort();
  EXPECT_EQ(run.current().phase, PuzzlePhase::Solve);
  EXPECT_FALSE(run.current().last);
  EXPECT_EQ(run.current().attempts, 0);
  EXPECT_FALSE(run.finish({true, 0})) << "nothing is being checked";
  EXPECT_FALSE(run.current().outcome);
}

TEST(TrainingRun, HintsAndSolutions) {
  TrainingRun run(threePuzzles(), {});
  EXPECT_TRUE(run.hint());
  EXPECT_FALSE(run.hint()) << "once";
  EXPECT_FALSE(run.current().outcome) << "a hint decides nothing";

  // Revealing fails an undecided puzzle and shows the best move applied to its position, with
  // Black to move. Afterwards hints, answers and further reveals are refused.
  EXPECT_EQ(run.reveal(), Failed);
  EXPECT_EQ(run.current().phase, PuzzlePhase::Revealed);
  EXPECT_EQ(run.boardFen(), "rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq - 0 1");
  EXPECT_FALSE(run.reveal());
  EXPECT_FALSE(run.hint());
  EXPECT_FALSE(run.begin(answer()));

  // A puzzle already failed by an answer still shows its solution on reveal, but no outcome is
  // returned.
  ASSERT_TRUE(run.goTo(1));
  ASSERT_TRUE(run.begin(answer()));
  EXPECT_EQ(run.finish({false, 80}), Failed);
  EXPECT_EQ(run.reveal(), std::nullopt) << "already failed: nothing new to save";
  EXPECT_EQ(run.current().phase, PuzzlePhase::Revealed);
}

TEST(TrainingRun, ASolutionThatDoesNotApplyShowsThePuzzle) {
  std::vector<Puzzle> puzzles = threePuzzles();
  puzzles[0].bestUci = "e2e5";
  TrainingRun run(std::move(puzzles), {});
  // e2e5 cannot be played, so the board stays on the puzzle's own position.
  run.reveal();
  EXPECT_EQ(run.boardFen(), kStart);
}

TEST(TrainingRun, MovingBetweenPuzzles) {
  TrainingRun run(threePuzzles(), {});
  // goTo refuses the current index and any index past the end.
  EXPECT_FALSE(run.goTo(0)) << "already shown";
  EXPECT_FALSE(run.goTo(3));
  ASSERT_TRUE(run.begin(answer()));
  // Leaving a puzzle mid-check returns it to Solve and forgets the answer.
  ASSERT_TRUE(run.goTo(2));
  EXPECT_EQ(run.progress()[0].phase, PuzzlePhase::Solve) << "a check left behind is dropped";
  EXPECT_FALSE(run.progress()[0].last);

  // Puzzles 1 and 3 undecided while on 3: the next is 1.
  ASSERT_TRUE(run.goTo(1));
  run.reveal();
  ASSERT_TRUE(run.goTo(2));
  // nextUnsolved searches forward from the current puzzle and wraps around. With 0 and 2 undecided
  // and 2 shown, it gives 0.
  EXPECT_EQ(run.nextUnsolved(), 0u);
  EXPECT_EQ(run.nextIndex(), 0u);
  // Only the current one undecided: it comes last, so it is the answer.
  ASSERT_TRUE(run.goTo(0));
  run.reveal();
  ASSERT_TRUE(run.goTo(2));
  // The current puzzle is checked last, so when it is the only undecided one it is the result.
  EXPECT_EQ(run.nextUnsolved(), 2u);
  run.reveal();
  EXPECT_TRUE(run.finished());
  EXPECT_EQ(run.nextUnsolved(), std::nullopt);
  // Once every puzzle is decided, nextUnsolved is empty and nextIndex wraps from 2 to 0.
  EXPECT_EQ(run.nextIndex(), 0u) << "all decided: the following one, cyclically";
}

}  // namespace
}  // namespace quorvel::analysis
