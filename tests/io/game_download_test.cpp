#include "io/game_download.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/online/scheduler_timers.h"
#include "game/pgn_utf8.h"
#include "support/fake_http_client.h"
#include "support/fake_scheduler.h"

namespace quorvel::io {
namespace {

using testing::FakeHttpClient;
using testing::FakeScheduler;

std::string game(std::string_view white, std::string_view black, std::string_view moves = "1. e4 e5 1-0") {
  return "[Event \"Rated blitz game\"]\n[White \"" + std::string(white) + "\"]\n[Black \"" +
         std::string(black) + "\"]\n[Result \"1-0\"]\n[UTCDate \"2026.01.02\"]\n\n" + std::string(moves) +
         "\n\n\n";
}

std::string month(const std::vector<std::string>& names) {
  nlohmann::json games = nlohmann::json::array();
  for (const std::string& name : names) games.push_back({{"url", "x"}, {"pgn", game(name, "b")}});
  games.push_back({{"url", "no pgn"}});
  return nlohmann::json{{"games", games}}.dump();
}

class GameDownloadTest : public ::testing::Test {
 protected:
  void start(const ImportTarget& target, int count = 10) {
    ASSERT_TRUE(download.start(target, count, [this](DownloadOutcome o) {
      outcome = std::move(o);
      ++calls;
    }));
  }
  std::string message() const {
    if (!outcome || !std::holds_alternative<DownloadFailed>(*outcome)) return "(no failure)";
    return std::get<DownloadFailed>(*outcome).message;
  }
  std::vector<std::string> whites() const {
    std::vector<std::string> names;
    if (outcome && std::holds_alternative<DownloadedGames>(*outcome)) {
      for (const GameSummary& s : std::get<DownloadedGames>(*outcome).games) names.push_back(s.white);
    }
    return names;
  }
  const HttpRequest& request(std::size_t i) const { return http.requests().at(i); }

  FakeScheduler scheduler;
  core::SchedulerTimers timers{scheduler};
  FakeHttpClient http;
  GameDownload download{http, timers, OnlineOrigins{}};
  std::optional<DownloadOutcome> outcome;
  int calls = 0;
};

TEST_F(GameDownloadTest, OneLichessGame) {
  start(GameTarget{Site::Lichess, "abcd1234"});
  ASSERT_EQ(http.requests().size(), 1u);
  EXPECT_EQ(request(0).url, "https://lichess.org/game/export/abcd1234?clocks=false&evals=false");
  EXPECT_EQ(request(0).header->name, "Accept");
  EXPECT_EQ(request(0).header->value, "application/x-chess-pgn");
  http.respond(1, 200, game("Anna", "Bruno") + game("Other", "Game"));
  ASSERT_EQ(calls, 1);
  ASSERT_EQ(whites(), std::vector<std::string>{"Anna"});
  const GameSummary& summary = std::get<DownloadedGames>(*outcome).games[0];
  EXPECT_EQ(summary.black, "Bruno");
  EXPECT_EQ(summary.result, "1-0");
  EXPECT_EQ(summary.date, "2026.01.02");
  EXPECT_EQ(summary.event, "Rated blitz game");
  EXPECT_EQ(summary.pgn, game("Anna", "Bruno").substr(0, game("Anna", "Bruno").size() - 3));
}

TEST_F(GameDownloadTest, RecentGamesOfALichessUser) {
  start(UserTarget{Site::Lichess, "Some_User"}, 3);
  EXPECT_EQ(request(0).url, "https://lichess.org/api/games/user/Some_User?max=3&clocks=false&evals=false");
  http.respond(1, 200, game("g1", "x") + "\r\n" + game("g2", "x") + game("g3", "x"));
  EXPECT_EQ(whites(), (std::vector<std::string>{"g1", "g2", "g3"}));
}

TEST_F(GameDownloadTest, ChesscomWalksTheMonthsNewestFirst) {
  start(UserTarget{Site::Chesscom, "HiKaru"}, 10);
  EXPECT_EQ(request(0).url, "https://api.chess.com/pub/player/hikaru/games/archives");
  EXPECT_EQ(request(0).header->value, "application/json");
  const std::string base = "https://api.chess.com/pub/player/hikaru/games/";
  http.respond(
      1, 200,
      nlohmann::json{{"archives",
                      {base + "2025/11", base + "2025/12", "https://evil.test/pub/player/hikaru/games/x",
                       base + "../../other/games/2025/12", base + "2026/01"}}}
          .dump());
  ASSERT_EQ(http.requests().size(), 2u);
  EXPECT_EQ(request(1).url, base + "2026/01");
  http.respond(2, 200, month({"j1", "j2", "j3", "j4"}));
  ASSERT_EQ(http.requests().size(), 3u);
  EXPECT_EQ(request(2).url, base + "2025/12");
  std::vector<std::string> december;
  for (int i = 1; i <= 8; ++i) december.push_back("d" + std::to_string(i));
  http.respond(3, 200, month(december));
  // Ten games: all of January, then the newest six of December; November is never asked for.
  EXPECT_EQ(whites(), (std::vector<std::string>{"j4", "j3", "j2", "j1", "d8", "d7", "d6", "d5", "d4", "d3"}));
  EXPECT_EQ(http.requests().size(), 3u);
}

TEST_F(GameDownloadTest, ChesscomStopsBeforeAMonthItNoLongerNeeds) {
  start(UserTarget{Site::Chesscom, "abc"}, 2);
  http.respond(1, 200, R"({"archives":["https://api.chess.com/pub/player/abc/games/2025/12",
                                        "https://api.chess.com/pub/player/abc/games/2026/01"]})");
  http.respond(2, 200, month({"a", "b", "c"}));
  EXPECT_EQ(whites(), (std::vector<std::string>{"c", "b"}));
  EXPECT_EQ(http.requests().size(), 2u);
}

struct StatusCase {
  ImportTarget target;
  int status;
  std::string message;
};

TEST_F(GameDownloadTest, StatusesBecomeTheUsersMessages) {
  const StatusCase cases[] = {
      {GameTarget{Site::Lichess, "abcd1234"}, 404, "Partita non trovata, oppure privata o non esportabile."},
      {GameTarget{Site::Lichess, "abcd1234"}, 403, "La partita è privata: non può essere scaricata."},
      {GameTarget{Site::Lichess, "abcd1234"}, 401, "La partita è privata: non può essere scaricata."},
      {GameTarget{Site::Lichess, "abcd1234"}, 500, "Lichess ha risposto con errore 500."},
      {GameTarget{Site::Lichess, "abcd1234"}, 429,
       "Troppe richieste: il servizio ha imposto un limite. Riprova tra circa un minuto."},
      {GameTarget{Site::Lichess, "abcd1234"}, 200, "Lichess non ha restituito nessuna partita."},
      {UserTarget{Site::Lichess, "NoSuch"}, 404, "Utente Lichess \"NoSuch\" non trovato."},
      {UserTarget{Site::Lichess, "Quiet"}, 200, "Nessuna partita trovata per \"Quiet\"."},
      {UserTarget{Site::Chesscom, "NoSuch"}, 404, "Utente Chess.com \"NoSuch\" non trovato."},
      {UserTarget{Site::Chesscom, "x1"}, 410, "Chess.com ha risposto con errore 410."},
      {UserTarget{Site::Chesscom, "x1"}, 429,
       "Troppe richieste: il servizio ha imposto un limite. Riprova tra circa un minuto."},
  };
  for (const StatusCase& c : cases) {
    outcome.reset();
    start(c.target);
    http.respond(http.lastId(), c.status, "");
    EXPECT_EQ(message(), c.message) << c.status;
  }
  // Chess.com answers an empty archive list, or a month that fails.
  outcome.reset();
  start(UserTarget{Site::Chesscom, "Empty"});
  http.respond(http.lastId(), 200, "{}");
  EXPECT_EQ(message(), "Nessuna partita trovata per \"Empty\".");
  start(UserTarget{Site::Chesscom, "abc"}, 10);
  http.respond(http.lastId(), 200, R"({"archives":["https://api.chess.com/pub/player/abc/games/2026/01",
                                                   "https://api.chess.com/pub/player/abc/games/2026/02"]})");
  http.respond(http.lastId(), 200, month({"kept?"}));
  http.respond(http.lastId(), 502, "bad gateway");
  EXPECT_EQ(message(), "Chess.com ha risposto con errore 502.");
  start(UserTarget{Site::Chesscom, "abc"}, 10);
  http.respond(http.lastId(), 200, "[not json");
  EXPECT_EQ(message(), "Errore imprevisto: risposta di Chess.com non leggibile.");
}

TEST_F(GameDownloadTest, ASilentServerTimesOutAfterFifteenSeconds) {
  start(UserTarget{Site::Chesscom, "slow"});
  scheduler.advance(14999);
  EXPECT_EQ(calls, 0);
  scheduler.advance(1);
  EXPECT_EQ(message(), "Chess.com non ha risposto entro 15 s: riprova.");
  EXPECT_EQ(http.cancelled(), std::vector<HttpRequestId>{1});
  EXPECT_FALSE(download.running());
  // An answer after the time-out is never heard.
  EXPECT_FALSE(http.respond(1, 200, "{}"));
  EXPECT_EQ(calls, 1);

  // Each request has its own 15 s.
  start(UserTarget{Site::Chesscom, "abc"});
  scheduler.advance(10000);
  http.respond(http.lastId(), 200, R"({"archives":["https://api.chess.com/pub/player/abc/games/2026/01"]})");
  scheduler.advance(10000);
  EXPECT_EQ(calls, 1);
  scheduler.advance(5000);
  EXPECT_EQ(calls, 2);
}

TEST_F(GameDownloadTest, CancellingAbortsTheRequestAtOnce) {
  start(UserTarget{Site::Chesscom, "abc"});
  download.cancel();
  ASSERT_EQ(calls, 1);
  EXPECT_TRUE(std::holds_alternative<DownloadCancelled>(*outcome));
  EXPECT_EQ(http.cancelled(), std::vector<HttpRequestId>{1});
  scheduler.advance(20000);
  EXPECT_EQ(calls, 1);
  download.cancel();
  EXPECT_EQ(calls, 1);
}

TEST_F(GameDownloadTest, NetworkFailuresAndOversizedAnswers) {
  start(UserTarget{Site::Lichess, "abc"});
  http.fail(http.lastId());
  EXPECT_EQ(message(), "Impossibile contattare Lichess: controlla la connessione di rete.");
  start(UserTarget{Site::Chesscom, "abc"});
  http.fail(http.lastId());
  EXPECT_EQ(message().rfind("Impossibile contattare Chess.com", 0), 0u);
  start(UserTarget{Site::Lichess, "abc"});
  http.fail(http.lastId(), HttpFailure::Kind::TooLarge);
  EXPECT_EQ(message(), "La risposta di Lichess è troppo grande (oltre 16 MB).");
  // A client that ignored the limit: the answer is refused all the same.
  start(UserTarget{Site::Lichess, "abc"});
  http.respond(http.lastId(), 200, std::string(50 * 1024 * 1024, ' '));
  EXPECT_EQ(message(), "La risposta di Lichess è troppo grande (oltre 16 MB).");
}

TEST_F(GameDownloadTest, IllFormedTextIsReadAsReplacementCharacters) {
  start(UserTarget{Site::Lichess, "abc"});
  http.respond(http.lastId(), 200, game("Ren\xE9", "B\xFF\xFE"));
  ASSERT_EQ(whites().size(), 1u);
  const GameSummary& summary = std::get<DownloadedGames>(*outcome).games[0];
  EXPECT_EQ(summary.white, "Ren\uFFFD");
  EXPECT_TRUE(game::isValidUtf8(summary.pgn));
  start(UserTarget{Site::Chesscom, "abc"});
  http.respond(http.lastId(), 200, "{\"archives\":[\"\xC0\xAF\"]}");
  EXPECT_EQ(message(), "Nessuna partita trovata per \"abc\".");
}

TEST_F(GameDownloadTest, AChesscomGameAddressCannotBeDownloaded) {
  start(GameTarget{Site::Chesscom, ""});
  EXPECT_EQ(calls, 0);
  scheduler.advance(0);
  EXPECT_EQ(message().rfind("Chess.com non offre un'API pubblica", 0), 0u);
  EXPECT_TRUE(http.requests().empty());
}

TEST_F(GameDownloadTest, OneDownloadAtATime) {
  start(UserTarget{Site::Lichess, "abc"});
  EXPECT_FALSE(download.start(UserTarget{Site::Lichess, "def"}, 10, [](DownloadOutcome) {}));
  EXPECT_EQ(http.requests().size(), 1u);
}

TEST(PercentEncode, KeepsOnlyUnreservedCharacters) {
  EXPECT_EQ(percentEncode("Ab-_.~9"), "Ab-_.~9");
  EXPECT_EQ(percentEncode("a/b?c&d e%"), "a%2Fb%3Fc%26d%20e%25");
}

TEST(SplitPgnGames, SplitsAtTagLinesAfterMovetext) {
  const std::string text =
      "\r\n[Event \"a\"]\r\n[White \"x\"]\r\n\r\n1. e4 *\r\r[Event \"b\"]\n1. d4 *\n"
      "junk without moves\n\n[Event \"c\"]\n\n  1. c4 *  \n";
  const auto games = splitPgnGames(text);
  ASSERT_EQ(games.size(), 3u);
  EXPECT_EQ(games[0], "[Event \"a\"]\n[White \"x\"]\n\n1. e4 *");
  EXPECT_EQ(games[1], "[Event \"b\"]\n1. d4 *\njunk without moves");
  EXPECT_EQ(games[2], "[Event \"c\"]\n\n  1. c4 *");
  EXPECT_TRUE(splitPgnGames("just words\n\nmore words").empty());
  const GameSummary bare = summarizeGame("1. e4 *");
  EXPECT_EQ(bare.white, "?");
  EXPECT_EQ(bare.result, "*");
  EXPECT_EQ(bare.date, "");
  EXPECT_EQ(summarizeGame("[White \"A \\\"B\\\"\"]").white, "A \\\"B\\\"");
}

}  // namespace
}  // namespace quorvel::io
