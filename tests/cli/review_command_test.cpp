// quorvel review, run as a user runs it: the real engine at a small depth on a short file, and a scripted
// engine for the failures.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "cli/piped_process.h"
#include "game/pgn_reader.h"
#include "support/run_process.h"

namespace {

using quorvel::testing::runProcess;
using quorvel::testing::slurp;

// 3... Nf6?? allows mate in one; the second game cannot be read; the third is a short opening.
const std::string kGames =
    "[Event \"Miniatura\"]\n[White \"Bianco\"]\n[Black \"Nero\"]\n[Result \"1-0\"]\n\n"
    "1. e4 e5 2. Bc4 Nc6 3. Qh5 Nf6 4. Qxf7# 1-0\n\n"
    "[Event \"Rotta\"]\n\n1. e4 e5 2. Ke3 *\n\n"
    "[Event \"Apertura\"]\n\n1. d4 {[%clk 0:05:00] Solida} d5 2. c4 *\n";

std::vector<std::string> evalsIn(const std::string& text) {
  std::vector<std::string> evals;
  const std::regex command(R"(\[%eval\s+([^\]\s]+)\])");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), command); it != std::sregex_iterator();
       ++it) {
    evals.push_back((*it)[1]);
  }
  return evals;
}

const quorvel::game::GameNode* mainlineNode(const quorvel::game::ReadGame& game, std::size_t ply) {
  return game.tree.mainline().at(ply);
}

// One run of the real engine per form, shared by the tests below.
class ReviewWithTheRealEngine : public ::testing::Test {
 protected:
  static quorvel::testing::ProcessResult run(const std::vector<std::string>& extra) {
    std::vector<std::string> args{"review", "-", "--depth", "6"};
    args.insert(args.end(), extra.begin(), extra.end());
    return runProcess(QUORVEL_CLI_PATH, args, kGames);
  }
};

TEST_F(ReviewWithTheRealEngine, ClassifiesTheBlunderAndWritesPgnThatReadsBack) {
  const auto result = run({});
  ASSERT_EQ(result.status, 1) << result.err;  // one game was skipped
  EXPECT_NE(result.err.find("Partita 2 saltata: Mossa non valida o illegale \"Ke3\" dopo 1... e5."),
            std::string::npos)
      << result.err;

  auto read = quorvel::game::readGames(result.out, 10);
  ASSERT_TRUE(std::holds_alternative<quorvel::game::ReadGamesResult>(read)) << result.out;
  const auto& games = std::get<quorvel::game::ReadGamesResult>(read).games;
  ASSERT_EQ(games.size(), 2u) << result.out;

  const auto& miniature = games[0];
  EXPECT_EQ(miniature.headers.get("Event"), "Miniatura");
  EXPECT_EQ(miniature.result, "1-0");
  const auto* knight = mainlineNode(miniature, 6);
  ASSERT_EQ(knight->san, "Nf6");
  EXPECT_EQ(knight->category, "blunder");  // "$4 {[%eval #1] Svista.}"
  EXPECT_FALSE(knight->nags);
  for (const char* tag : {"WhiteAccuracy", "BlackAccuracy", "WhiteACPL", "BlackACPL"}) {
    EXPECT_TRUE(miniature.headers.contains(tag)) << tag;
  }
  EXPECT_LT(std::stod(*miniature.headers.get("BlackAccuracy")),
            std::stod(*miniature.headers.get("WhiteAccuracy")));

  // An evaluation after every move but the mate itself, White's point of view: mate in one after Nf6.
  const std::string firstGame = result.out.substr(0, result.out.find("[Event \"Apertura\""));
  const auto evals = evalsIn(firstGame);
  ASSERT_EQ(evals.size(), 6u) << firstGame;
  EXPECT_EQ(evals[5], "#1");
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_TRUE(std::regex_match(evals[i], std::regex(R"(-?\d+\.\d\d)"))) << evals[i];
  }

  // The clock and the comment of the third game survive beside its evaluation.
  const auto* d4 = mainlineNode(games[1], 1);
  EXPECT_EQ(d4->clk, 300000);
  EXPECT_EQ(d4->comment, "Solida");
  EXPECT_EQ(evalsIn(result.out.substr(result.out.find("[Event \"Apertura\""))).size(), 3u);
}

// White, a queen up, lets the start position (Black to move) stand for the third time with 5. Kg1. Each
// position goes to the engine with the moves before it, and the last one is the rules' draw.
TEST_F(ReviewWithTheRealEngine, TheMoveThatAllowsARepetitionLosesTheWin) {
  const std::string game =
      "[Event \"Ripetizione\"]\n[SetUp \"1\"]\n[FEN \"6k1/5pp1/7p/8/8/8/5PPP/3Q2K1 b - - 0 1\"]\n"
      "[Result \"1/2-1/2\"]\n\n1... Kh7 2. Kh1 Kg8 3. Kg1 Kh7 4. Kh1 Kg8 5. Kg1 1/2-1/2\n";
  const auto result = runProcess(QUORVEL_CLI_PATH, {"review", "-", "--depth", "6"}, game);
  ASSERT_EQ(result.status, 0) << result.err;
  auto read = quorvel::game::readGames(result.out, 1);
  ASSERT_TRUE(std::holds_alternative<quorvel::game::ReadGamesResult>(read)) << result.out;
  const auto& reviewed = std::get<quorvel::game::ReadGamesResult>(read).games.front();
  const auto* last = reviewed.tree.mainline().back();
  ASSERT_EQ(last->san, "Kg1");
  ASSERT_TRUE(last->eval) << result.out;
  EXPECT_EQ(last->eval->score, quorvel::chess::Score::centipawns(0)) << result.out;
  EXPECT_TRUE(last->category == "miss" || last->category == "blunder") << result.out;
  EXPECT_GT(last->parent()->eval->score.cp, 500) << result.out;
}

TEST_F(ReviewWithTheRealEngine, TwoEnginesWriteWhatOneWrites) {
  const auto one = run({"--jobs", "1"});
  const auto two = run({"--jobs", "2"});
  EXPECT_EQ(one.status, two.status);
  EXPECT_FALSE(one.out.empty());
  EXPECT_EQ(one.out, two.out);
}

TEST_F(ReviewWithTheRealEngine, JsonHoldsEveryGameWithItsMovesAndSummary) {
  const auto result = run({"--json"});
  ASSERT_EQ(result.status, 1) << result.err;
  const auto json = nlohmann::json::parse(result.out);
  EXPECT_EQ(json["depth"], 6);
  ASSERT_EQ(json["games"].size(), 3u);

  const auto& miniature = json["games"][0];
  EXPECT_EQ(miniature["game"], 1);
  EXPECT_EQ(miniature["headers"]["White"], "Bianco");
  ASSERT_EQ(miniature["moves"].size(), 7u);
  const auto& knight = miniature["moves"][5];
  EXPECT_EQ(knight["san"], "Nf6");
  EXPECT_EQ(knight["color"], "b");
  EXPECT_EQ(knight["category"], "blunder");
  EXPECT_EQ(knight["label"], "Svista");
  EXPECT_EQ(knight["eval"]["mate"], 1);
  EXPECT_GT(knight["cpLoss"].get<int>(), 0);
  EXPECT_TRUE(knight["cpLoss"].is_number_integer());
  EXPECT_EQ(miniature["moves"][6]["eval"], (nlohmann::json{{"mate", 0}, {"winner", "w"}}));
  for (const char* side : {"w", "b"}) {
    const auto& summary = miniature["summary"][side];
    EXPECT_TRUE(summary["accuracy"].is_number()) << side;
    EXPECT_TRUE(summary["avgCpLoss"].is_number()) << side;
    EXPECT_EQ(summary["counts"].size(), 8u);
  }
  EXPECT_EQ(miniature["summary"]["b"]["counts"]["blunder"], 1);

  EXPECT_EQ(json["games"][1]["game"], 2);
  EXPECT_EQ(json["games"][1]["headers"]["Event"], "Rotta");
  EXPECT_NE(json["games"][1]["error"].get<std::string>().find("Ke3"), std::string::npos);
  EXPECT_FALSE(json["games"][1].contains("moves"));
  EXPECT_EQ(json["games"][2]["moves"].size(), 3u);
}

// The scripted engine, started by its path alone, takes its behaviour from the environment.
class ScriptedEngine : public ::testing::Test {
 protected:
  void SetUp() override { setenv("SCRIPTED_UCI_MODE", "crashon", 1); }
  void TearDown() override {
    unsetenv("SCRIPTED_UCI_MODE");
    unsetenv("SCRIPTED_UCI_CRASH_ON");
  }
};

TEST_F(ScriptedEngine, AGameThatKillsTheEngineIsReportedAndTheOthersAreReviewed) {
  // Dies when asked about a position after 1. h4 (the second game only).
  setenv("SCRIPTED_UCI_CRASH_ON", " moves h2h4", 1);
  const std::string games =
      "[Event \"uno\"]\n\n1. e4 e5 *\n\n[Event \"due\"]\n\n1. h4 h5 *\n\n"
      "[Event \"tre\"]\n\n1. d4 d5 *\n";
  for (const char* jobs : {"1", "2"}) {
    const auto result = runProcess(QUORVEL_CLI_PATH,
                                   {"review", "-", "--engine", QUORVEL_SCRIPTED_UCI, "--jobs", jobs}, games);
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_NE(result.err.find("Partita 2 non analizzata: "), std::string::npos) << result.err;
    EXPECT_NE(result.out.find("[Event \"uno\"]"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("[Event \"due\"]"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("[Event \"tre\"]"), std::string::npos) << result.out;
    EXPECT_LT(result.out.find("[Event \"uno\"]"), result.out.find("[Event \"tre\"]"));
  }
}

TEST_F(ScriptedEngine, AnOutputFileAppearsOnlyWhenSomethingWasReviewed) {
  char folderTemplate[] = "/tmp/quorvel-review-XXXXXX";
  const std::string folder = mkdtemp(folderTemplate);
  const std::string input = folder + "/partite.pgn";
  std::ofstream(input) << "[Event \"uno\"]\n\n1. e4 e5 *\n";

  // Reviewed in place: the file is read before it is replaced.
  const auto inPlace =
      runProcess(QUORVEL_CLI_PATH, {"review", input, "-o", input, "--engine", QUORVEL_SCRIPTED_UCI});
  EXPECT_EQ(inPlace.status, 0) << inPlace.err;
  EXPECT_TRUE(inPlace.out.empty());
  const std::string written = slurp(input);
  EXPECT_NE(written.find("[Event \"uno\"]"), std::string::npos);
  EXPECT_NE(written.find("[%eval 0.17]"), std::string::npos) << written;

  // An engine that is not there: nothing is written, the target stays as it was.
  const std::string absent = folder + "/niente.pgn";
  const auto missing =
      runProcess(QUORVEL_CLI_PATH, {"review", input, "-o", absent, "--engine", folder + "/no-engine"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("Quorvel non disponibile: "), std::string::npos) << missing.err;
  EXPECT_NE(access(absent.c_str(), F_OK), 0);

  unlink(input.c_str());
  rmdir(folder.c_str());
}

// A review replaces the marks of the one before, which carry their labels; a bare glyph is a person's and
// stays, also in a reviewed game.
TEST_F(ScriptedEngine, ReviewingAgainReplacesTheEarlierMarks) {
  const std::string games =
      "[Event \"etichette\"]\n\n1. e4 $2 {Mancata vittoria. Peccato} e5 $1 2. Nf3 $2 *\n\n"
      "[Event \"senza etichette\"]\n[WhiteAccuracy \"80.0\"]\n\n"
      "1. e4 $2 {[%eval 0.17]} e5 $4 {[%eval 0.17]} 2. Nf3 $1 *\n";
  // The scripted engine scores every position alike: no move earns a glyph of its own.
  const auto first = runProcess(QUORVEL_CLI_PATH, {"review", "-", "--engine", QUORVEL_SCRIPTED_UCI}, games);
  ASSERT_EQ(first.status, 0) << first.err;
  auto read = quorvel::game::readGames(first.out, 10);
  ASSERT_TRUE(std::holds_alternative<quorvel::game::ReadGamesResult>(read)) << first.out;
  const auto& reviewed = std::get<quorvel::game::ReadGamesResult>(read).games;
  ASSERT_EQ(reviewed.size(), 2u);
  using Nags = std::optional<std::vector<int>>;
  const std::vector<std::vector<Nags>> expected = {
      {std::nullopt, std::vector<int>{1}, std::vector<int>{2}},
      {std::vector<int>{2}, std::vector<int>{4}, std::vector<int>{1}}};
  for (std::size_t g = 0; g < 2; ++g) {
    for (std::size_t ply = 1; ply <= 3; ++ply) {
      const auto* node = mainlineNode(reviewed[g], ply);
      EXPECT_EQ(node->nags, expected[g][ply - 1]) << "game " << g + 1 << " ply " << ply << "\n" << first.out;
      EXPECT_FALSE(node->category) << first.out;
      EXPECT_TRUE(node->eval) << first.out;
    }
  }
  EXPECT_EQ(mainlineNode(reviewed[0], 1)->comment, "Peccato");
  const auto second =
      runProcess(QUORVEL_CLI_PATH, {"review", "-", "--engine", QUORVEL_SCRIPTED_UCI}, first.out);
  EXPECT_EQ(second.out, first.out);
}

// Whether the text holds `count` whole games as the review writes them, each ending with a blank line.
bool holdsGames(const std::string& text, std::size_t count) {
  if (!text.ends_with("\n\n")) return false;
  auto read = quorvel::game::readGames(text, 0);
  return std::holds_alternative<quorvel::game::ReadGamesResult>(read) &&
         std::get<quorvel::game::ReadGamesResult>(read).total == count;
}

std::vector<std::string> eventsIn(const std::string& text) {
  std::vector<std::string> events;
  auto read = quorvel::game::readGames(text, 1000);
  if (!std::holds_alternative<quorvel::game::ReadGamesResult>(read)) return events;
  for (const auto& game : std::get<quorvel::game::ReadGamesResult>(read).games)
    events.push_back(game.headers.get("Event").value_or(""));
  return events;
}

// `quorvel review -` as a filter: each game is reviewed and written once it has arrived, while the input
// is still open; an unreadable one is reported in its turn.
TEST(QuorvelReviewFilter, EachGameIsWrittenWhileTheInputIsStillOpen) {
  using namespace std::chrono_literals;
  char folderTemplate[] = "/tmp/quorvel-filter-XXXXXX";
  const std::string errPath = std::string(mkdtemp(folderTemplate)) + "/err";
  for (const char* jobs : {"1", "2"}) {
    quorvel::testing::PipedProcess review(
        QUORVEL_CLI_PATH, {"review", "-", "--depth", "6", "--engine", QUORVEL_SCRIPTED_UCI, "--jobs", jobs},
        errPath);
    ASSERT_TRUE(review.started());
    review.write("[Event \"rotta\"]\n\n1. e4 e5 2. Ke3 *\n\n[Event \"uno\"]\n\n1. e4 e5 2. Nf3 *\n");
    const std::string first =
        review.readUntil([](const std::string& out) { return holdsGames(out, 1); }, 60s);
    ASSERT_TRUE(holdsGames(first, 1)) << "jobs " << jobs << ": " << first;
    EXPECT_EQ(eventsIn(first), std::vector<std::string>{"uno"});
    EXPECT_NE(first.find("[%eval 0.17]"), std::string::npos) << first;
    EXPECT_TRUE(review.running());
    EXPECT_NE(slurp(errPath).find("Partita 1 saltata: "), std::string::npos) << slurp(errPath);

    review.write("\n[Event \"due\"]\n\n1. d4 d5 1-0\n");
    review.closeInput();
    const std::string all = review.readUntil([](const std::string&) { return false; }, 60s);
    EXPECT_EQ(review.wait(), 1) << slurp(errPath);  // one game was skipped
    EXPECT_EQ(eventsIn(all), (std::vector<std::string>{"uno", "due"})) << all;
    EXPECT_NE(slurp(errPath).find("Analizzate 2 partite su 3."), std::string::npos) << slurp(errPath);
  }
  unlink(errPath.c_str());
  rmdir(errPath.substr(0, errPath.rfind('/')).c_str());
}

// More games through a pipe than are read ahead: the reading rests and resumes, and the output is the
// same as from a file.
TEST(QuorvelReviewFilter, ALongStreamGivesWhatTheFileGives) {
  using namespace std::chrono_literals;
  const char* openings[] = {"1. e4 e5", "1. d4 d5 2. c4", "1. c4", "1. Nf3 d5 2. g3 Nf6 3. Bg2"};
  std::string games;
  for (int i = 1; i <= 80; ++i) {
    games += "[Event \"" + std::to_string(i) + "\"]\n\n" + openings[i % 4] + " *\n\n";
  }
  char folderTemplate[] = "/tmp/quorvel-filter-XXXXXX";
  const std::string errPath = std::string(mkdtemp(folderTemplate)) + "/err";
  for (const char* jobs : {"1", "2"}) {
    const std::vector<std::string> args{"review", "-", "--depth", "6", "--engine", QUORVEL_SCRIPTED_UCI,
                                        "--jobs", jobs};
    const auto fromFile = runProcess(QUORVEL_CLI_PATH, args, games);
    ASSERT_EQ(fromFile.status, 0) << fromFile.err;
    quorvel::testing::PipedProcess review(QUORVEL_CLI_PATH, args, errPath);
    review.write(games);
    review.closeInput();
    const std::string fromPipe = review.readUntil([](const std::string&) { return false; }, 120s);
    EXPECT_EQ(review.wait(), 0) << slurp(errPath);
    EXPECT_EQ(eventsIn(fromPipe).size(), 80u);
    EXPECT_EQ(fromPipe, fromFile.out) << "jobs " << jobs;
  }
  unlink(errPath.c_str());
  rmdir(errPath.substr(0, errPath.rfind('/')).c_str());
}

// A polite kill while the input is still open ends the run as Ctrl+C does.
TEST(QuorvelReviewFilter, ATerminationWhileWaitingForInputEndsCleanly) {
  using namespace std::chrono_literals;
  char folderTemplate[] = "/tmp/quorvel-filter-XXXXXX";
  const std::string errPath = std::string(mkdtemp(folderTemplate)) + "/err";
  quorvel::testing::PipedProcess review(
      QUORVEL_CLI_PATH, {"review", "-", "--depth", "6", "--engine", QUORVEL_SCRIPTED_UCI}, errPath);
  review.write("[Event \"uno\"]\n\n1. e4 e5 *\n");
  ASSERT_TRUE(
      holdsGames(review.readUntil([](const std::string& out) { return holdsGames(out, 1); }, 60s), 1));
  kill(review.pid(), SIGTERM);
  EXPECT_EQ(review.wait(), 130);
  EXPECT_NE(slurp(errPath).find("Analisi interrotta."), std::string::npos) << slurp(errPath);
  unlink(errPath.c_str());
  rmdir(errPath.substr(0, errPath.rfind('/')).c_str());
}

// The engines are waited for: their processor time counts as the command's, as `time` shows it.
TEST(QuorvelReview, EnginesAreReaped) {
  setenv("SCRIPTED_UCI_MODE", "busy", 1);
  rusage before{};
  getrusage(RUSAGE_CHILDREN, &before);
  const auto result =
      runProcess(QUORVEL_CLI_PATH, {"review", "-", "--engine", QUORVEL_SCRIPTED_UCI, "--jobs", "2"},
                 "[Event \"uno\"]\n\n1. e4 *\n\n[Event \"due\"]\n\n1. d4 *\n");
  unsetenv("SCRIPTED_UCI_MODE");
  rusage after{};
  getrusage(RUSAGE_CHILDREN, &after);
  ASSERT_EQ(result.status, 0) << result.err;
  const auto ms = [](const rusage& usage) {
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
  };
  // Two engines, 300 ms each.
  EXPECT_GE(ms(after) - ms(before), 550) << "the engines' time is missing: they were not waited for";
}

TEST(QuorvelReview, UsageErrors) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"review"},
                                             {"review", "a.pgn", "b.pgn"},
                                             {"review", "a.pgn", "--depth", "0"},
                                             {"review", "a.pgn", "--depth", "31"},
                                             {"review", "a.pgn", "--jobs", "0"},
                                             {"review", "a.pgn", "--engine"},
                                             {"review", "a.pgn", "--fast"}}) {
    EXPECT_EQ(runProcess(QUORVEL_CLI_PATH, args).status, 2) << args.back();
  }
}

}  // namespace
