// Every guarded command is checked in the core by the rule that also shows or enables it on the page:
// refused, it changes nothing and is answered with the reason.

#include <gtest/gtest.h>

#include <functional>

#include "bridge_test_fixture.h"
#include "core/bridge/engine_parts.h"
#include "core/bridge/record_part.h"

namespace quorvel::core {
namespace {

// Plays a game with one variation through the bridge. The recording seams let a test mark a full
// review or a training run as active.
class UserActionsTest : public BridgeTest {
 public:
  // A game with a variation: 1. e4 e5 (1... c5) 2. Nf3, at its end.
  AppController& startGame(const StoredJson& settings) {
    putSettings(settings);
    storage.remove(kCurrentGameKey);
    AppController& app = startBridge(CollaboratorSeams{nullptr, nullptr, &seams, &seams});
    // Plays 1. e4 e5 2. Nf3, goes back to the position after 1. e4, adds 1... c5 as a second
    // reply, then returns to e5 and the end. The current move is Nf3, with Black to move.
    for (const char* uci : {"e2e4", "e7e5", "g1f3"}) app.edits().playEngineMove(uci);
    app.back();
    app.back();
    app.edits().playEngineMove("c7c5");
    app.back();
    app.edits().playEngineMove("e7e5");
    app.toEnd();
    return app;
  }
  // The second reply to 1. e4, that is 1... c5.
  const game::GameNode& sicilian(AppController& app) {
    return *app.game().tree().root().children().front()->children()[1];
  }

  RecordingSeams seams;
};

TEST_F(UserActionsTest, GuardedCommandsAreRefusedWithTheReasonAndChangeNothing) {
  struct State {
    const char* name;
    StoredJson settings;
    std::function<void(UserActionsTest&, AppController&)> enter;
  };
  // Four states that each guard commands. In play mode with White as the player, Black is to move
  // after Nf3, which makes it the engine's turn.
  const std::vector<State> states = {
      {"full review",
       {{"mode", "two"}},
       [](UserActionsTest& t, AppController&) { t.seams.reviewRunning = true; }},
      {"training",
       {{"mode", "two"}},
       [](UserActionsTest& t, AppController&) { t.seams.trainingActive = true; }},
      {"engine's turn",
       {{"mode", "play"}, {"playerColor", "white"}},
       [](UserActionsTest&, AppController&) {}},
      {"game over",
       {{"mode", "play"}, {"playerColor", "white"}},
       [](UserActionsTest&, AppController& app) { app.resign(); }},
  };
  struct Command {
    const char* op;
    std::function<StoredJson(UserActionsTest&, AppController&)> args;
    // Per state, in the order above: the reason, or empty where the state allows the command.
    std::vector<std::string> refusals;
  };
  const std::string review = "Non disponibile durante l'analisi della partita.";
  const std::string training = "Non disponibile durante l'allenamento.";
  // Builds the arguments for a node command: "current" targets the current move, and any other
  // name targets the 1... c5 variation.
  auto node = [](const char* op) {
    return [op](UserActionsTest& t, AppController& app) {
      const game::GameNode& target =
          std::string_view(op) == "current" ? app.game().current() : t.sicilian(app);
      return StoredJson{{"gameId", app.game().gameId()}, {"node", target.id()}};
    };
  };
  auto none = [](UserActionsTest&, AppController&) { return StoredJson::object(); };
  // Deleting and promoting the variation stay allowed in both play states; undo and resign are
  // refused only once the game is over.
  const std::vector<Command> commands = {
      {"userMove",
       [](UserActionsTest&, AppController&) {
         // b8c6 is a legal Black move, so only the state's guard can refuse it.
         return StoredJson{{"from", "b8"}, {"to", "c6"}};
       },
       {review, training, "Non è il tuo turno.", "La partita è finita."}},
      {"deleteNode", node("sicilian"), {review, training, "", ""}},
      {"promoteVariation", node("sicilian"), {review, training, "", ""}},
      {"undoMove",
       none,
       {review, training, "", "Hai abbandonato la partita: per giocare ancora inizia una nuova partita."}},
      {"resign", none, {review, training, "", "La partita è finita."}},
  };
  for (std::size_t s = 0; s < states.size(); ++s) {
    for (const Command& command : commands) {
      SCOPED_TRACE(std::string(states[s].name) + " / " + command.op);
      // A fresh seam record and a fresh game for each pair, so nothing carries over into the next
      // case.
      seams = RecordingSeams{};
      AppController& app = startGame(states[s].settings);
      states[s].enter(*this, app);
      // Version and current move are taken before the call, to prove that a refusal changed
      // nothing.
      const std::int64_t version = app.game().version();
      const int current = app.game().current().id();
      const std::vector<StoredJson> messages = call(command.op, command.args(*this, app));
      const StoredJson answered = reply(messages);
      const std::string& expected = command.refusals[s];
      // An allowed command may ask for confirmation; answering no leaves the game as it was.
      if (expected.empty()) {
        EXPECT_FALSE(answered.contains("error")) << answered.dump();
        for (const StoredJson& question : ofKind(messages, "confirm")) {
          answer(question["id"].get<std::int64_t>(), false);
        }
        continue;
      }
      EXPECT_EQ(answered.value("error", ""), expected);
      EXPECT_EQ(app.game().version(), version);
      EXPECT_EQ(app.game().current().id(), current);
      // A refusal asks nothing, so no confirm message may have been sent.
      EXPECT_TRUE(ofKind(sent, "confirm").empty());
      // The page hides or disables what the core refuses.
      const StoredJson play = playPart(app);
      if (std::string_view(command.op) == "undoMove") EXPECT_FALSE(play["mayUndo"].get<bool>());
      if (std::string_view(command.op) == "resign") EXPECT_FALSE(play["mayResign"].get<bool>());
      if (std::string_view(command.op) == "userMove") EXPECT_FALSE(app.canUserMove());
      // With the variation as the current move, the record part gives no variation root when
      // deleting is refused.
      if (std::string_view(command.op) == "deleteNode") {
        app.goTo(sicilian(app));
        EXPECT_TRUE(recordPart(app)["variationRoot"].is_null());
      }
    }
  }
}

// The core asks before deleting, with the question that fits the move, and only the game and move it
// asked about are changed by the answer.
TEST_F(UserActionsTest, DeletingAsksTheCoresQuestion) {
  AppController& app = startGame({{"mode", "two"}});
  // The target is a side line, so the question is about the variation.
  const StoredJson args{{"gameId", app.game().gameId()}, {"node", sicilian(app).id()}};
  std::vector<StoredJson> messages = call("deleteNode", args);
  std::vector<StoredJson> asked = ofKind(messages, "confirm");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0]["text"], "Eliminare questa variante?");
  answer(asked[0]["id"].get<std::int64_t>(), true);
  // Yes removes c5, leaving e5 as the only reply to e4.
  EXPECT_EQ(app.game().tree().root().children().front()->children().size(), 1u);

  const game::GameNode& knight = app.game().current();
  messages = call("deleteNode", {{"gameId", app.game().gameId()}, {"node", knight.id()}});
  asked = ofKind(messages, "confirm");
  ASSERT_EQ(asked.size(), 1u);
  // For a mainline move, the question also covers every later move.
  EXPECT_EQ(asked[0]["text"], "Eliminare questa mossa e tutte quelle che la seguono?");
  answer(asked[0]["id"].get<std::int64_t>(), false);
  // No leaves Nf3 in place.
  EXPECT_EQ(app.game().current().san, "Nf3");
}

}  // namespace
}  // namespace quorvel::core
