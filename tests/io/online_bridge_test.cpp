// The online import box and the picture exports as the page drives them: commands in, view parts out.

#include <gtest/gtest.h>

#include "core/bridge_test_fixture.h"
#include "core/export/picture_export.h"
#include "core/online/online_import.h"
#include "host/resources/packed_resources.h"
#include "support/fake_file_saver.h"
#include "support/fake_http_client.h"

namespace quorvel::core {
namespace {

// The trailing blank line keeps concatenated results as separate games. "*" leaves the result
// open.
std::string pgn(std::string_view white, std::string_view moves) {
  return "[Event \"e\"]\n[White \"" + std::string(white) + "\"]\n[Black \"b\"]\n[Result \"*\"]\n\n" +
         std::string(moves) + " *\n\n";
}

class OnlineBridgeTest : public BridgeTest {
 protected:
  void SetUp() override {
    // The session built by startBridge is dropped, because the import box and picture export need
    // the controller first. The new session is then built with pointers to both. Its sink parses
    // every outgoing message into sent. The snapshot that connect sends is cleared, so each test
    // starts with no messages.
    startBridge();
    session.reset();
    box = std::make_unique<OnlineImport>(*controller, http, scheduler);
    pictures = std::make_unique<PictureExport>(*controller, files, scheduler);
    session = std::make_unique<BridgeSession>(
        BridgeSessionPorts{*core,
                           latestSound,
                           &questions,
                           std::string(kKey),
                           [this](std::string message) { sent.push_back(StoredJson::parse(message)); },
                           {},
                           box.get(),
                           pictures.get()});
    session->connect();
    sent.clear();
  }
  void TearDown() override {
    // The session is destroyed first because it holds raw pointers to box and pictures.
    session.reset();
    box.reset();
    pictures.reset();
  }
  // The last state of a part among the messages.
  static std::optional<StoredJson> lastPart(const std::vector<StoredJson>& messages, std::string_view part) {
    std::optional<StoredJson> found;
    for (const StoredJson& message : messages) {
      // Only event messages whose state carries the part count, and a later one replaces an
      // earlier one, so the newest state wins.
      if (message.value("t", "") == "event" && message["state"].contains(part))
        found = message["state"][part];
    }
    return found;
  }

  // The fake client keeps each request pending until the test calls respond, so a test can inspect
  // the request before the reply comes back.
  testing::FakeHttpClient http;
  host::PackedResources files;
  std::unique_ptr<OnlineImport> box;
  std::unique_ptr<PictureExport> pictures;
};

TEST_F(OnlineBridgeTest, ThePageGetsTheBoxesChoicesAndLimits) {
  sent.clear();
  // Reconnecting sends a fresh snapshot, which carries the limits the page needs before any
  // command.
  session->connect();
  const StoredJson state = event(sent, "snapshot").value();
  EXPECT_EQ(state["onlineImport"]["countMax"], 50);
  EXPECT_EQ(state["onlineImport"]["countDefault"], 10);
  EXPECT_EQ(state["onlineImport"]["siteChoices"][1]["label"], "Chess.com");
  EXPECT_EQ(state["onlineImport"]["placeholder"], "URL della partita (lichess.org/…) oppure nome utente");
  EXPECT_EQ(state["pictureExport"]["delayMs"], 1000);
  EXPECT_EQ(state["pictureExport"]["delayStep"], 100);
}

TEST_F(OnlineBridgeTest, DownloadListAndOpenAll) {
  // The name is trimmed and the count "75", sent as text, is clamped to 50 in the request URL.
  // Until the fake answers, the box reports a download in progress.
  auto messages = call("downloadGames", {{"input", "  anna "}, {"site", "lichess"}, {"count", "75"}});
  EXPECT_EQ(lastPart(messages, "onlineImport").value()["message"], "Download in corso…");
  EXPECT_EQ(lastPart(messages, "onlineImport").value()["downloading"], true);
  ASSERT_EQ(http.requests().size(), 1u);
  EXPECT_EQ(http.requests()[0].url,
            "https://lichess.org/api/games/user/anna?max=50&clocks=false&evals=false");
  sent.clear();
  // Request id 1 is the download above, and the two concatenated games become a list of two.
  http.respond(1, 200, pgn("first", "1. e4 e5") + pgn("second", "1. d4"));
  auto part = lastPart(sent, "onlineImport").value();
  EXPECT_EQ(part["message"], "2 partite trovate.");
  EXPECT_EQ(part["games"][1]["white"], "second");
  EXPECT_EQ(part["downloading"], false);

  // With no index the first game is opened and the rest go to the archive. The opening runs on the
  // scheduler, so advance(0) is needed before checking it.
  messages = call("openDownloaded");
  scheduler.advance(0);
  EXPECT_EQ(controller->game().headers().get("White"), "first");
  EXPECT_EQ(box->message(), "Aperta la prima partita, altre 1 in archivio.");
  EXPECT_EQ(controller->archive().list().front().white, "second");
  // The list stays until the next download starts.
  EXPECT_EQ(box->games().size(), 2u);
  // Index 5 is past the two listed games, so the command answers false.
  EXPECT_EQ(reply(call("openDownloaded", {{"index", 5}}))["value"], false);
}

TEST_F(OnlineBridgeTest, AGameAddressOpensAtOnceAndErrorsReachTheMessageLine) {
  // The address picks Lichess even though the chosen site is chesscom. The 12-character id is cut
  // to 8 for the export URL, and an empty count is accepted.
  call("downloadGames", {{"input", "https://lichess.org/abcd1234efgh"}, {"site", "chesscom"}, {"count", ""}});
  EXPECT_EQ(http.requests().back().url, "https://lichess.org/game/export/abcd1234?clocks=false&evals=false");
  http.respond(http.lastId(), 200, pgn("solo", "1. c4"));
  scheduler.advance(0);
  EXPECT_EQ(box->message(), "Partita aperta in analisi.");
  EXPECT_EQ(controller->game().headers().get("White"), "solo");
  EXPECT_TRUE(box->games().empty());

  call("downloadGames", {{"input", "https://lichess.org/abcd1234"}, {"site", "lichess"}, {"count", 1}});
  // "1. e5" is not legal for White, so reading the game fails. The message line shows an error and
  // the game already open stays.
  http.respond(http.lastId(), 200, pgn("broken", "1. e5"));
  scheduler.advance(0);
  EXPECT_TRUE(box->messageIsError());
  EXPECT_EQ(controller->game().headers().get("White"), "solo");

  // This input is refused before any request is sent. An unknown site is a bad command rather than
  // bad input, so it comes back as an error in the reply.
  call("downloadGames", {{"input", "@/anna"}, {"site", "lichess"}, {"count", 1}});
  EXPECT_EQ(box->message(), "Non è né un URL di partita né un nome utente valido.");
  EXPECT_TRUE(box->messageIsError());
  EXPECT_EQ(
      reply(call("downloadGames", {{"input", "x"}, {"site", "elsewhere"}, {"count", 1}})).contains("error"),
      true);
}

TEST_F(OnlineBridgeTest, CancellingShowsItWithoutAnError) {
  // Cancelling drops the pending request and leaves the box idle with no list. The message is not
  // flagged as an error.
  call("downloadGames", {{"input", "anna"}, {"site", "chesscom"}, {"count", 10}});
  call("cancelDownload");
  EXPECT_EQ(box->message(), "Download annullato.");
  EXPECT_FALSE(box->messageIsError());
  EXPECT_FALSE(box->downloading());
  EXPECT_TRUE(box->games().empty());
  EXPECT_EQ(http.pendingCount(), 0u);
}

TEST_F(OnlineBridgeTest, PngOfTheCurrentPosition) {
  userMoves({"e2e4"});
  const StoredJson value = reply(call("exportPng"))["value"];
  EXPECT_EQ(value["name"], "scacchiera.png");
  EXPECT_EQ(value["type"], "image/png");
  EXPECT_EQ(value["base64"].get<std::string>().substr(0, 8), "iVBORw0K");  // the PNG signature
  EXPECT_EQ(pictures->message(), "Scaricato scacchiera.png.");
}

TEST_F(OnlineBridgeTest, GifIsDrawnFrameByFrameWithTheDelayWrittenBack) {
  // Three positions (start, e4, e5). The delay "50" is under the minimum and ends up as 100, which
  // is written back to the page as delayMs.
  controller->setMode(Mode::Two);
  userMoves({"e2e4", "e7e5"});
  auto messages = call("exportGif", {{"delay", "50"}});
  // The first call sends no reply yet, only the running state with the first frame's progress. A
  // second call while drawing is refused with a null value.
  EXPECT_TRUE(ofKind(messages, "reply").empty());
  EXPECT_EQ(lastPart(messages, "pictureExport").value()["gifRunning"], true);
  EXPECT_EQ(lastPart(messages, "pictureExport").value()["message"], "Frame 1/3…");
  EXPECT_EQ(reply(call("exportGif", {{"delay", 100}}))["value"], nullptr);  // refused while running
  sent.clear();
  // Running the scheduler draws the remaining frames and only then sends the reply with the file.
  scheduler.advance(0);
  const StoredJson value = reply(sent)["value"];
  EXPECT_EQ(value["name"], "partita.gif");
  EXPECT_EQ(value["base64"].get<std::string>().substr(0, 8), "R0lGODlh");  // "GIF89a"
  EXPECT_EQ(pictures->message(), "Scaricato partita.gif (3 posizioni, 100 ms per mossa).");
  EXPECT_EQ(lastPart(sent, "pictureExport").value()["delayMs"], 100);
}

TEST_F(OnlineBridgeTest, TheGlyphSetExportsToo) {
  // The glyph piece set has to produce a PNG as well.
  controller->settings().set(StoredJson{{"pieceSet", "glyph"}});
  EXPECT_EQ(reply(call("exportPng"))["value"]["name"], "scacchiera.png");
}

// In the window the save dialog decides: success is reported once the file is written, under the name
// the user chose; a cancelled dialog says nothing; a failed write says why.
class SavingBridgeTest : public OnlineBridgeTest {
 protected:
  void SetUp() override {
    // The fixture's fileSaver is pointed at the fake before the base SetUp builds the session and
    // exports.
    fileSaver = &saver;
    OnlineBridgeTest::SetUp();
  }
  testing::FakeFileSaver saver;
};

TEST_F(SavingBridgeTest, PicturesReportWhatTheSaveDialogDid) {
  struct Case {
    SaveOutcome outcome;
    std::string message;
    bool error;
  };
  // A save uses the name chosen in the dialog. A cancel leaves an empty message with no error. A
  // NotWritable failure gets a translated reason, while Other passes the system text through
  // unchanged.
  const Case cases[] = {
      {{SaveOutcome::Kind::Saved, "posizione.png", {}}, "Scaricato posizione.png.", false},
      {{SaveOutcome::Kind::Cancelled, "scacchiera.png", {}}, "", false},
      {{SaveOutcome::Kind::Failed, "scacchiera.png", {WriteFailure::NotWritable, "Permission denied"}},
       "Impossibile salvare scacchiera.png: permesso di scrittura negato.",
       true},
      {{SaveOutcome::Kind::Failed, "scacchiera.png", {WriteFailure::Other, "Input/output error"}},
       "Impossibile salvare scacchiera.png: Input/output error.",
       true},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(ofKind(call("exportPng"), "reply").empty()) << "the reply waits for the dialog";
    // Exactly one request is expected each round, so answering a request must consume it before
    // the next case.
    ASSERT_EQ(saver.requests.size(), 1u);
    EXPECT_EQ(saver.requests.front().file.name, "scacchiera.png");
    EXPECT_TRUE(pictures->pngRunning()) << "no second export while the dialog is open";
    sent.clear();
    saver.answer(c.outcome);
    // The file went through the dialog, so the page gets a null value and downloads nothing.
    EXPECT_EQ(reply(sent)["value"], nullptr) << "the page downloads nothing";
    EXPECT_EQ(pictures->message(), c.message);
    EXPECT_EQ(pictures->messageIsError(), c.error);
    EXPECT_FALSE(pictures->pngRunning());
  }
}

TEST_F(SavingBridgeTest, TheGifIsNamedAsSavedWithItsDetails) {
  controller->setMode(Mode::Two);
  userMoves({"e2e4"});
  call("exportGif", {{"delay", 200}});
  // Drawing the GIF runs on the scheduler, and only then is the save request made. The message
  // names the default file but does not yet say it was saved.
  scheduler.advance(0);
  ASSERT_EQ(saver.requests.size(), 1u);
  EXPECT_NE(pictures->message().find("partita.gif"), std::string::npos);
  EXPECT_EQ(pictures->message().find("Scaricato"), std::string::npos) << "nothing is saved yet";
  saver.answer({SaveOutcome::Kind::Saved, "apertura.gif", {}});
  // After the dialog the message uses the name the user chose, with 2 positions and the 200 ms
  // delay.
  EXPECT_EQ(pictures->message(), "Scaricato apertura.gif (2 posizioni, 200 ms per mossa).");
}

TEST_F(SavingBridgeTest, PgnSavesAnswerWithTheOutcome) {
  EXPECT_TRUE(ofKind(call("savePgn"), "reply").empty());
  ASSERT_EQ(saver.requests.size(), 1u);
  EXPECT_NE(saver.requests.front().file.bytes.find("[Event "), std::string::npos);
  sent.clear();
  saver.answer({SaveOutcome::Kind::Saved, "mia-partita.pgn", {}});
  EXPECT_EQ(reply(sent)["value"], (StoredJson{{"message", "Scaricato mia-partita.pgn."}, {"error", false}}));

  call("savePgn");
  sent.clear();
  saver.answer(
      {SaveOutcome::Kind::Failed, "partita.pgn", {WriteFailure::NoSpace, "No space left on device"}});
  EXPECT_EQ(reply(sent)["value"],
            (StoredJson{{"message", "Impossibile salvare partita.pgn: disco pieno."}, {"error", true}}));

  call("saveArchivePgn");
  sent.clear();
  // A cancelled archive save answers with an empty object, and no event may carry a toast.
  saver.answer({SaveOutcome::Kind::Cancelled, "archivio-quorvel.pgn", {}});
  EXPECT_EQ(reply(sent)["value"], StoredJson::object());
  for (const StoredJson& message : ofKind(sent, "event")) {
    EXPECT_TRUE(message["state"].value("toasts", StoredJson::array()).empty())
        << "a cancelled dialog says nothing";
  }
}

TEST_F(OnlineBridgeTest, WithoutASaverThePgnComesBackForThePage) {
  // With no saver the reply carries the file itself, and the message is built from that file's
  // name.
  const StoredJson value = reply(call("savePgn"))["value"];
  EXPECT_EQ(value["message"], "Scaricato " + value["file"]["name"].get<std::string>() + ".");
  EXPECT_EQ(value["file"]["type"], "application/x-chess-pgn");
}

}  // namespace
}  // namespace quorvel::core
