// Reading PGN files into an explorer index and looking positions up in it.

#include <gtest/gtest.h>

#include <fstream>

#include "core/temp_folder.h"
#include "explorer/explorer_lookup.h"
#include "explorer/pgn_import.h"

namespace quorvel::explorer {
namespace {

// Game 2 reaches game 1's position after 1. e4 e5 2. Nf3 by another order; game 3 is damaged.
constexpr std::string_view kGames = R"pgn([Event "Torneo"]
[Date "2024.03.01"]
[White "Anna"]
[Black "Bruno"]
[Result "1-0"]

1. e4 {apertura} e5 2. Nf3 (2. Nc3 Nf6) Nc6 3. Bb5 $1 a6 1-0

[Event "Torneo"]
[Date "2025.01.15"]
[White "Bruno"]
[Black "Anna"]
[Result "1/2-1/2"]

1. Nf3 e5 2. e4 Nf6 1/2-1/2

[Event "Rotto"]
[White "Carla"]
[Black "Anna"]
[Result "0-1"]

1. e4 e5 2. Nf9 0-1

[Event "Lampo"]
[Date "2023.??.??"]
[White "Carla"]
[Black "Bruno"]
[Result "0-1"]

1.e4 c5 2.Nf3 d6 0-1
)pgn";

// Games 1 and 2 reach this placement, with Black to move, by different move orders (1. e4 e5 2.
// Nf3 and 1. Nf3 e5 2. e4). The tests expect a single entry for it, so the position key must not
// depend on how the position was reached.
constexpr std::string_view kAfterE4E5Nf3 = "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2";

// Each test gets a new fixture, so every test starts from its own temporary folder holding the
// four games of kGames, imported under the name "prova". SetUp keeps the import's result instead
// of asserting on it, so the lookup tests still run and fail on their own terms if the import
// breaks.
class ExplorerIndex : public ::testing::Test {
 protected:
  void SetUp() override {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before importPgn reads it.
    std::ofstream(pgn_) << kGames;
    result_ = importPgn(pgn_, index_, "prova", progress_);
  }

  // Records a test failure if the index cannot be opened, then moves the database out of the
  // variant. The second argument is false here, while the archive test passes true.
  ExplorerDb open() {
    auto opened = ExplorerDb::open(index_, false);
    EXPECT_TRUE(std::holds_alternative<ExplorerDb>(opened));
    return std::move(std::get<ExplorerDb>(opened));
  }

  // folder_ must stay declared above pgn_ and index_: members are initialised in declaration
  // order, and both paths call folder_.path().
  testing::TempFolder folder_;
  std::string pgn_ = (folder_.path() / "games.pgn").string();
  std::string index_ = (folder_.path() / "games.sqlite").string();
  // importPgn fills in the counters here while it reads; the first test compares them with the
  // report.
  ImportProgress progress_;
  std::variant<ImportReport, ImportError> result_;
};

// kGames holds four games and game 3 fails, so 3 are imported and 1 is skipped. The message
// carries the game's 1-based number and the half-move where it broke: e4, e5, then Nf9 as the
// third half-move.
TEST_F(ExplorerIndex, SkipsTheDamagedGameWithItsNumberAndReason) {
  ASSERT_TRUE(std::holds_alternative<ImportReport>(result_));
  const auto& report = std::get<ImportReport>(result_);
  EXPECT_EQ(report.games, 3u);
  ASSERT_EQ(report.skipped, 1u);
  EXPECT_EQ(skippedMessage(report.skippedGames.at(0)),
            "Partita 3 saltata: mossa non valida «Nf9» alla semimossa 3.");
  EXPECT_EQ(progress_.gamesRead, 3u);
  EXPECT_EQ(progress_.gamesSkipped, 1u);
  // The opened index must agree with the report and must hold the name passed to importPgn.
  ExplorerDb db = open();
  EXPECT_EQ(db.gameCount(), 3u);
  EXPECT_EQ(db.meta(kMetaName), "prova");
  // The working file beside the index must be gone once an import finishes.
  EXPECT_FALSE(std::filesystem::exists(partPath(index_)));
}

// The first three queries use explorerMoves with a FEN and no player filter (std::nullopt). The
// last one calls db.games with the raw key from positionKey.
TEST_F(ExplorerIndex, TranspositionsMeetInOnePosition) {
  ExplorerDb db = open();
  const auto moves = explorerMoves(db, kAfterE4E5Nf3, std::nullopt);
  // Game 1 continues with Nc6 and game 2 with Nf6. Game 4 leaves after 1... c5 and game 3 was
  // skipped, so neither reaches this position.
  ASSERT_EQ(moves.size(), 2u);
  // Nc6 (1-0, 2024) and Nf6 (½, 2025): one game each, in move-code order on a tie.
  std::map<std::string, ExplorerMove> bySan;
  // The moves are keyed by SAN so that the checks below do not depend on how ties are ordered.
  for (const auto& move : moves) bySan[move.san] = move;
  EXPECT_EQ(bySan["Nc6"].uci, "b8c6");
  EXPECT_EQ(bySan["Nc6"].stats.white, 1u);
  // stats.last is the latest date among the games that played the move; dateText turns the stored
  // number back into PGN form.
  EXPECT_EQ(dateText(bySan["Nc6"].stats.last), "2024.03.01");
  EXPECT_EQ(bySan["Nf6"].stats.draws, 1u);
  EXPECT_EQ(dateText(bySan["Nf6"].stats.last), "2025.01.15");
  // A variation is not the game's move: 2. Nc3 was never played from 1. e4 e5 on the main line.
  const auto afterE5 =
      explorerMoves(db, "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2", std::nullopt);
  // Only game 1 passes through this position, with White to move after 1. e4 e5. Game 2 has its
  // knight on f3 at that point, so it never reaches it.
  ASSERT_EQ(afterE5.size(), 1u);
  EXPECT_EQ(afterE5[0].san, "Nf3");

  // From the start, e4 is played in games 1 and 4 (one White win, one Black win) and Nf3 in game
  // 2. Game 4's date is known only to its year and is older, so last stays game 1's date.
  const auto start =
      explorerMoves(db, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", std::nullopt);
  ASSERT_EQ(start.size(), 2u);
  EXPECT_EQ(start[0].san, "e4");
  EXPECT_EQ(start[0].stats.games, 2u);
  EXPECT_EQ(start[0].stats.white, 1u);
  EXPECT_EQ(start[0].stats.black, 1u);
  EXPECT_EQ(dateText(start[0].stats.last), "2024.03.01");

  // The 10 caps how many games are returned. ply counts the half-moves played to reach the
  // position, which is 3 in both games.
  const auto games = db.games(*positionKey(kAfterE4E5Nf3), std::nullopt, 10);
  ASSERT_EQ(games.size(), 2u);
  EXPECT_EQ(games[0].white, "Bruno");  // the latest first
  EXPECT_EQ(games[0].ply, 3);
  // The older game comes second: game 1, won by White.
  EXPECT_EQ(games[1].event, "Torneo");
  EXPECT_EQ(games[1].result, GameResult::WhiteWins);
}

// Game 3 was skipped, so every count below covers games 1, 2 and 4 only.
TEST_F(ExplorerIndex, PlayerFilterBySide) {
  ExplorerDb db = open();
  const std::string start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
  struct Case {
    std::string_view name;
    PlayerSide side;
    std::vector<std::pair<std::string, std::uint32_t>> expected;  // san, games
  };
  // The third player is White in both of the games they appear in, so the Black-side filter finds
  // nothing. A name that appears in no game gives an empty list, not an error.
  const Case cases[] = {
      {"Anna", PlayerSide::Either, {{"Nf3", 1}, {"e4", 1}}},
      {"Anna", PlayerSide::White, {{"e4", 1}}},
      {"Anna", PlayerSide::Black, {{"Nf3", 1}}},
      {"Bruno", PlayerSide::Either, {{"e4", 2}, {"Nf3", 1}}},
      {"Carla", PlayerSide::Black, {}},
      {"Nessuno", PlayerSide::Either, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<std::string, std::uint32_t>> got;
    const PlayerFilter filter{std::string(c.name), c.side};
    for (const auto& move : explorerMoves(db, start, filter)) got.emplace_back(move.san, move.stats.games);
    // Both lists are sorted, because only their content is checked, not the order of equal counts.
    std::sort(got.begin(), got.end());
    auto expected = c.expected;
    std::sort(expected.begin(), expected.end());
    // The name and the side as a number identify which case failed.
    EXPECT_EQ(got, expected) << c.name << " side " << static_cast<int>(c.side);
  }
  // Asks for the two players with the most games. The second player is in all three imported games
  // and the first in two. The third player has one imported game, so the limit of 2 leaves them
  // out.
  const auto players = db.commonPlayers(2);
  ASSERT_EQ(players.size(), 2u);
  EXPECT_EQ(players[0], (std::pair<std::string, std::size_t>{"Bruno", 3}));
  EXPECT_EQ(players[1], (std::pair<std::string, std::size_t>{"Anna", 2}));
}

TEST_F(ExplorerIndex, ReimportReplacesAndAFileWithoutGamesKeepsTheOldIndex) {
  // Ke3 is not a legal king move after 1. e4 e5, so the file's only game is refused and the import
  // finds no games to write.
  std::ofstream(pgn_) << "[White \"X\"]\n\n1. e4 e5 2. Ke3 *\n";
  ImportProgress progress;
  const auto failed = importPgn(pgn_, index_, "prova", progress);
  ASSERT_TRUE(std::holds_alternative<ImportError>(failed));
  EXPECT_EQ(std::get<ImportError>(failed).failure, ImportFailure::NoGames);
  // A failed import must leave the previous three-game index in place.
  EXPECT_EQ(open().gameCount(), 3u);

  // Setting cancel before the import starts makes it stop with Cancelled. The index must still be
  // the old one, with no working file left behind.
  progress.cancel = true;
  const auto cancelled =
      importPgn(std::string(QUORVEL_SHARED_DIR) + "/data/pgn/lichess-sample.pgn", index_, "x", progress);
  ASSERT_TRUE(std::holds_alternative<ImportError>(cancelled));
  EXPECT_EQ(std::get<ImportError>(cancelled).failure, ImportFailure::Cancelled);
  EXPECT_EQ(open().gameCount(), 3u);
  EXPECT_FALSE(std::filesystem::exists(partPath(index_)));
}

TEST(ExplorerCounts, CommonPositionsCountedAheadAgreeWithTheirRows) {
  // Enough games through the start for its moves to be counted when the run is written; the player
  // filter (every game is A's) reads the rows instead. Game 7 repeats the start position's move order
  // via a knight dance and must still count once.
  testing::TempFolder folder;
  const std::string pgn = (folder.path() / "many.pgn").string();
  const std::string index = (folder.path() / "many.sqlite").string();
  {
    // The stream lives inside this block, so the file is closed before importPgn reads it.
    std::ofstream out(pgn);
    const char* results[] = {"1-0", "0-1", "1/2-1/2"};
    // Odd i gives 30 games of 1. d4, i == 6 gives one knight dance, and the other 29 even i give
    // 1. e4. That makes three moves from the start, with 60 games in total. Results cycle through
    // i % 3 and the days through 10 to 29.
    for (int i = 0; i < 60; ++i) {
      const char* result = results[i % 3];
      out << "[White \"A\"]\n[Black \"B" << i << "\"]\n[Date \"2020.01." << (10 + i % 20) << "\"]\n[Result \""
          << result << "\"]\n\n"
          << (i % 2    ? "1. d4 d5"
              : i == 6 ? "1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3"
                       : "1. e4 e5")
          << " " << result << "\n\n";
    }
  }
  ImportProgress progress;
  ASSERT_TRUE(std::holds_alternative<ImportReport>(importPgn(pgn, index, "many", progress)));
  auto opened = ExplorerDb::open(index, false);
  auto& db = std::get<ExplorerDb>(opened);
  const std::uint64_t start = *positionKey("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  // The unfiltered query uses the counts stored when the run was written. The filter on A as White
  // covers every game but reads the rows. The two must match field by field and in the same order.
  const auto counted = db.moves(start, std::nullopt);
  const auto fromRows = db.moves(start, PlayerFilter{"A", PlayerSide::White});
  ASSERT_EQ(counted.size(), 3u);
  ASSERT_EQ(counted.size(), fromRows.size());
  std::uint32_t games = 0;
  for (std::size_t i = 0; i < counted.size(); ++i) {
    EXPECT_EQ(counted[i].move, fromRows[i].move);
    EXPECT_EQ(counted[i].games, fromRows[i].games);
    EXPECT_EQ(counted[i].white, fromRows[i].white);
    EXPECT_EQ(counted[i].draws, fromRows[i].draws);
    EXPECT_EQ(counted[i].black, fromRows[i].black);
    EXPECT_EQ(counted[i].last, fromRows[i].last);
    games += counted[i].games;
  }
  // Adding up to 60 shows the knight-dance game is counted once at the start, even though it
  // passes through the start twice.
  EXPECT_EQ(games, 60u);
}

TEST(ExplorerArchiveIndex, KeptInStepGameByGame) {
  testing::TempFolder folder;
  const std::string path = (folder.path() / "archive.sqlite").string();
  auto opened = ExplorerDb::open(path, true);
  ASSERT_TRUE(std::holds_alternative<ExplorerDb>(opened));
  auto& db = std::get<ExplorerDb>(opened);
  // Indexes a single-move game with the given white player and a fixed black one. It assumes the
  // moves are legal, since std::get throws if indexMoves refused them.
  auto game = [](std::string white, std::vector<std::string> moves, std::string_view result) {
    auto indexed =
        indexMoves(GameHeaders{.white = white, .black = "Z", .result = result}, moves, kIndexedPlies);
    return std::get<IndexedGame>(indexed);
  };
  const std::uint64_t start = *positionKey("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  auto total = [&] {
    std::uint32_t games = 0;
    for (const auto& move : db.moves(start, std::nullopt)) games += move.games;
    return games;
  };
  // More changes than the index keeps runs for, so they are merged on the way; "g3" is stored again
  // with another game, and "g1" and "g5" leave the archive.
  for (int i = 0; i < 12; ++i) {
    const std::pair<IndexedGame, GameSource> added[] = {
        {game("W" + std::to_string(i), {i % 2 ? "d4" : "e4"}, "1-0"),
         GameSource{.ref = "g" + std::to_string(i), .stamp = i}}};
    ASSERT_TRUE(db.replaceGames({}, added));
  }
  // This replaces g3 (d4, White won) with a c4 game that Black won, and removes g1 and g5. That
  // leaves e4 in 6 games (g0 to g10, even), d4 in 3 and c4 in 1, which makes 10.
  const std::pair<IndexedGame, GameSource> again[] = {
      {game("W3", {"c4"}, "0-1"), GameSource{.ref = "g3", .stamp = 99}}};
  const std::string gone[] = {"g1", "g5"};
  ASSERT_TRUE(db.replaceGames(gone, again));
  EXPECT_EQ(total(), 10u);
  EXPECT_EQ(db.gameCount(), 10u);
  const auto moves = db.moves(start, std::nullopt);
  ASSERT_EQ(moves.size(), 3u);
  EXPECT_EQ(moveCodeUci(moves[0].move), "e2e4");
  EXPECT_EQ(moves[0].games, 6u);
  EXPECT_EQ(moves[1].games, 3u);  // d4: g7, g9, g11
  EXPECT_EQ(moves[2].black, 1u);  // c4
  // Removing g1 also removes its per-game rows, so filtering on its white player finds nothing.
  EXPECT_EQ(db.moves(start, PlayerFilter{"W1", PlayerSide::White}).size(), 0u);
  // One source remains for each of the ten refs still in the archive.
  EXPECT_EQ(db.sources().size(), 10u);
}

TEST(ExplorerGameText, ReadsMainLineOnlyAndRefusesBrokenText) {
  const GameHeaders headers{};
  struct Case {
    std::string_view movetext;
    std::size_t plies;  // 0 with a reason: refused
    std::string_view reason;
  };
  // The first case holds nested variations, a comment with parentheses, an annotation glyph, a "!"
  // suffix and a ";" comment that runs to the end of the line. Only the main line e4 e5 Nf3 Nc6
  // counts, so 4 plies. The second case shows that move numbers written without a space and
  // castling are read, giving 7 plies.
  const Case cases[] = {
      {"1. e4 (1. d4 d5 (1... Nf6)) 1... e5 {a (b) c} 2. Nf3! $14 ; rest\n2... Nc6 *", 4, ""},
      {"1.e4 e5 2.Nf3 Nc6 3.Bb5 a6 4.O-O 1-0", 7, ""},
      {"1. e4 { never closed", 0, "commento non chiuso"},
      {"1. e4 (1. d4", 0, "variante non chiusa"},
      {"1. e4 e5 2. Qh5 Ke7 3. Qxe5#", 5, ""},
      {"1. e4 e4", 0, "mossa non valida «e4» alla semimossa 2"},
  };
  for (const Case& c : cases) {
    const auto result = indexGame(headers, c.movetext, kIndexedPlies);
    if (c.plies == 0) {
      ASSERT_TRUE(std::holds_alternative<GameRefused>(result)) << c.movetext;
      EXPECT_EQ(std::get<GameRefused>(result).reason, c.reason);
    } else {
      ASSERT_TRUE(std::holds_alternative<IndexedGame>(result)) << c.movetext;
      EXPECT_EQ(std::get<IndexedGame>(result).plies.size(), c.plies) << c.movetext;
    }
  }
  // A Chess960 variant header is refused even when the movetext is legal.
  EXPECT_TRUE(
      std::holds_alternative<GameRefused>(indexGame({.variant = "Chess960"}, "1. e4", kIndexedPlies)));
}

TEST(ExplorerGameText, DatesKeepTheirKnownParts) {
  const std::pair<std::string_view, std::string_view> cases[] = {{"2025.05.01", "2025.05.01"},
                                                                 {"2025.??.??", "2025"},
                                                                 {"????.??.??", ""},
                                                                 {"2025.07.??", "2025.07"},
                                                                 {"", ""}};
  for (const auto& [in, out] : cases) EXPECT_EQ(dateText(dateNumber(in)), out) << in;
}

}  // namespace
}  // namespace quorvel::explorer
