// A PGN file opened from outside the page: the import and its messages as toasts.

#include "core/controller/pgn_file_import.h"

#include <optional>
#include <string>

#include "controller_fixture.h"

namespace quorvel::core {
namespace {

class PgnFileImportTest : public ControllerTest {
 protected:
  // Toasts are posted later, so the scheduler runs before they are read. Passing nullopt stands
  // for a file that could not be read.
  std::vector<Toast> openFile(std::optional<std::string> text) {
    toasts.clear();
    importPgnFile(*controller, std::move(text));
    scheduler.runReady();
    return toasts;
  }
};

TEST_F(PgnFileImportTest, TheFilesGamesOpenWithTheImportMessage) {
  AppController& app = start();
  // A byte-order mark and a leading blank line are accepted. The first game opens with 3 plies,
  // the mode switches to analysis, and the second game goes to the archive.
  const auto shown =
      openFile("\xEF\xBB\xBF\n[White \"Anna\"]\n\n1. e4 e5 2. Nf3 *\n\n[Black \"Bruno\"]\n\n1. d4 *\n\n");
  EXPECT_EQ(shown, (std::vector<Toast>{{"PGN importato.", ToastKind::Info}}));
  EXPECT_EQ(header("White"), "Anna");
  EXPECT_EQ(app.game().plies(), 3);
  EXPECT_EQ(app.settings().get().mode, Mode::Analysis);
  EXPECT_EQ(app.archive().list().size(), 1u) << "the second game goes to the archive";
}

TEST_F(PgnFileImportTest, FailuresAreErrorToastsAndLeaveTheGame) {
  struct Case {
    std::optional<std::string> text;
    std::string message;
  };
  // Whitespace alone, or a byte-order mark with a line break, counts as empty. An illegal move
  // reports the reader's own text, which is not compared here.
  const Case cases[] = {
      {std::nullopt, "Impossibile leggere il file."},
      {" \n\t\n", "Incolla prima un PGN."},
      {"\xEF\xBB\xBF\r\n", "Incolla prima un PGN."},
      {"1. e4 e5 2. Ke3 *", ""},  // the reader's own message
  };
  putSettings({{"mode", "two"}});
  AppController& app = start();
  userMoves({"e2e4"});
  for (const Case& c : cases) {
    const auto shown = openFile(c.text);
    ASSERT_EQ(shown.size(), 1u) << c.message;
    EXPECT_EQ(shown[0].kind, ToastKind::Error);
    if (!c.message.empty()) EXPECT_EQ(shown[0].text, c.message);
    EXPECT_EQ(app.game().plies(), 1);
  }
}

TEST_F(PgnFileImportTest, RefusingToDropTheCurrentGameIsReported) {
  putSettings({{"mode", "two"}});
  AppController& app = start();
  userMoves({"e2e4"});
  // The quota leaves no room for any further write. The queued false then declines the question
  // that follows, so the import ends with the cancel message and the one-ply game is kept.
  storage.setQuotaBytes(storage.usedBytes());
  confirmation.queueAnswers({false});
  const auto shown = openFile("1. d4 d5 *");
  EXPECT_EQ(shown, (std::vector<Toast>{{"Operazione annullata: la partita corrente non è stata cambiata.",
                                        ToastKind::Error}}));
  EXPECT_EQ(app.game().plies(), 1);
}

}  // namespace
}  // namespace quorvel::core
