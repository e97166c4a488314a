// The view state the page receives: what each event carries, the game sent only when it changed, sounds
// handed over once, and the whole state for a page that connects.

#include <string>
#include <vector>

#include "bridge_test_fixture.h"
#include "core/bridge/position_part.h"

namespace quorvel::core {
namespace {

TEST_F(BridgeTest, MoveSentAsCommandBringsThePositionWithNewFenAndDestinations) {
  putSettings({{"mode", "two"}});
  startBridge();
  const std::vector<StoredJson> messages = call("userMove", {{"from", "e2"}, {"to", "e4"}});
  const std::optional<StoredJson> state = event(messages, "position");
  ASSERT_TRUE(state);
  const StoredJson& position = (*state)["position"];
  // After 1. e4 it is Black's turn; the en passant field stays "-".
  EXPECT_EQ(position["fen"], "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
  EXPECT_EQ(position["turn"], "b");
  // In two-player mode the user may move either side.
  EXPECT_EQ(position["movable"], "both");
  // Destinations are keyed by origin square and list only the side to move, so e2 is absent now.
  EXPECT_EQ(position["dests"]["e7"], StoredJson::array({"e6", "e5"}));
  EXPECT_FALSE(position["dests"].contains("e2"));
  EXPECT_EQ(position["lastMove"], StoredJson::array({"e2", "e4"}));
  EXPECT_EQ(position["statusText"], "Tocca al Nero");
  // checkSquare and gameOver are null, not missing, while the game goes on.
  EXPECT_EQ(position["checkSquare"], nullptr);
  EXPECT_EQ(position["gameOver"], nullptr);
  // The move's sound travels in the same event as the position.
  EXPECT_EQ((*state)["sound"]["name"], "move");
  // The tree holds the root and e4, and the root's children list only e4's id.
  const StoredJson& nodes = (*state)["game"]["nodes"];
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(nodes[1]["san"], "e4");
  EXPECT_EQ(nodes[0]["children"], StoredJson::array({nodes[1]["id"]}));
  // The reply follows the events the move caused.
  EXPECT_EQ(messages.back()["t"], "reply");
}

TEST_F(BridgeTest, ThePositionNamesTheDestinationsThatPromote) {
  putSettings({{"mode", "two"}});
  startBridge();
  const std::vector<StoredJson> messages = call("loadFen", {{"fen", "r3k3/1P6/8/8/8/8/6p1/4K2R w K - 0 1"}});
  const std::optional<StoredJson> state = event(messages, "position");
  ASSERT_TRUE(state);
  // Promotions map an origin to the destinations where the pawn promotes: b7 can push to b8 or
  // take on a8.
  EXPECT_EQ((*state)["position"]["promotions"], (StoredJson{{"b7", {"b8", "a8"}}}));
  // After White's Ke1-f2 it is Black's turn, and the g2 pawn promotes on g1 or by taking on h1.
  EXPECT_EQ(
      event(call("userMove", {{"from", "e1"}, {"to", "f2"}}), "position").value()["position"]["promotions"],
      (StoredJson{{"g2", {"g1", "h1"}}}));
}

TEST_F(BridgeTest, GameIsSentOnlyWhenItsVersionChanged) {
  putSettings({{"mode", "two"}});
  startBridge();
  call("userMove", {{"from", "e2"}, {"to", "e4"}});
  // Flipping and stepping through the moves change no version, so their position events leave the
  // game out.
  for (const char* op : {"flip", "back", "forward"}) {
    const std::optional<StoredJson> state = event(call(op), "position");
    ASSERT_TRUE(state) << op;
    EXPECT_FALSE(state->contains("game")) << op;
  }
  const int e4 = controller->game().current().id();
  const std::optional<StoredJson> commented =
      event(call("setComment", {{"gameId", controller->game().gameId()}, {"node", e4}, {"text", "bene"}}),
            "position");
  ASSERT_TRUE(commented);
  // A comment bumps the version, so the game part comes again, with the comment and the new
  // version.
  EXPECT_EQ((*commented)["game"]["nodes"][1]["comment"], "bene");
  EXPECT_EQ((*commented)["game"]["version"], controller->game().version());

  // Evaluations are stored without a new version, and their event carries them in the evals part alone:
  // the whole tree is not sent again each time the engine deepens its search.
  controller->edits().setEval(controller->game().current(),
                              game::Evaluation{chess::Score::centipawns(31), 12});
  sent.clear();
  // The evals event is emitted by hand, just after the eval is stored.
  controller->events().emit(controller_event::kEvals, std::nullopt);
  const std::optional<StoredJson> evals = event(sent, "evals");
  ASSERT_TRUE(evals);
  EXPECT_FALSE(evals->contains("game"));
  // Evaluations are keyed by node id written as a string; 31 centipawns is read back as cp.
  EXPECT_EQ((*evals)["evals"]["nodes"][std::to_string(e4)]["score"]["cp"], 31);
}

TEST_F(BridgeTest, EachSoundIsHandedOverOnceEvenWithoutAnEvent) {
  putSettings({{"mode", "two"}});
  startBridge();
  // The sequence of the move's sound is kept to check the numbering of the next one.
  const std::uint64_t first = event(call("userMove", {{"from", "e2"}, {"to", "e4"}}), "position")
                                  ->at("sound")
                                  .at("sequence")
                                  .get<std::uint64_t>();
  // A sound already handed over is not sent again with the next event.
  EXPECT_FALSE(event(call("flip"), "position")->contains("sound"));

  // A refused move changes no view, yet the page must sound the error.
  const std::vector<StoredJson> messages = call("userMove", {{"from", "e2"}, {"to", "e4"}});
  // With no view to update, the sound comes in a "changed" event.
  const std::optional<StoredJson> changed = event(messages, "changed");
  ASSERT_TRUE(changed);
  EXPECT_EQ((*changed)["sound"]["name"], "error");
  // Sequences rise by one per sound, so the page can tell a new sound from a repeated one.
  EXPECT_EQ((*changed)["sound"]["sequence"], first + 1);
  // With no new sound and nothing changed, flipping sends no "changed" event.
  EXPECT_FALSE(event(call("flip"), "changed"));
}

TEST_F(BridgeTest, PlayModeLimitsWhatTheUserMayMove) {
  putSettings({{"mode", "play"}, {"playerColor", "white"}});
  startBridge();
  // After the user's e4 the engine is to move: only White is ever movable, and right now nothing
  // is.
  StoredJson position = (*event(call("userMove", {{"from", "e2"}, {"to", "e4"}}), "position"))["position"];
  EXPECT_EQ(position["movable"], "white");
  EXPECT_EQ(position["canUserMove"], false);
  EXPECT_EQ(position["dests"], StoredJson::object()) << "the engine is to move";
}

TEST_F(BridgeTest, FinishedGameShowsCheckGameOverAndTheArchivedEntry) {
  putSettings({{"mode", "two"}});
  startBridge();
  // f3, e5, g4 and then Qh4 give the quickest mate, ending the game 0-1 with the White king on e1
  // in check.
  for (const char* uci : {"f2f3", "e7e5", "g2g4"}) {
    // The first two characters of each move are the origin and the next two the target.
    call("userMove", {{"from", std::string(uci, 2)}, {"to", std::string(uci + 2, 2)}});
  }
  const std::optional<StoredJson> state = event(call("userMove", {{"from", "d8"}, {"to", "h4"}}), "position");
  ASSERT_TRUE(state);
  const StoredJson& position = (*state)["position"];
  EXPECT_EQ(position["check"], true);
  EXPECT_EQ(position["checkSquare"], "e1");
  EXPECT_EQ(position["gameOver"]["result"], "0-1");
  // The key joins game id, current node id and result with "|", so it names one ending of one
  // game.
  EXPECT_EQ(position["gameOver"]["key"],
            controller->game().gameId() + "|" + std::to_string(controller->game().current().id()) + "|0-1");
  EXPECT_EQ(position["statusText"], controller->game().status().message);
  EXPECT_EQ((*state)["sound"]["name"], "end");
  // The ended game is archived at once, and the page gets only its summary.
  ASSERT_EQ((*state)["archive"].size(), 1u);
  EXPECT_EQ((*state)["archive"][0]["result"], "0-1");
  EXPECT_FALSE((*state)["archive"][0].contains("game")) << "only the summary goes to the page";
}

TEST(BridgeStatusText, NamesTheSideToMoveAndCheck) {
  game::GameStatus status;
  // A default status names only the side to move.
  EXPECT_EQ(statusText(status, 'w'), "Tocca al Bianco");
  status.check = true;
  // In check, the warning is appended to the turn text.
  EXPECT_EQ(statusText(status, 'b'), "Tocca al Nero — scacco!");
  status.over = true;
  status.message = "Scacco matto";
  // Once the game is over its own message replaces the turn text.
  EXPECT_EQ(statusText(status, 'b'), "Scacco matto");
}

TEST_F(BridgeTest, EventsCarryTheirPartsAndAConnectingPageGetsEverything) {
  startBridge();
  // Connecting again sends a snapshot with every part, whatever changed before.
  session->connect();
  const std::optional<StoredJson> snapshot = event(sent, "snapshot");
  ASSERT_TRUE(snapshot);
  for (const char* part : {"game", "position", "settings", "appearance", "archive", "toasts", "sound",
                           "import", "shell", "engine", "openings", "record"}) {
    EXPECT_TRUE(snapshot->contains(part)) << part;
  }
  EXPECT_EQ((*snapshot)["engine"]["phase"], "error") << "no engine is there to wait for";
  EXPECT_EQ((*snapshot)["position"]["orientation"], "white");
  EXPECT_EQ((*snapshot)["import"]["running"], false);
  const StoredJson& form = (*snapshot)["settingsForm"];
  // Each form field lists its choices as value and label pairs, six for pieces and six for boards.
  ASSERT_EQ(form["pieceSet"]["choices"].size(), 6u);
  EXPECT_EQ(form["pieceSet"]["choices"][1], (StoredJson{{"value", "glyph"}, {"label", "Glifi"}}));
  ASSERT_EQ(form["boardTheme"]["choices"].size(), 6u);
  EXPECT_EQ(form["boardTheme"]["choices"][0], (StoredJson{{"value", "classic"}, {"label", "Classico"}}));

  // A theme change updates both the settings and the appearance part, and also sends a position
  // event.
  const std::vector<StoredJson> themed = call("setSetting", {{"key", "theme"}, {"value", "light"}});
  const std::optional<StoredJson> settings = event(themed, "settings");
  ASSERT_TRUE(settings);
  EXPECT_EQ((*settings)["settings"]["theme"], "light");
  EXPECT_EQ((*settings)["appearance"]["theme"], "light");
  EXPECT_TRUE(event(themed, "position"));

  sent.clear();
  // A toast raised by the controller itself reaches the page as its own event.
  controller->toast("Partita salvata in archivio.", ToastKind::Error);
  const std::optional<StoredJson> toast = event(sent, "toast");
  ASSERT_TRUE(toast);
  // Error toasts carry a display time of 7000 ms.
  EXPECT_EQ((*toast)["toasts"],
            StoredJson::array({StoredJson{
                {"text", "Partita salvata in archivio."}, {"kind", "error"}, {"durationMs", 7000}}}));
}

TEST_F(BridgeTest, PageSaysHelloThenReadyAndTheTabIsRemembered) {
  // The stored tab is an unknown name, to see what the snapshot does with it.
  storage.write("qvgui.tab", "archivio");
  startBridge();
  int ready = 0;
  // This session also gets a ready callback, which the test counts.
  session = std::make_unique<BridgeSession>(BridgeSessionPorts{
      *core, latestSound, &questions, std::string(kKey),
      [this](std::string message) { sent.push_back(StoredJson::parse(message)); }, [&ready] { ++ready; }});

  sent.clear();
  // A hello without the key is refused: receive returns false and nothing goes out.
  EXPECT_FALSE(session->receive(R"({"t":"hello"})")) << "a hello without the key is refused";
  EXPECT_TRUE(sent.empty());
  EXPECT_TRUE(session->receive(StoredJson{{"k", kKey}, {"t", "hello"}}.dump()));
  std::optional<StoredJson> snapshot = event(sent, "snapshot");
  ASSERT_TRUE(snapshot);
  EXPECT_EQ((*snapshot)["shell"]["tab"], "play") << "an unknown stored tab falls back to play";

  // The ready call fires the callback once and replies null.
  EXPECT_EQ(reply(call("ready"))["value"], nullptr);
  EXPECT_EQ(ready, 1);

  EXPECT_EQ(reply(call("setTab", {{"tab", "moves"}}))["value"], nullptr);
  EXPECT_EQ(storage.read("qvgui.tab"), "moves");
  // Only known tab names are stored; "archive" is refused, and the stored tab stays "moves".
  EXPECT_TRUE(reply(call("setTab", {{"tab", "archive"}})).contains("error"));
  EXPECT_EQ(storage.read("qvgui.tab"), "moves");
  sent.clear();
  // A later hello brings the tab that was stored.
  session->receive(StoredJson{{"k", kKey}, {"t", "hello"}}.dump());
  snapshot = event(sent, "snapshot");
  ASSERT_TRUE(snapshot);
  EXPECT_EQ((*snapshot)["shell"]["tab"], "moves");
}

TEST_F(BridgeTest, EachPageSaysWhetherItIsHiddenAndTheGameIsHiddenOnlyWhenNoPageIsVisible) {
  startBridge();
  // The first page says it is visible; the second says nothing about it.
  session->receive(StoredJson{{"k", kKey}, {"t", "hello"}, {"hidden", false}}.dump());
  auto other = std::make_unique<BridgeSession>(
      BridgeSessionPorts{*core, latestSound, &questions, std::string(kKey), [](std::string) {}});
  other->receive(StoredJson{{"k", kKey}, {"t", "hello"}}.dump());
  // The second tab is closed: it reports itself hidden, then goes; the first still shows the game.
  other->receive(StoredJson{
      {"k", kKey}, {"t", "call"}, {"id", 1}, {"op", "onVisibilityChange"}, {"args", {{"hidden", true}}}}
                     .dump());
  // One visible page is enough for the game to count as shown.
  EXPECT_FALSE(controller->pageHidden());
  // Closing the hidden page changes nothing, since the first one still shows the game.
  other.reset();
  EXPECT_FALSE(controller->pageHidden());
  // Once the last visible page reports itself hidden, the game is hidden.
  EXPECT_EQ(reply(call("onVisibilityChange", {{"hidden", true}}))["value"], nullptr);
  EXPECT_TRUE(controller->pageHidden());
}

TEST_F(BridgeTest, HelloCarriesThePagesVisibilityAndTheSnapshotHasTheEngineParts) {
  startBridge();
  sent.clear();
  // A hello's hidden flag sets the controller's state at once, both ways.
  session->receive(StoredJson{{"k", kKey}, {"t", "hello"}, {"hidden", true}}.dump());
  EXPECT_TRUE(controller->pageHidden());
  session->receive(StoredJson{{"k", kKey}, {"t", "hello"}, {"hidden", false}}.dump());
  EXPECT_FALSE(controller->pageHidden());
  std::optional<StoredJson> snapshot = event(sent, "snapshot");
  ASSERT_TRUE(snapshot);
  EXPECT_EQ((*snapshot)["engine"]["phase"], "error");
  EXPECT_EQ((*snapshot)["engine"]["texts"]["pill"], "Quorvel: errore");
  EXPECT_EQ((*snapshot)["settingsForm"]["mode"]["choices"][0]["label"], "Contro Quorvel");
  EXPECT_EQ((*snapshot)["settingsForm"]["hash"]["max"], 512);
  // With no clock running, the clock part is null.
  EXPECT_EQ((*snapshot)["clock"], nullptr);
  EXPECT_TRUE((*snapshot)["analysis"]["bar"].contains("whiteFraction"));
  // A line from an unreadable FEN replies false rather than with an error.
  EXPECT_TRUE(reply(call("playLine", {{"fen", "x"}, {"moves", StoredJson::array({"e2e4"})}}))["value"] ==
              false);
}

TEST_F(BridgeTest, ConnectingPageDoesNotReplayTheLastSound) {
  putSettings({{"mode", "two"}});
  startBridge();
  call("userMove", {{"from", "e2"}, {"to", "e4"}});
  // The move left a latest sound, which a page connecting now must not hear.
  ASSERT_TRUE(latestSound.latest());
  sent.clear();
  session->connect();
  const std::optional<StoredJson> snapshot = event(sent, "snapshot");
  ASSERT_TRUE(snapshot);
  // The snapshot's sound is null, and the next event brings none either.
  EXPECT_EQ((*snapshot)["sound"], nullptr);
  EXPECT_FALSE(event(call("flip"), "position")->contains("sound"));
}

TEST_F(BridgeTest, OnlyThePositionNamesTheNodeShown) {
  putSettings({{"mode", "two"}});
  startBridge();
  const std::optional<StoredJson> moved = event(call("userMove", {{"from", "e2"}, {"to", "e4"}}), "position");
  ASSERT_TRUE(moved);
  // The game part never names the current node; only the position does.
  EXPECT_FALSE((*moved)["game"].contains("current"));
  const std::optional<StoredJson> back = event(call("back"), "position");
  ASSERT_TRUE(back);
  // After stepping back, the position names the root as current.
  EXPECT_EQ((*back)["position"]["current"], controller->game().tree().root().id());
}

}  // namespace
}  // namespace quorvel::core
