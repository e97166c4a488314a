// Commands from the page: checked arguments, refused calls that change nothing, values of the
// controller's results, and operations that reply only once the user has answered.

#include <stdexcept>
#include <string>
#include <vector>

#include "bridge_test_fixture.h"
#include "core/settings/settings_repair.h"

namespace quorvel::core {
namespace {

// One move is played first so the game has a node, a version and settings worth comparing; every
// case below must then come back as an error and leave all of them as they were.
TEST_F(BridgeTest, BadCallsGetAnErrorReplyAndChangeNothing) {
  putSettings({{"mode", "two"}});
  AppController& app = startBridge();
  call("userMove", {{"from", "e2"}, {"to", "e4"}});
  const std::string fen = app.game().fen();
  const StoredJson settingsBefore = settingsToJson(app.settings().get());
  const std::int64_t versionBefore = app.game().version();
  // The real game id goes into the node cases so that each of them is refused for its bad node,
  // text or other argument, not for naming the wrong game.
  const std::string game = app.game().gameId();

  struct Case {
    std::string op;
    StoredJson args;
  };
  // Each case breaks one rule: an unknown op, a missing argument, an off-board or uppercase
  // square, a king as promotion piece, a number where a letter is due, an argument the op does not
  // take (speed, now), an unknown mode, setting key or theme, a skill out of range or not whole, a
  // node id absent from the tree, negative, fractional or written as text, or a null FEN.
  const std::vector<Case> cases = {
      {"noSuchOp", StoredJson::object()},
      {"userMove", {{"from", "e7"}}},
      {"userMove", {{"from", "e7"}, {"to", "e9"}}},
      {"userMove", {{"from", "E7"}, {"to", "e5"}}},
      {"userMove", {{"from", "e7"}, {"to", "e5"}, {"promotion", "k"}}},
      {"userMove", {{"from", "e7"}, {"to", "e5"}, {"promotion", 113}}},
      {"userMove", {{"from", "e7"}, {"to", "e5"}, {"speed", 1}}},
      {"flip", {{"now", true}}},
      {"setMode", {{"mode", "chess"}}},
      {"setMode", {{"mode", 2}}},
      {"goTo", {{"gameId", game}, {"node", 99}}},
      {"goTo", {{"gameId", game}, {"node", -1}}},
      {"goTo", {{"gameId", game}, {"node", 1.5}}},
      {"goTo", {{"gameId", game}, {"node", "1"}}},
      {"deleteNode", {{"gameId", game}}},
      {"setComment", {{"gameId", game}, {"node", 1}}},
      {"setComment", {{"gameId", game}, {"node", 1}, {"text", StoredJson::array({"x"})}}},
      {"setSetting", {{"key", "nope"}, {"value", 1}}},
      {"setSetting", {{"key", "volume"}, {"value", "loud"}}},
      {"setSetting", {{"key", "skill"}, {"value", 99}}},
      {"setSetting", {{"key", "skill"}, {"value", 4.5}}},
      {"setSetting", {{"key", "theme"}, {"value", "neon"}}},
      {"setSetting", {{"key", "sound"}, {"value", StoredJson::object()}}},
      {"setSetting", {{"key", "sound"}}},
      {"loadFen", {{"fen", StoredJson()}}},
      {"importPgn", StoredJson::object()},
      {"onVisibilityChange", {{"hidden", "yes"}}},
      {"exportPgnUpTo", {{"gameId", game}, {"node", 42}}},
  };
  // The op and its arguments are streamed into each failure message so a failing case can be told
  // apart from the others.
  for (const Case& c : cases) {
    const StoredJson answer = reply(call(c.op, c.args));
    // The error must be a string, and no value may travel next to it, so the page never sees a
    // half success.
    EXPECT_TRUE(answer.contains("error") && answer["error"].is_string()) << c.op << " " << c.args.dump();
    EXPECT_FALSE(answer.contains("value")) << c.op << " " << c.args.dump();
  }
  EXPECT_EQ(app.game().fen(), fen);
  EXPECT_EQ(app.game().version(), versionBefore);
  EXPECT_EQ(settingsToJson(app.settings().get()), settingsBefore);
  // A refused call must not leave a question waiting for the user, as a deleteNode or a loadFen
  // could if it got as far as asking.
  EXPECT_TRUE(questions.openCount() == 0);
}

TEST_F(BridgeTest, CommandsReplyWithTheControllersResults) {
  putSettings({{"mode", "two"}});
  AppController& app = startBridge();
  // A legal move replies true; the same move repeated is well formed but illegal, so it replies
  // false rather than with an error.
  EXPECT_EQ(reply(call("userMove", {{"from", "e2"}, {"to", "e4"}}))["value"], true);
  EXPECT_EQ(reply(call("userMove", {{"from", "e2"}, {"to", "e4"}}))["value"], false) << "no pawn on e2";
  const int e4 = app.game().current().id();
  const std::string game = app.game().gameId();

  // Commands without a result reply with a null value.
  EXPECT_EQ(reply(call("back"))["value"], nullptr);
  EXPECT_TRUE(app.game().current().isRoot());
  call("goTo", {{"gameId", game}, {"node", e4}});
  EXPECT_EQ(app.game().current().id(), e4);
  call("setComment", {{"gameId", game}, {"node", e4}, {"text", "Apertura di re"}});
  EXPECT_EQ(app.game().current().comment, "Apertura di re");
  // The export stops at the named node, so the text after the first move holds "1. e4".
  EXPECT_NE(reply(call("exportPgnUpTo", {{"gameId", game}, {"node", e4}}))["value"].get<std::string>().find(
                "1. e4"),
            std::string::npos);

  // The volume is stored exactly as sent, with no rounding.
  EXPECT_EQ(reply(call("setSetting", {{"key", "volume"}, {"value", 0.25}}))["value"], true);
  EXPECT_EQ(app.settings().get().volume, 0.25);
  // An unreadable FEN is not a protocol error: the reply value is the message text, and rfind(...,
  // 0) == 0 checks only that it begins with the expected words.
  EXPECT_EQ(
      reply(call("loadFen", {{"fen", "not a fen"}}))["value"].get<std::string>().rfind("FEN non valida", 0),
      0u);
  // The share link comes back as an object whose url carries the game after "#g=".
  const StoredJson link = reply(call("shareUrl"))["value"];
  EXPECT_NE(link.value("url", "").find("#g="), std::string::npos);
}

TEST_F(BridgeTest, AnAnalysisLineTheUserMayNotPlaySaysWhy) {
  putSettings({{"mode", "play"}});
  AppController& app = startBridge();
  // After the user's e4 it is the engine's turn, so a line that starts with Black's reply cannot
  // be played by the user.
  ASSERT_EQ(reply(call("userMove", {{"from", "e2"}, {"to", "e4"}}))["value"], true);
  const std::vector<StoredJson> messages =
      call("playLine", {{"fen", app.game().fen()}, {"moves", StoredJson::array({"e7e5"})}});
  EXPECT_TRUE(reply(messages).contains("error"));
  std::vector<std::string> said;
  // Toast texts are gathered from every event; an event without a toasts part adds nothing because
  // of the empty array default.
  for (const StoredJson& message : ofKind(messages, "event")) {
    for (const StoredJson& toast : message["state"].value("toasts", StoredJson::array()))
      said.push_back(toast["text"]);
  }
  // The refusal is explained by exactly one toast, and the game keeps its single ply.
  EXPECT_EQ(said, std::vector<std::string>{"Non è il tuo turno."});
  EXPECT_EQ(app.game().plies(), 1);
}

TEST_F(BridgeTest, NewGameRepliesOnlyOnceTheQuestionIsAnswered) {
  putSettings({{"mode", "two"}});
  AppController& app = startBridge();
  call("userMove", {{"from", "e2"}, {"to", "e4"}});
  storage.setFailing(true);  // the game cannot be archived, so the user is asked before losing it

  // With storage failing, starting a new game first asks the user, so the call gets no reply yet
  // and exactly one confirm goes out.
  std::vector<StoredJson> messages = call("startNewGame");
  EXPECT_TRUE(ofKind(messages, "reply").empty());
  const std::vector<StoredJson> confirms = ofKind(messages, "confirm");
  ASSERT_EQ(confirms.size(), 1u);
  // The confirm carries the session key like every outgoing message.
  EXPECT_EQ(confirms.front()["k"], kKey);

  // A call made meanwhile waits behind the question, as behind a dialog.
  EXPECT_TRUE(call("flip").empty());
  // The queued flip has not run, so the board still faces White.
  EXPECT_EQ(app.orientation(), Orientation::White);

  // Answering yes runs the new game and then the flip that waited behind it, so two replies arrive
  // in call order.
  messages = answer(confirms.front()["id"], true);
  const std::vector<StoredJson> replies = ofKind(messages, "reply");
  ASSERT_EQ(replies.size(), 2u);
  // lastId - 1 is startNewGame's id, since the flip's call raised lastId once more.
  EXPECT_EQ(replies[0]["id"], lastId - 1);
  EXPECT_EQ(replies[0]["value"], true);
  EXPECT_EQ(replies[1]["id"], lastId);
  EXPECT_EQ(app.game().plies(), 0);
  // The board now faces Black because the flip ran after the new game.
  EXPECT_EQ(app.orientation(), Orientation::Black);
  EXPECT_TRUE(answer(confirms.front()["id"], true).empty()) << "an answer counts once";
}

TEST_F(BridgeTest, RefusedAnswerKeepsTheGameAndRepliesFalse) {
  putSettings({{"mode", "two"}});
  AppController& app = startBridge();
  call("userMove", {{"from", "e2"}, {"to", "e4"}});
  storage.setFailing(true);
  // A legal FEN would replace the unarchivable game, so loading it also asks first; at(0) throws
  // if no confirm was sent.
  const StoredJson confirm =
      ofKind(call("loadFen", {{"fen", "8/8/8/8/8/8/8/K1k5 w - - 0 1"}}), "confirm").at(0);
  // A no keeps the game, and the reply is a value carrying that message, not an error.
  EXPECT_EQ(reply(answer(confirm["id"], false))["value"], kKeptCurrentGameText);
  EXPECT_EQ(app.game().plies(), 1);
}

TEST_F(BridgeTest, ImportProgressAfterTheSessionEndedIsDropped) {
  putSettings({{"mode", "two"}});
  startBridge();
  std::string text;
  // 120 small games make the text long enough that the reading is spread over scheduled chunks.
  for (int i = 0; i < 120; ++i) text += "[Round \"" + std::to_string(i) + "\"]\n\n1. e4 *\n\n";
  call("importPgn", {{"text", text}});
  ASSERT_TRUE(controller->importing()) << "the reading goes on in chunks";
  // The session is destroyed while chunks are still pending; advancing the scheduler afterwards
  // must send nothing through it.
  session.reset();
  sent.clear();
  scheduler.advance(1000);
  EXPECT_TRUE(sent.empty());
}

TEST_F(BridgeTest, FailingTransportNeitherThrowsNorStopsTheController) {
  putSettings({{"mode", "two"}});
  AppController& app = startBridge();
  // This replacement session throws from its send function for every event, while replies and
  // confirms still reach the sent list.
  session = std::make_unique<BridgeSession>(
      BridgeSessionPorts{*core, latestSound, &questions, std::string(kKey), [this](std::string message) {
                           StoredJson parsed = StoredJson::parse(message);
                           if (parsed["t"] == "event") throw std::runtime_error("page gone");
                           sent.push_back(std::move(parsed));
                         }});
  call("userMove", {{"from", "e2"}, {"to", "e4"}});
  storage.setFailing(true);
  const StoredJson confirm = ofKind(call("startNewGame"), "confirm").at(0);
  std::vector<StoredJson> messages;
  // The new game's events throw inside the session; the answer must neither let the exception out
  // nor lose the reply.
  EXPECT_NO_THROW(messages = answer(confirm["id"], true));
  EXPECT_EQ(reply(messages)["value"], true);
  EXPECT_EQ(app.game().plies(), 0);
  EXPECT_NO_THROW(messages = call("userMove", {{"from", "d2"}, {"to", "d4"}}));
  EXPECT_EQ(reply(messages)["value"], true) << "the move's reply, not an error of the failed event";
}

TEST_F(BridgeTest, ReconnectingPageIsAskedAgainAndItsWaitingCallsRunOnceSettled) {
  putSettings({{"mode", "two"}});
  AppController& app = startBridge();
  call("userMove", {{"from", "e2"}, {"to", "e4"}});
  storage.setFailing(true);
  const StoredJson confirm = ofKind(call("startNewGame"), "confirm").at(0);

  sent.clear();
  // Connecting again stands for a reloaded page, which must be shown the still open question.
  session->connect();
  const std::vector<StoredJson> asked = ofKind(sent, "confirm");
  ASSERT_EQ(asked.size(), 1u) << "the reloaded page is asked the open question again";
  // The question is sent again unchanged, with the same id, key and text.
  EXPECT_EQ(asked.front(), confirm);

  // 256 flips wait behind the question, none of them getting a message yet.
  for (int i = 0; i < 256; ++i) EXPECT_TRUE(call("flip").empty());
  // The 257th is turned away at once with an error reply, so at most 256 calls can wait.
  EXPECT_TRUE(reply(call("flip")).contains("error")) << "the waiting calls are capped";

  // Settled without this session's help, the question still releases the calls behind it.
  sent.clear();
  // The question is answered through PageQuestions directly, not through a message to the session.
  ASSERT_TRUE(questions.answer(confirm["id"], true));
  // 257 replies: startNewGame's and one for each of the 256 waiting flips; the refused flip had
  // already been answered.
  EXPECT_EQ(ofKind(sent, "reply").size(), 257u);
  EXPECT_EQ(app.game().plies(), 0);
  // The new game faces White, and 256 flips leave it so.
  EXPECT_EQ(app.orientation(), Orientation::White) << "an even number of flips ran";
}

TEST_F(BridgeTest, NodeCallsNamingAnotherGameAreRefused) {
  putSettings({{"mode", "two"}});
  AppController& app = startBridge();
  call("userMove", {{"from", "e2"}, {"to", "e4"}});
  const std::string oldGame = app.game().gameId();
  const int oldNode = app.game().current().id();
  // With storage working the old game is archived, so the new game starts without a question.
  ASSERT_EQ(reply(call("startNewGame"))["value"], true);
  const std::optional<StoredJson> moved = event(call("userMove", {{"from", "d2"}, {"to", "d4"}}), "position");
  ASSERT_TRUE(moved);
  const std::string newGame = (*moved)["position"]["gameId"].get<std::string>();
  ASSERT_EQ(newGame, app.game().gameId());
  ASSERT_NE(newGame, oldGame);
  // The new game's first node gets the same id the old e4 node had, so only the game id tells the
  // two apart.
  ASSERT_EQ(app.game().current().id(), oldNode) << "node ids restart in every game";

  // Every node op is refused both with the old game's id and with no game id at all.
  for (const char* op : {"goTo", "deleteNode", "promoteVariation", "exportPgnUpTo"}) {
    EXPECT_TRUE(reply(call(op, {{"gameId", oldGame}, {"node", oldNode}})).contains("error")) << op;
    EXPECT_TRUE(reply(call(op, {{"node", oldNode}})).contains("error")) << op;
  }
  EXPECT_TRUE(
      reply(call("setComment", {{"gameId", oldGame}, {"node", oldNode}, {"text", "x"}})).contains("error"));
  // Nothing changed: the new game still holds only d4 and no comment.
  EXPECT_EQ(app.game().plies(), 1);
  EXPECT_FALSE(app.game().current().comment);
  // The same node id with the current game's id is accepted, and deleting it goes through a
  // confirm.
  const std::vector<StoredJson> deleting = call("deleteNode", {{"gameId", newGame}, {"node", oldNode}});
  EXPECT_FALSE(reply(deleting).contains("error"));
  // The core asks first.
  ASSERT_EQ(ofKind(deleting, "confirm").size(), 1u);
  // Answering yes removes d4, leaving the new game empty.
  answer(ofKind(deleting, "confirm")[0]["id"].get<std::int64_t>(), true);
  EXPECT_EQ(app.game().plies(), 0);
}

TEST_F(BridgeTest, PageSeesTheImportEndAfterTheLastChunk) {
  putSettings({{"mode", "two"}});
  startBridge();
  std::string text;
  for (int i = 0; i < 120; ++i) text += "[Round \"" + std::to_string(i) + "\"]\n\n1. e4 *\n\n";
  call("importPgn", {{"text", text}});
  ASSERT_TRUE(controller->importing());
  // 1000 ms of scheduler time lets every remaining chunk run.
  scheduler.advance(1000);
  ASSERT_FALSE(controller->importing());
  // sent still holds every message since the importPgn call, so exactly one reply must be among
  // them, with a null value.
  EXPECT_EQ(reply(sent)["value"], nullptr);
  std::optional<StoredJson> lastImport;
  // A later import part overwrites an earlier one, so lastImport ends as the state the page saw
  // last.
  for (const StoredJson& message : ofKind(sent, "event")) {
    if (message["state"].contains("import")) lastImport = message["state"]["import"];
  }
  ASSERT_TRUE(lastImport);
  EXPECT_EQ((*lastImport)["running"], false);
}

TEST_F(BridgeTest, TreeEditsOfTheStartAreRefused) {
  putSettings({{"mode", "two"}});
  AppController& app = startBridge();
  call("userMove", {{"from", "e2"}, {"to", "e4"}});
  const std::string game = app.game().gameId();
  // The root is the starting position, which has no move to delete, promote or comment on.
  const int root = app.game().tree().root().id();
  const std::int64_t version = app.game().version();
  for (const char* op : {"deleteNode", "promoteVariation"}) {
    EXPECT_TRUE(reply(call(op, {{"gameId", game}, {"node", root}})).contains("error")) << op;
  }
  EXPECT_TRUE(reply(call("setComment", {{"gameId", game}, {"node", root}, {"text", "x"}})).contains("error"));
  // None of the refused edits bumped the game's version.
  EXPECT_EQ(app.game().version(), version);
  // Only moving to the root is allowed; it replies null and makes the root current.
  EXPECT_EQ(reply(call("goTo", {{"gameId", game}, {"node", root}}))["value"], nullptr);
  EXPECT_TRUE(app.game().current().isRoot());
}

}  // namespace
}  // namespace quorvel::core
