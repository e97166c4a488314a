// The full game review on a scripted engine with virtual time.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "chess/chess960.h"
#include "chess/move_text.h"
#include "chess/notation.h"
#include "chess/position.h"
#include "controller_fixture.h"
#include "core/bridge/engine_parts.h"
#include "core/bridge/review_parts.h"
#include "core/engine/engine_jobs.h"
#include "support/scripted_engine.h"

namespace quorvel::core {
namespace {

// 1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6?? 4. Qxf7#: the last position is mate and needs no search.
const std::vector<std::string> kScholarsMate = {"e2e4", "e7e5", "d1h5", "b8c6", "f1c4", "g8f6", "h5f7"};

// The FEN of the position a "position fen F [moves …]" line names.
std::string positionOf(std::string_view line) {
  // The caller must pass a line that starts with "position fen ".
  line.remove_prefix(std::string_view("position fen ").size());
  const std::size_t moves = line.find(" moves");
  // Without a moves list, the rest of the line is the FEN itself.
  if (moves == std::string_view::npos) return std::string(line);
  // std::get throws bad_variant_access if the FEN does not parse.
  chess::Position position = std::get<chess::Position>(chess::Position::fromFen(line.substr(0, moves)));
  // Skips " moves", six characters, and replays each coordinate move on the position.
  std::istringstream words{std::string(line.substr(moves + 6))};
  for (std::string uci; words >> uci;) chess::playCoordinate(position, chess::parseUci(uci));
  return position.fen();
}

class GameReviewTest : public ControllerTest {
 protected:
  // The engine answers each search from the script: White's score of the position and its best move.
  struct Answer {
    std::string score;  // "cp 30" or "mate 1", from White's side
    std::string best;
  };

  // Two-player mode, with live review and analysis off and a review depth of 8, so searches come
  // only from what a test starts.
  AppController& startWithEngine(const StoredJson& settings = StoredJson::object()) {
    StoredJson all{{"mode", "two"}, {"liveReview", false}, {"analysisOn", false}, {"fullDepth", 8}};
    all.update(settings);
    putSettings(all);
    factory.setReplies([this](std::string_view line) -> std::vector<std::string> {
      if (line == "uci") return {"id name Scripted", "uciok"};
      if (line == "isready") return {"readyok"};
      if (line == "stop") return {"bestmove 0000"};
      // Remembers the most recent position line, since a "go" is answered for that position.
      if (line.starts_with("position fen ")) lastFen = positionOf(line);
      if (!line.starts_with("go")) return {};
      ++searches;
      // Searches past answerLimit get no reply and stay open, which halts a review at a chosen
      // count.
      if (searches > answerLimit) return {};
      // Positions without a script get cp 20 and a2a3.
      const Answer answer = answers.contains(lastFen) ? answers[lastFen] : Answer{"cp 20", "a2a3"};
      // The side-to-move field of the FEN is " b " when Black is to move.
      const bool blackToMove = lastFen.find(" b ") != std::string::npos;
      std::string score = answer.score;
      // Scores are scripted from White's side and sent from the side to move. With Black to move,
      // "cp 40" becomes "cp -40" and "mate 1" becomes "mate -1".
      if (blackToMove)
        score = score.substr(0, score.find(' ') + 1) +
                std::to_string(-std::stoi(score.substr(score.find(' ') + 1)));
      // Two lines per search, because the review sets MultiPV to 2. The second line always scores
      // 0.
      return {"info depth 8 multipv 1 score " + score + " pv " + answer.best,
              "info depth 8 multipv 2 score cp 0 pv a7a6", "bestmove " + answer.best};
    });
    build(
        ControllerPorts{storage, scheduler, confirmation, sounds, random, page, context()},
        EngineSetup{&factory, [](int) { return engine::LaunchOutcome(engine::LaunchPlan{{"engine"}}); }, 1});
    // Records progress and evaluation events by name, for counting.
    for (std::string_view name : {controller_event::kFullAnalysis, controller_event::kEvals}) {
      controller->events().on(std::string(name), [this, name](const auto&) { events.emplace_back(name); });
    }
    controller->events().on(std::string(controller_event::kToast), [this](const std::optional<Toast>& toast) {
      if (toast) toasts.push_back(*toast);
    });
    scheduler.runReady();
    return *controller;
  }

  // Plays the scholar's mate and scripts the engine's view of each position.
  void playScholarsMate() {
    // script[i] answers the position before move i. The seventh move mates, so the final position
    // gets no entry.
    const std::vector<Answer> script = {{"cp 30", "e2e4"}, {"cp 30", "e7e5"}, {"cp 30", "d1h5"},
                                        {"cp 20", "b8c6"}, {"cp 30", "f1c4"}, {"cp 40", "g7g6"},
                                        {"mate 1", "h5f7"}};
    answers[controller->game().fen()] = script[0];
    for (std::size_t i = 0; i < kScholarsMate.size(); ++i) {
      userMoves({kScholarsMate[i]});
      // For the last move, i + 1 equals the script's size, so nothing is scripted for the mate.
      if (i + 1 < script.size()) answers[controller->game().fen()] = script[i + 1];
    }
    scheduler.runReady();
  }

  std::vector<const game::GameNode*> mainline() const { return controller->game().tree().mainline(); }
  std::vector<std::string> sentGoLines() const {
    std::vector<std::string> lines;
    for (const std::string& line : factory.last()->sent())
      if (line.starts_with("go")) lines.push_back(line);
    return lines;
  }

  testing::ScriptedEngineChannelFactory factory{scheduler};
  std::map<std::string, Answer> answers;
  std::string lastFen;
  int searches = 0;
  int answerLimit = 1000;
};

TEST_F(GameReviewTest, ReviewEvaluatesClassifiesAndSumsUpTheMainLine) {
  AppController& app = startWithEngine();
  playScholarsMate();
  events.clear();
  core->review()->runFullAnalysis();
  EXPECT_TRUE(app.fullReviewRunning());
  // Eight positions: the start and one after each of the seven moves.
  EXPECT_EQ(core->review()->fullAnalysis().total, 8u);
  // The board is locked while the review runs.
  EXPECT_FALSE(app.canUserMove());
  scheduler.runReady();

  const FullAnalysisState& review = core->review()->fullAnalysis();
  EXPECT_FALSE(review.running);
  EXPECT_EQ(review.done, 8u);
  // Seven searches: the final mate is scored by the rules. Each position goes with the moves before it.
  EXPECT_EQ(sentGoLines(), std::vector<std::string>(7, "go depth 8"));
  const std::vector<std::string>& sent = factory.last()->sent();
  EXPECT_NE(std::find(sent.begin(), sent.end(), "setoption name MultiPV value 2"), sent.end());
  EXPECT_NE(std::find(sent.begin(), sent.end(),
                      "position fen " + controller->game().rootFen() + " moves e2e4 e7e5 d1h5"),
            sent.end());

  const std::vector<const game::GameNode*> line = mainline();
  // The mate is scored by the rules, yet it carries the review depth of 8.
  EXPECT_EQ(line[7]->eval, (game::Evaluation{chess::Score::mateIn(0, 'w'), 8}));
  // The second line's score, 0, negated for Black to move, is still 0.
  EXPECT_EQ(line[5]->eval->second, chess::Score::centipawns(0));
  for (std::size_t i : {1, 2, 3, 4, 5, 7}) EXPECT_EQ(line[i]->category, "best") << i;
  // Nf6 lets the scripted mate in one through, where g6 kept cp 40.
  EXPECT_EQ(line[6]->category, "blunder");
  ASSERT_TRUE(review.summary);
  EXPECT_EQ(review.summary->white.moves, 4);
  EXPECT_EQ(review.summary->black.moves, 3);
  EXPECT_EQ(review.summary->black.counts[*analysis::categoryIndex("blunder")], 1);
  EXPECT_GT(*review.summary->white.accuracy, *review.summary->black.accuracy);
  // One progress step per position, then the end.
  EXPECT_EQ(std::count(events.begin(), events.end(), "fullAnalysis"), 10);
  EXPECT_TRUE(toasts.empty());
  // The review's results mark the game as needing a save.
  EXPECT_TRUE(app.saveDue());
  EXPECT_FALSE(app.fullReviewRunning());
}

// The knights go out and back twice: the start position stands for the third time. Neither the live
// review nor the full review asks the engine about it: the rules have drawn the game.
TEST_F(GameReviewTest, AThirdRepetitionIsTheRulesDraw) {
  startWithEngine(StoredJson{{"liveReview", true}});
  // Two round trips of the knights bring the start position back for the third time.
  userMoves({"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8"});
  scheduler.runReady();
  // The rules' draw is stored at kRuleDepth, with no search.
  EXPECT_EQ(mainline().back()->eval, (game::Evaluation{chess::Score::centipawns(0), EngineJobs::kRuleDepth}));

  const int before = searches;
  core->review()->runFullAnalysis();
  scheduler.runReady();
  // Nine positions, with the last one drawn by the rules, so eight searches.
  EXPECT_EQ(searches - before, 8);
  ASSERT_TRUE(mainline().back()->eval);
  EXPECT_EQ(mainline().back()->eval->score, chess::Score::centipawns(0));
}

TEST_F(GameReviewTest, CancellingKeepsTheEvaluationsButClassifiesNothing) {
  AppController& app = startWithEngine();
  playScholarsMate();
  // No searches ran before, so the review halts with the fourth unanswered.
  answerLimit = 3;
  core->review()->runFullAnalysis();
  scheduler.runReady();
  EXPECT_EQ(core->review()->fullAnalysis().done, 3u);
  EXPECT_TRUE(app.fullReviewRunning());
  app.undoMove();  // refused while the review runs
  EXPECT_EQ(mainline().size(), 8u);

  core->review()->cancelFullAnalysis();
  scheduler.runReady();
  EXPECT_FALSE(app.fullReviewRunning());
  EXPECT_FALSE(core->review()->fullAnalysis().summary);
  EXPECT_EQ(toastTexts(), std::vector<std::string>{"Analisi interrotta."});
  const std::vector<const game::GameNode*> line = mainline();
  // Positions 0 to 2 got depth 8. Position 3 waits on the open search.
  EXPECT_EQ(line[2]->eval->depth, 8);
  EXPECT_FALSE(line[3]->eval);
  for (const game::GameNode* node : line) EXPECT_FALSE(node->category);
  // The user may move again unless the game has ended by mate.
  EXPECT_TRUE(app.canUserMove() || app.game().status().over);
}

TEST_F(GameReviewTest, EngineFailureEndsTheReviewWithoutSummary) {
  AppController& app = startWithEngine();
  playScholarsMate();
  answerLimit = 2;
  core->review()->runFullAnalysis();
  scheduler.runReady();
  // Simulates the engine process dying during the third search.
  factory.last()->fail("killed by signal 9");
  scheduler.runReady();
  EXPECT_FALSE(app.fullReviewRunning());
  EXPECT_FALSE(core->review()->fullAnalysis().summary);
  EXPECT_EQ(core->review()->fullAnalysis().done, 2u);
  // The engine's own error is the only message.
  EXPECT_EQ(toastTexts(), std::vector<std::string>{
                              "Quorvel non disponibile: Errore del processo di Quorvel: killed by signal 9"});
  core->review()->runFullAnalysis();
  // After the failure, a new review is refused at once.
  EXPECT_EQ(toastTexts().back(), "Engine non disponibile.");
}

TEST_F(GameReviewTest, RefusesAnEmptyGameAndIgnoresASecondStart) {
  AppController& app = startWithEngine();
  core->review()->runFullAnalysis();
  EXPECT_EQ(toastTexts(), std::vector<std::string>{"Nessuna mossa da analizzare."});
  EXPECT_FALSE(app.fullReviewRunning());
  userMoves({"e2e4"});
  // The first search never gets an answer, so the review stays running when the second call
  // arrives. That call is ignored.
  answerLimit = 0;
  core->review()->runFullAnalysis();
  core->review()->runFullAnalysis();
  scheduler.runReady();
  EXPECT_EQ(sentGoLines().size(), 1u);
  // A new game drops the running review without a word.
  bool started = false;
  app.startNewGame(std::nullopt, false, [&](bool done) { started = done; });
  scheduler.runReady();
  EXPECT_TRUE(started);
  EXPECT_FALSE(app.fullReviewRunning());
  EXPECT_EQ(core->review()->fullAnalysis().total, 0u);
  // Only the first refusal was ever shown.
  EXPECT_EQ(toastTexts().size(), 1u);
}

TEST_F(GameReviewTest, VariationsLoseTheirClassificationsAndTheSummaryComesBack) {
  AppController& app = startWithEngine();
  playScholarsMate();
  app.goTo(*mainline()[5]);
  userMoves({"d7d6"});
  const game::GameNode& side = app.game().current();
  // A classification on a side line, which the review must clear.
  app.edits().setClassification(side, "mistake", 120, 50);
  core->review()->runFullAnalysis();
  scheduler.runReady();
  EXPECT_FALSE(side.category);
  EXPECT_EQ(mainline()[6]->category, "blunder");

  // Reopening a reviewed game shows its summary from the stored classifications.
  const analysis::GameSummary summary = *core->review()->fullAnalysis().summary;
  core->review()->resetFullAnalysis();
  EXPECT_FALSE(core->review()->fullAnalysis().summary);
  // Rebuilds the summary from the categories stored on the nodes, so it matches without a run, and
  // total stays 0.
  core->review()->refreshSummary();
  EXPECT_EQ(core->review()->fullAnalysis().summary, summary);
  EXPECT_EQ(core->review()->fullAnalysis().total, 0u);
}

TEST_F(GameReviewTest, PanelPartFollowsTheReview) {
  startWithEngine();
  StoredJson part = fullAnalysisPart(*core);
  EXPECT_EQ(part["button"]["label"], "Analizza partita intera");
  EXPECT_EQ(part["button"]["enabled"], true);
  // The value follows fullDepth, within the range 6 to 30.
  EXPECT_EQ(part["depth"]["value"], 8);
  EXPECT_EQ(part["depth"]["min"], 6);
  EXPECT_EQ(part["depth"]["max"], 30);
  EXPECT_TRUE(part["progress"].is_null());
  playScholarsMate();
  answerLimit = 3;
  core->review()->runFullAnalysis();
  scheduler.runReady();
  part = fullAnalysisPart(*core);
  EXPECT_EQ(part["button"]["label"], "Annulla analisi");
  EXPECT_EQ(part["button"]["command"], "cancelFullAnalysis");
  EXPECT_EQ(part["button"]["primary"], false);
  // Three of the eight positions were answered before the halt.
  EXPECT_EQ(part["progress"]["label"], "3/8");
  EXPECT_EQ(enginePart(*core)["texts"]["status"], "Analisi partita: 3/8");
  EXPECT_EQ(enginePart(*core)["texts"]["spinner"], true);
  EXPECT_DOUBLE_EQ(part["progress"]["fraction"].get<double>(), 3.0 / 8);
  // Lifts the limit and starts over, so the second run finishes and yields the summary.
  answerLimit = 1000;
  core->review()->cancelFullAnalysis();
  scheduler.runReady();
  core->review()->runFullAnalysis();
  scheduler.runReady();
  part = fullAnalysisPart(*core);
  const StoredJson& rows = part["summary"]["rows"];
  // Row 9 counts blunders. Only Black's Nf6 counts.
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows[0]["label"], "Accuratezza");
  EXPECT_EQ(rows[0]["bold"], true);
  EXPECT_EQ(rows[1]["label"], "Perdita media");
  EXPECT_EQ(rows[9]["label"], "Svista");
  EXPECT_EQ(rows[9]["colour"], "var(--danger)");
  EXPECT_EQ(rows[9]["white"], "0");
  EXPECT_EQ(rows[9]["black"], "1");
  EXPECT_EQ(rows[4]["label"], "Migliore");
  EXPECT_EQ(rows[4]["white"], "4");
}

TEST_F(GameReviewTest, ReviewPartShowsBarsFeedbackBadgeAndChart) {
  AppController& app = startWithEngine({{"liveReview", true}});
  playScholarsMate();
  core->review()->runFullAnalysis();
  scheduler.runReady();

  app.goTo(*mainline()[6]);  // 3... Nf6??
  StoredJson part = reviewPart(*core);
  const StoredJson& feedback = part["feedback"];
  EXPECT_EQ(feedback["kind"], "classified");
  EXPECT_EQ(feedback["badge"]["glyph"], "??");
  EXPECT_EQ(feedback["badge"]["colour"], "#d63c36");
  EXPECT_EQ(feedback["move"], "3... Nf6");
  EXPECT_EQ(feedback["label"], "Svista");
  // The detail shows the rounded loss and g6, the scripted best move.
  const long loss = std::lround(*mainline()[6]->cpLoss);
  EXPECT_EQ(feedback["detail"], " (−" + std::to_string(loss) + " cp · meglio era g6)");
  // f6 is column 5 from a, and row 2 from the top with White at the bottom (8 − 6).
  EXPECT_EQ(part["badge"], (StoredJson{{"square", "f6"},
                                       {"column", 5},
                                       {"row", 2},
                                       {"glyph", "??"},
                                       {"colour", "#d63c36"},
                                       {"label", "Svista"}}));
  const StoredJson& chart = part["chart"];
  EXPECT_EQ(chart["count"], 8);
  EXPECT_EQ(chart["points"].size(), 8u);
  EXPECT_EQ(chart["points"][6]["mark"], "var(--danger)");
  EXPECT_TRUE(chart["points"][5]["mark"].is_null());
  EXPECT_EQ(chart["current"], 6);
  // The start position's scripted cp 30 shows as +0.30.
  EXPECT_EQ(chart["labels"][0], "Posizione iniziale · +0.30");
  // The position after Nf6 was scripted as mate 1.
  EXPECT_EQ(chart["labels"][6], "3... Nf6 · M1");
  EXPECT_EQ(chart["nodes"][6], mainline()[6]->id());
  // Accuracy over the path so far: White's three best moves, Black's two best and the blunder.
  EXPECT_EQ(part["accuracy"]["white"]["name"], "Bianco");
  EXPECT_NE(part["accuracy"]["white"]["value"], "–");
  EXPECT_TRUE(part["accuracy"]["black"]["colour"].get<std::string>().starts_with("hsl("));

  // Seen from Black's side the badge stands mirrored.
  app.flip();
  // Flipped, the column becomes 7 − 5 = 2 and the row becomes 7 − 2 = 5.
  EXPECT_EQ(reviewPart(*core)["badge"]["column"], 2);
  EXPECT_EQ(reviewPart(*core)["badge"]["row"], 5);

  // At the start nothing is counted yet; the line invites a move.
  app.toStart();
  part = reviewPart(*core);
  EXPECT_EQ(part["accuracy"]["white"],
            (StoredJson{{"name", "Bianco"}, {"value", "–"}, {"fill", 0}, {"colour", nullptr}}));
  EXPECT_TRUE(part["badge"].is_null());
  EXPECT_EQ(part["feedback"]["text"], "Muovi un pezzo: ti dirò subito che tipo di mossa è.");
  EXPECT_EQ(part["chart"]["current"], 0);

  // In a variation the chart marks its branching point; an unjudged move waits for the live review.
  app.goTo(*mainline()[4]);
  userMoves({"f1b5"});
  part = reviewPart(*core);
  // The chart points at the branching position, since the variation has no place on it.
  EXPECT_EQ(part["chart"]["current"], 4);
  EXPECT_EQ(part["feedback"]["kind"], "pending");
  EXPECT_EQ(part["feedback"]["text"], "Valutazione di 3. Bb5…");
}

TEST_F(GameReviewTest, ChartWithoutEvaluationsHasNoPoints) {
  startWithEngine();
  userMoves({"e2e4"});
  const StoredJson chart = reviewPart(*core)["chart"];
  // Two positions, the start and the one after e4, but neither has an evaluation.
  EXPECT_EQ(chart["count"], 2);
  EXPECT_TRUE(chart["points"].empty());
  EXPECT_EQ(chart["emptyText"], "Nessuna valutazione: attiva l'analisi o analizza la partita");
  EXPECT_EQ(chart["labels"][1], "1. e4");
  EXPECT_EQ(chart["current"], 1);
}

}  // namespace
}  // namespace quorvel::core
