// Importing PGN text, share links and exporting the game in progress.

#include <string>
#include <utility>
#include <vector>

#include "controller_fixture.h"
#include "game/share_link.h"

namespace quorvel::core {
namespace {

// Three games: a mate in 7 plies won by white, a game carrying an Event header, and a drawn game.
constexpr const char* kThreeGames =
    "[White \"Anna\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 1-0\n\n"
    "[Event \"Torneo\"]\n\n1. d4 d5 *\n\n"
    "[Black \"Carla\"]\n\n1. c4 1/2-1/2\n";

class ImportTest : public ControllerTest {
 protected:
  // Shared through a shared_ptr, so the callbacks can fill it after import() returns and the test
  // still reads it.
  struct Import {
    bool finished = false;
    std::optional<std::string> error;
    std::vector<std::pair<std::size_t, std::size_t>> progress;
  };

  // Runs every chunk and answers every question that was queued.
  std::shared_ptr<Import> import(std::string_view text, std::optional<ImportLimits> limits = std::nullopt) {
    // Returns at once; finished, error and progress fill in as the controller calls back, often
    // only after the scheduler runs.
    auto result = std::make_shared<Import>();
    controller->importPgn(
        text, [result](std::size_t done, std::size_t total) { result->progress.emplace_back(done, total); },
        limits,
        [result](std::optional<std::string> error) {
          result->finished = true;
          result->error = std::move(error);
        });
    return result;
  }

  // count games of one move each, told apart by their Round header.
  static std::string manyGames(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "[Round \"" + std::to_string(i) + "\"]\n\n1. e4 *\n\n";
    return text;
  }
};

TEST_F(ImportTest, FirstGameOpensInAnalysisAndTheOthersAreArchivedTogether) {
  RecordingSeams seams;
  AppController& app = start(seams.all());
  userMoves({"g1f3"});
  const std::string previous = app.game().gameId();
  seams.take();
  sounds.clear();

  auto result = import(kThreeGames);
  scheduler.runReady();
  ASSERT_TRUE(result->finished);
  EXPECT_EQ(result->error, std::nullopt);
  // Progress is reported at 0 of 3 and again at 3 of 3.
  EXPECT_EQ(result->progress, (std::vector<std::pair<std::size_t, std::size_t>>{{0, 3}, {3, 3}}));

  EXPECT_EQ(app.settings().get().mode, Mode::Analysis);
  // The first game opens at its root with all 7 plies present.
  EXPECT_TRUE(app.game().current().isRoot());
  EXPECT_EQ(app.game().plies(), 7);
  EXPECT_EQ(header("White"), "Anna");
  EXPECT_EQ(header("Site"), "Quorvel GUI") << "laid over the default headers";
  EXPECT_EQ(header("Result"), "1-0");
  EXPECT_NE(app.game().gameId(), previous);

  const auto& entries = app.archive().list();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].event, "Torneo");
  EXPECT_EQ(entries[1].result, "1/2-1/2");
  // The list is expected in this order: the second and third imported games, then the game the
  // import replaced.
  EXPECT_EQ(entries[2].id, previous) << "the replaced game was archived first";
  EXPECT_FALSE(app.importing());
  const std::vector<std::string> log = seams.take();
  // Only one new-game reset reaches the engine for the whole import.
  EXPECT_EQ(std::count(log.begin(), log.end(), "engine.newGame"), 1);
  EXPECT_TRUE(sounds.played().empty()) << "the game opens at its start, not at its mate";
}

TEST_F(ImportTest, ReadingErrorsAreReturnedAndLeaveEverythingAsItWas) {
  putSettings({{"mode", "two"}});
  AppController& app = start();
  userMoves({"e2e4"});
  // Empty text, an illegal king move and an unclosed variation each end with an error and change
  // nothing.
  for (const char* text : {"", "1. e4 e5 2. Ke3", "1. e4 (1... c5"}) {
    auto result = import(text);
    scheduler.runReady();
    ASSERT_TRUE(result->finished) << text;
    EXPECT_TRUE(result->error) << text;
  }
  EXPECT_EQ(app.game().plies(), 1);
  EXPECT_TRUE(app.archive().list().empty());
  EXPECT_EQ(app.settings().get().mode, Mode::Two);
  // The error names the bad move and the move number it came after.
  EXPECT_EQ(*import("1. e4 e5 2. Ke3")->error, "Mossa non valida o illegale \"Ke3\" dopo 1... e5.");
}

TEST_F(ImportTest, OneImportAtATime) {
  AppController& app = start();
  auto first = import(manyGames(120));
  // 120 games are read in chunks, so the first import is still running after the call returns.
  EXPECT_TRUE(app.importing()) << "reading pauses between chunks";
  auto second = import(kThreeGames);
  EXPECT_TRUE(second->finished);
  // The second import is refused at once, without waiting for the scheduler.
  EXPECT_EQ(second->error, "Importazione già in corso.");

  scheduler.runReady();
  ASSERT_TRUE(first->finished);
  EXPECT_EQ(first->error, std::nullopt);
  EXPECT_EQ(first->progress.back(), (std::pair<std::size_t, std::size_t>{120, 120}));
  // 119 games are archived: every game but the first, which opens; the empty game that was
  // replaced is not stored.
  EXPECT_EQ(app.archive().list().size(), 119u);
  EXPECT_FALSE(app.importing());
}

TEST_F(ImportTest, RefusedDiscardKeepsTheGameAndEndsTheImport) {
  putSettings({{"mode", "two"}});
  AppController& app = start();
  userMoves({"e2e4"});
  // Storage is full and the current game has a move, so replacing it raises a question that stays
  // open.
  storage.setQuotaBytes(storage.usedBytes());
  auto result = import(kThreeGames);
  EXPECT_TRUE(app.importing()) << "still running while the question is open";
  confirmation.answerOldest(false);
  EXPECT_EQ(result->error, "Operazione annullata: la partita corrente non è stata cambiata.");
  EXPECT_EQ(app.game().plies(), 1);
  EXPECT_FALSE(app.importing());
}

TEST_F(ImportTest, OtherGamesThatCannotBeArchivedAreReported) {
  AppController& app = start();
  // The current game has no moves, so nothing asks; only the archiving of the other two games
  // fails.
  storage.setQuotaBytes(storage.usedBytes());
  auto result = import(kThreeGames);
  scheduler.runReady();
  EXPECT_EQ(result->error, std::nullopt) << "the first game still opens";
  EXPECT_EQ(header("White"), "Anna");
  EXPECT_TRUE(app.archive().list().empty());
  const Toast expected{
      "Le altre partite non sono state archiviate: spazio riservato ai dati esaurito. Esporta il PGN o usa "
      "«Svuota "
      "archivio».",
      ToastKind::Error};
  // The failure for the other games is reported by exactly one toast.
  EXPECT_EQ(std::count(toasts.begin(), toasts.end(), expected), 1);
}

TEST_F(ImportTest, ShareLinkRoundTripOpensTheSameGame) {
  putSettings({{"mode", "two"}});
  AppController& app = start();
  userMoves({"e2e4", "c7c5", "g1f3"});
  app.setComment(app.game().current(), "Siciliana");
  // An old fragment on the address must not end up in the link, which starts with the address
  // minus its fragment.
  page.currentAddress = "quorvel://app/index.html#old";
  const game::ShareLinkResult url = app.shareUrl();
  ASSERT_TRUE(std::holds_alternative<std::string>(url));
  const std::string& link = std::get<std::string>(url);
  ASSERT_TRUE(link.starts_with("quorvel://app/index.html#g="));
  const std::string pgn = app.exportPgnText();

  // Fresh storage and a fresh core, so the game can come only from the link.
  storage = testing::MemoryKeyValueStore{};
  start();
  page.currentAddress = link;
  controller->loadSharedHash(link.substr(link.find('#')));
  // Opening the link strips the fragment from the address; the exported PGN, comment included,
  // matches the original.
  EXPECT_EQ(page.currentAddress, "quorvel://app/index.html");
  EXPECT_EQ(controller->exportPgnText(), pgn);
  EXPECT_EQ(toastTexts(), std::vector<std::string>{"Partita aperta dal link (analisi libera)."});
}

// A game's own link opened in place of it: the game is archived as it is replaced, and the game the
// link opens is that archived game, so saving it again keeps one entry.
TEST_F(ImportTest, AGameOpenedFromItsOwnLinkIsArchivedOnce) {
  putSettings({{"mode", "two"}});
  AppController& app = start();
  userMoves({"e2e4", "c7c5", "g1f3"});
  app.setComment(app.game().current(), "Siciliana");
  const game::ShareLinkResult url = app.shareUrl();
  ASSERT_TRUE(std::holds_alternative<std::string>(url));
  const std::string& link = std::get<std::string>(url);
  const std::string archivedId = app.game().gameId();
  // The game opened from its own link takes the id of the archived game, so the save below updates
  // that entry.
  app.loadSharedHash(link.substr(link.find('#')));
  scheduler.runReady();
  ASSERT_EQ(app.archive().list().size(), 1u);
  EXPECT_EQ(app.game().gameId(), archivedId);
  app.saveToArchive();
  EXPECT_EQ(app.archive().list().size(), 1u);
}

TEST_F(ImportTest, ShareLinkMessages) {
  // Encodes PGN text into a link with the same encoder the controller uses to read links back.
  const auto linkTo = [](std::string_view pgn) { return std::get<std::string>(game::encodeShareLink(pgn)); };
  std::string longGame;
  for (int i = 0; i < 250; ++i) longGame += "Nf3 Nf6 Ng1 Ng8 ";
  // 250 rounds of four knight moves plus one more make 1001 plies, which the test expects to be
  // refused as too long.
  longGame += "Nf3 *";  // ply 1001

  struct Case {
    std::string fragment;
    std::optional<bool> keepCurrent;  // the answer when the user is asked
    Toast expected;
  };
  const std::vector<Case> cases{
      {linkTo(kThreeGames),
       std::nullopt,
       {"Il link contiene 3 partite: importata solo la prima.", ToastKind::Info}},
      {"#g=", std::nullopt, {"Il link non contiene dati: è stato copiato per intero?", ToastKind::Error}},
      {"#g=abc+", std::nullopt, {"Il link contiene caratteri non validi.", ToastKind::Error}},
      {linkTo(longGame), std::nullopt, {"Link non valido: partita troppo lunga", ToastKind::Error}},
      {linkTo("1. e4 *"), true, {"Importazione del link annullata.", ToastKind::Info}},
  };
  for (const Case& c : cases) {
    storage = testing::MemoryKeyValueStore{};
    toasts.clear();
    AppController& app = start();
    if (c.keepCurrent) {
      userMoves({"d2d4"});
      storage.setQuotaBytes(storage.usedBytes());
      // The answer is negated: keeping the current game means answering Annulla, after which the
      // link import is cancelled.
      confirmation.queueAnswers({!*c.keepCurrent});
    }
    const int clears = page.fragmentClears;
    app.loadSharedHash(c.fragment);
    scheduler.runReady();
    EXPECT_EQ(toasts, std::vector<Toast>{c.expected}) << c.fragment.substr(0, 40);
    // The fragment is cleared once per case, whether opening the link works or fails.
    EXPECT_EQ(page.fragmentClears, clears + 1) << "the fragment leaves the address even when it fails";
  }
  // Checks the core of the last case, where the user kept the game; none of a link's other games
  // are archived.
  EXPECT_TRUE(controller->archive().list().empty()) << "a link's other games are not archived";

  toasts.clear();
  start().loadSharedHash("#board");
  EXPECT_TRUE(toasts.empty());
  // page is a fixture member kept across start(), so five clears come from the five cases, and
  // "#board" adds none.
  EXPECT_EQ(page.fragmentClears, 5) << "other fragments are left alone";
}

TEST_F(ImportTest, ExportUpToANodeWritesThatLineOnly) {
  putSettings({{"mode", "two"}});
  AppController& app = start();
  userMoves({"e2e4", "e7e5"});
  app.back();
  userMoves({"c7c5"});
  // Exporting up to the c5 node writes only the line leading to it, with no e5.
  const std::string text = app.exportPgnUpTo(app.game().current());
  EXPECT_NE(text.find("1. e4 c5 *"), std::string::npos) << text;
  EXPECT_EQ(text.find("e5"), std::string::npos);
  // The full export keeps e5 as the main move and shows c5 as a variation.
  EXPECT_NE(app.exportPgnText().find("1. e4 e5 (1... c5) *"), std::string::npos);
}

}  // namespace
}  // namespace quorvel::core
