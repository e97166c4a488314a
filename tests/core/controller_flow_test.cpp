// The game flow: the fixed order of the reaction to a change, the end of a game, user moves, take-backs,
// resignation and flipping the board.

#include <string>
#include <vector>

#include "controller_fixture.h"

namespace quorvel::core {
namespace {

using FlowTest = ControllerTest;

// Logs the controller's sounds and `position` events into the seams' log, so one list shows the order.
class OrderedSounds final : public SoundSink {
 public:
  // Keeps a pointer to the log, which must outlive this sink.
  explicit OrderedSounds(std::vector<std::string>& log) : log_(&log) {}
  // The volume is ignored; each sound is logged as "sound." followed by its name.
  void play(SoundKind kind, double) override { log_->push_back("sound." + std::string(soundName(kind))); }

 private:
  std::vector<std::string>* log_;
};

TEST_F(FlowTest, ChangeReactionRunsItsStepsInOrder) {
  putSettings({{"mode", "two"}});
  RecordingSeams seams;
  OrderedSounds ordered(seams.log);
  // Built directly rather than through start(), so the ordered sink stands in for the sounds and
  // writes into the seams' log.
  build(ControllerPorts{storage, scheduler, confirmation, ordered, random, page, context()}, {}, seams.all());
  controller->events().on(std::string(controller_event::kPosition),
                          [&](const auto&) { seams.log.push_back("position"); });
  // Drops what construction logged, so only the move's reaction is compared.
  seams.take();

  ASSERT_TRUE(controller->userMove("f2", "f3"));
  // The order expected after a user move: sound, clock, classification, the position event, then
  // the engine sync.
  EXPECT_EQ(seams.take(), (std::vector<std::string>{"sound.move", "clock.onMove", "review.classify",
                                                    "position", "engine.sync"}));
  // The move leaves a save pending.
  EXPECT_TRUE(controller->saveDue());

  // Fool's mate: the mating move sounds the end only, and the clock stops.
  for (const char* uci : {"e7e5", "g2g4"}) controller->edits().playEngineMove(uci);
  seams.take();
  controller->edits().playEngineMove("d8h4");
  // The mating move has no move sound: the end sound follows classification, and the clock stops
  // before the position event.
  EXPECT_EQ(seams.take(), (std::vector<std::string>{"clock.onMove", "review.classify", "sound.end",
                                                    "clock.onGameOver", "position", "engine.sync"}));

  // With training active, a new game is expected to stop it; engine.standard appears because this
  // game is not Chess960, and the start sound comes last.
  seams.trainingActive = true;
  controller->startNewGame();
  EXPECT_EQ(seams.take(),
            (std::vector<std::string>{"engine.newGame", "review.resetFull", "clock.create", "engine.standard",
                                      "review.forget", "training.stop", "review.classify", "position",
                                      "engine.sync", "sound.start"}));
}

TEST_F(FlowTest, MoveSoundsNameCheckCaptureOrMove) {
  putSettings({{"mode", "two"}});
  start();
  userMoves({"e2e4", "d7d5", "e4d5", "d8d5", "f1b5"});
  using enum SoundKind;
  // e4 and d5 are plain moves, exd5 and Qxd5 captures, and Bb5 gives check through the emptied d7.
  EXPECT_EQ(sounds.kinds(), (std::vector<SoundKind>{Move, Move, Capture, Capture, Check}));
  // The rook cannot pass its own pawn on a2, so the move is refused, an error sounds and the ply
  // count stays at 5.
  EXPECT_FALSE(controller->userMove("a1", "a5"));
  EXPECT_EQ(sounds.kinds().back(), Error) << "a refused move sounds an error";
  EXPECT_EQ(controller->game().plies(), 5);
}

TEST_F(FlowTest, MateAtTheEndOfTheMainLineIsArchivedOnce) {
  putSettings({{"mode", "two"}});
  AppController& app = start();
  userMoves({"f2f3", "e7e5", "g2g4", "d8h4"});
  EXPECT_EQ(sounds.kinds().back(), SoundKind::End);
  const std::vector<SoundKind> played = sounds.kinds();
  // A mating move sounds End and never Check.
  EXPECT_EQ(std::count(played.begin(), played.end(), SoundKind::Check), 0);
  EXPECT_EQ(header("Result"), "0-1");
  ASSERT_EQ(app.archive().list().size(), 1u);
  EXPECT_EQ(app.archive().list().front().result, "0-1");
  EXPECT_FALSE(app.canUserMove());

  // Records the write count so that a rewrite of the archive would show.
  const std::size_t writes = storage.writeCount();
  sounds.clear();
  app.back();
  app.forward();
  app.toStart();
  app.toEnd();
  EXPECT_TRUE(sounds.played().empty()) << "navigation never sounds";
  // After 300 ms of virtual time exactly one write is expected, the autosave.
  scheduler.advance(300);
  EXPECT_EQ(storage.writeCount(), writes + 1) << "only the autosave writes; the archive is not rewritten";
  EXPECT_EQ(app.archive().list().size(), 1u);
}

TEST_F(FlowTest, MateInsideAVariationIsSilentAndNotArchived) {
  putSettings({{"mode", "two"}});
  AppController& app = start();
  // a7a6 takes the place of the mate on the main line; after back, d8h4 starts a side line.
  userMoves({"f2f3", "e7e5", "g2g4", "a7a6"});
  app.back();
  sounds.clear();
  userMoves({"d8h4"});
  EXPECT_TRUE(sounds.played().empty());
  EXPECT_EQ(header("Result"), "*");
  EXPECT_TRUE(app.archive().list().empty());
}

TEST_F(FlowTest, UndoInPlayModeTakesBackTheEngineReplyWithTheUserMove) {
  struct Case {
    const char* what;
    std::vector<std::string> userMoves, engineMoves;  // played alternately, the user first
    int pliesAfter;
  };
  // Undo is expected to return the user to white's turn: 4 plies drop to 2, 3 to 2, and 2 to 0.
  const std::vector<Case> cases{
      {"answered", {"e2e4", "g1f3"}, {"e7e5", "b8c6"}, 2},
      {"not answered yet", {"e2e4", "g1f3"}, {"e7e5"}, 2},
      {"first move answered", {"e2e4"}, {"e7e5"}, 0},
  };
  for (const Case& c : cases) {
    putSettings({{"mode", "play"}, {"playerColor", "white"}});
    RecordingSeams seams;
    AppController& app = start(seams.all());
    for (std::size_t i = 0; i < c.userMoves.size(); ++i) {
      userMoves({c.userMoves[i]});
      if (i < c.engineMoves.size()) app.edits().playEngineMove(c.engineMoves[i]);
    }
    seams.take();
    app.undoMove();
    EXPECT_EQ(app.game().plies(), c.pliesAfter) << c.what;
    EXPECT_EQ(app.game().turn(), 'w') << c.what;
    EXPECT_TRUE(app.canUserMove()) << c.what;
    // The clock is restored from the tree as the last logged step, and play mode takes back
    // without a question.
    EXPECT_EQ(seams.log.back(), "clock.restoreFromTree") << c.what;
    EXPECT_TRUE(confirmation.questions().empty()) << c.what;
  }
}

TEST_F(FlowTest, UndoAsksBeforeCuttingFollowingMoves) {
  putSettings({{"mode", "two"}});
  AppController& app = start();
  userMoves({"e2e4", "e7e5", "g1f3"});
  app.back();
  // Two steps back leave e2e4 current, with e7e5 and g1f3 after it.
  app.back();

  app.undoMove();
  ASSERT_EQ(confirmation.questions(),
            std::vector<std::string>{"Eliminare questa mossa e tutte quelle che la seguono?"});
  // The focus starts on Annulla when moves are about to be deleted.
  EXPECT_EQ(confirmation.focuses().back(), core::QuestionFocus::Cancel) << "deleting moves starts on Annulla";
  confirmation.answerOldest(false);
  EXPECT_EQ(app.game().plies(), 3) << "refused: nothing changes";

  app.undoMove();
  // The move the question was about is no longer current when OK arrives, so nothing is cut.
  app.back();  // the answer below is about a move no longer current
  confirmation.answerOldest(true);
  EXPECT_EQ(app.game().plies(), 3);

  app.forward();
  app.forward();
  // From e7e5, undo in two-player mode removes that move and g1f3, leaving e2e4 as the current
  // move.
  app.undoMove();
  confirmation.answerOldest(true);
  EXPECT_EQ(app.game().plies(), 1) << "two players: only the move and what follows it";
  EXPECT_EQ(app.game().current().uci(), "e2e4");

  app.toStart();
  app.undoMove();
  // At the root there is nothing to take back, so no third question is asked and the count stays
  // at 3.
  EXPECT_EQ(confirmation.questions().size(), 3u) << "nothing to take back at the start";
}

TEST_F(FlowTest, UserMovesAreBlockedByReviewTrainingFlagAndTurn) {
  struct Case {
    const char* what;
    bool reviewRunning, trainingActive, flagged;
  };
  // Each case turns on exactly one of the seam flags that block user moves.
  for (const Case& c : std::vector<Case>{{"full review", true, false, false},
                                         {"training", false, true, false},
                                         {"lost on time", false, false, true}}) {
    putSettings({{"mode", "two"}});
    RecordingSeams seams;
    AppController& app = start(seams.all());
    seams.reviewRunning = c.reviewRunning;
    seams.trainingActive = c.trainingActive;
    seams.clockFlagged = c.flagged;
    EXPECT_FALSE(app.canUserMove()) << c.what;
    EXPECT_FALSE(app.userMove("e2", "e4")) << c.what;
    EXPECT_EQ(app.game().plies(), 0) << c.what;
  }
  // The sink gathers sounds across all three cases, and none of them is expected to play an error
  // sound.
  EXPECT_TRUE(sounds.played().empty()) << "a blocked move is not an illegal one";

  putSettings({{"mode", "play"}, {"playerColor", "white"}});
  AppController& app = start();
  userMoves({"e2e4"});
  // In play mode as white, after e2e4 it is the engine's move.
  EXPECT_FALSE(app.canUserMove()) << "the engine's turn";
}

TEST_F(FlowTest, ResignationEndsAPlayGameOnceAndIsArchived) {
  putSettings({{"mode", "play"}, {"playerColor", "black"}});
  AppController& app = start();
  // The user plays black, so the engine opens; resigning gives white the win, the end sound and
  // one archive entry.
  app.edits().playEngineMove("e2e4");
  app.resign();
  EXPECT_EQ(header("Result"), "1-0");
  EXPECT_EQ(sounds.kinds().back(), SoundKind::End);
  ASSERT_EQ(app.archive().list().size(), 1u);
  EXPECT_EQ(app.archive().list().front().result, "1-0");
  const auto version = app.game().version();
  app.resign();
  // A second resignation leaves the game's version unchanged.
  EXPECT_EQ(app.game().version(), version) << "already over";

  putSettings({{"mode", "two"}});
  AppController& two = start();
  two.resign();
  // In two-player mode, resigning sets no manual result.
  EXPECT_FALSE(two.game().manualResult()) << "only against the engine";
}

TEST_F(FlowTest, FlipTurnsTheBoardAndSchedulesASave) {
  AppController& app = start();
  events.clear();
  app.flip();
  EXPECT_EQ(app.orientation(), Orientation::Black);
  EXPECT_EQ(events, std::vector<std::string>{"position"});
  scheduler.advance(300);
  // 300 ms later the saved current game records the board as "black".
  EXPECT_EQ(stored(kCurrentGameKey)->at("orientation"), "black");
}

}  // namespace
}  // namespace quorvel::core
