/*
 * Checks how writePgn turns a MoveTree and its Headers into PGN text: tag order and escaping,
 * SetUp and FEN taken from the root position and the variant, the closing result token, move
 * numbers around comments and variations, NAGs and classification glyphs, clock and eval commands
 * inside comments, and wrapping at eighty characters. Trees are built by playing SAN moves through
 * playLine, and movetextOf cuts off the tag section so most cases compare only the movetext. Some
 * tests read the written text back with readGames, splitGames and readGame to show each annotation
 * returns to its own field. The last test goes through GameState and the two export functions.
 */
#include "game/pgn_writer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "chess/chess960.h"
#include "chess/notation.h"
#include "game/game_state.h"
#include "game/pgn_comment.h"
#include "game/pgn_reader.h"
#include "support/tree_moves.h"

namespace quorvel::game {
namespace {

// Plays SAN moves from `from` (the root when null), each after the previous; returns the last node.
GameNode& playLine(MoveTree& tree, std::vector<std::string_view> sans, GameNode* from = nullptr) {
  // A null start means the line begins at the root. Each later move is played from the node the
  // previous one returned, so calling again from the same node adds another branch there.
  GameNode* node = from ? from : &tree.root();
  for (std::string_view san : sans) node = &testing::playAt(tree, *node, std::string(san));
  return *node;
}

// The tag section ends at the first blank line, so everything after it is the movetext, the result
// token and the final newline.
std::string movetextOf(const std::string& pgn) {
  const std::size_t blankLine = pgn.find("\n\n");
  return pgn.substr(blankLine + 2);
}

// These seven tags are already in the order the writer puts them first, so the expected text below
// lists them unchanged.
Headers rosterHeaders() {
  return Headers{
      {"Event", "Partita casuale"}, {"Site", "Quorvel GUI"}, {"Date", "2025.01.02"}, {"Round", "-"},
      {"White", "Bianco"},          {"Black", "Nero"},       {"Result", "*"}};
}

TEST(PgnWriter, GameWithoutMovesIsHeadersEmptyLineAndResult) {
  const MoveTree tree(chess::kStartFen);
  EXPECT_EQ(writePgn(tree, rosterHeaders()),
            "[Event \"Partita casuale\"]\n[Site \"Quorvel GUI\"]\n[Date \"2025.01.02\"]\n[Round \"-\"]\n"
            "[White \"Bianco\"]\n[Black \"Nero\"]\n[Result \"*\"]\n\n*\n");
  // With no headers at all the writer still emits a Result tag, defaulting to '*', and repeats it
  // as the closing token.
  EXPECT_EQ(writePgn(tree, Headers{}), "[Result \"*\"]\n\n*\n");
  EXPECT_EQ(writePgn(tree, Headers{{"Result", "1-0"}}), "[Result \"1-0\"]\n\n1-0\n");
  // A result passed as the third argument overrides the Result header, in the tag and in the
  // closing token alike.
  EXPECT_EQ(writePgn(tree, Headers{{"Result", "1-0"}}, "0-1"), "[Result \"0-1\"]\n\n0-1\n");
  // Not a termination marker: written as "*", or the movetext would not read again ("0-0" is a move).
  EXPECT_EQ(writePgn(tree, Headers{{"Result", "0-0"}}), "[Result \"*\"]\n\n*\n");
  // An unknown result passed explicitly is likewise replaced by '*'.
  EXPECT_EQ(writePgn(tree, Headers{}, "vinto"), "[Result \"*\"]\n\n*\n");
}

TEST(PgnWriter, RosterTagsComeFirstThenTheOthersInTheirOrder) {
  const MoveTree tree(chess::kStartFen);
  // ECO and Annotator are not roster tags, so they follow Event, White and the added Result in the
  // order given here. Event moves ahead of White even though it is listed last.
  const Headers headers{{"ECO", "C20"}, {"White", "W"}, {"Annotator", "A"}, {"Event", "E"}};
  EXPECT_EQ(writePgn(tree, headers),
            "[Event \"E\"]\n[White \"W\"]\n[Result \"*\"]\n[ECO \"C20\"]\n[Annotator \"A\"]\n\n*\n");
}

TEST(PgnWriter, SetUpAndFenFollowTheRootAndTheVariant) {
  // A bare king-and-pawn position differs from the standard start, so the writer must add SetUp
  // and FEN.
  const std::string fen = "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1";
  const std::string fenLines = "[SetUp \"1\"]\n[FEN \"" + fen + "\"]\n";

  // An imported standard game loses SetUp and FEN; the tags keep their places when present.
  EXPECT_EQ(writePgn(MoveTree(chess::kStartFen), Headers{{"SetUp", "1"}, {"FEN", fen}, {"Result", "*"}}),
            "[Result \"*\"]\n\n*\n");
  // With no SetUp or FEN header, both are appended after the other tags, SetUp first.
  EXPECT_EQ(writePgn(MoveTree(fen), Headers{{"Result", "*"}}), "[Result \"*\"]\n" + fenLines + "\n*\n");
  // Existing tags keep their positions but get fresh values: FEN takes the tree's root position
  // instead of 'old', and SetUp becomes '1'.
  EXPECT_EQ(writePgn(MoveTree(fen), Headers{{"FEN", "old"}, {"Result", "*"}, {"SetUp", "0"}}),
            "[Result \"*\"]\n[FEN \"" + fen + "\"]\n[SetUp \"1\"]\n\n*\n");
  // A Chess960 variant forces SetUp and FEN even when the root is the standard start position.
  EXPECT_EQ(writePgn(MoveTree(chess::kStartFen), Headers{{"Variant", "Chess960"}}),
            "[Result \"*\"]\n[Variant \"Chess960\"]\n[SetUp \"1\"]\n[FEN \"" + std::string(chess::kStartFen) +
                "\"]\n\n*\n");
  // Another spelling, 'fischerandom', also counts as that variant and yields a SetUp tag.
  EXPECT_NE(writePgn(MoveTree(chess::kStartFen), Headers{{"Variant", "fischerandom"}}).find("[SetUp \"1\"]"),
            std::string::npos);
}

TEST(PgnWriter, HeaderValuesAreEscapedAndStayOnTheirLine) {
  const MoveTree tree(chess::kStartFen);
  // Each quote and backslash inside a value gets a backslash in front, so the tag stays one quoted
  // string.
  EXPECT_EQ(writePgn(tree, Headers{{"Event", R"(Il "Torneo" \ 2)"}}),
            "[Event \"Il \\\"Torneo\\\" \\\\ 2\"]\n[Result \"*\"]\n\n*\n");
  // A newline in a value becomes a space so the tag stays on one line. A space in a tag name
  // becomes an underscore, and a tag with an empty value is still written.
  EXPECT_EQ(writePgn(tree, Headers{{"Event", "riga uno\nriga due"}, {"Bad Tag", ""}}),
            "[Event \"riga uno riga due\"]\n[Result \"*\"]\n[Bad_Tag \"\"]\n\n*\n");
}

TEST(PgnWriter, MoveNumbersAreWrittenAfterCommentsAndVariations) {
  // Each case carries a name for the failure message, a builder that plays into a fresh tree from
  // the start position, and the expected movetext.
  struct Case {
    std::string name;
    std::function<void(MoveTree&)> build;
    std::string movetext;
  };
  const std::vector<Case> cases = {
      {"plain",
       [](MoveTree& t) {
         playLine(t, {"e4", "e5", "Nf3"});
       },
       "1. e4 e5 2. Nf3 *\n"},
      {"comment",
       [](MoveTree& t) {
         // The braces are dropped from the comment text, since one inside would end the PGN
         // comment early. After a comment, Black's move repeats its number as '1...'.
         GameNode& e4 = playLine(t, {"e4"});
         e4.comment = "bella {mossa}";
         playLine(t, {"e5"}, &e4);
       },
       "1. e4 {bella mossa} 1... e5 *\n"},
      {"two variations",
       [](MoveTree& t) {
         // Three continuations from e5: the first played becomes the main move, and the next two
         // are written as variations in creation order, each with its own move number. The main
         // line then resumes with '2...'.
         GameNode& e5 = playLine(t, {"e4", "e5"});
         playLine(t, {"Nf3", "Nc6"}, &e5);
         playLine(t, {"Nc3", "Nf6"}, &e5);
         playLine(t, {"d4", "exd4"}, &e5);
       },
       "1. e4 e5 2. Nf3 (2. Nc3 Nf6) (2. d4 exd4) 2... Nc6 *\n"},
      {"black variation",
       [](MoveTree& t) {
         // A variation for Black begins with '1...', and the main line picks up with White's
         // number after it.
         GameNode& e4 = playLine(t, {"e4"});
         playLine(t, {"e5", "Nf3"}, &e4);
         playLine(t, {"c5"}, &e4);
       },
       "1. e4 e5 (1... c5) 2. Nf3 *\n"},
      {"clock and comment",
       [](MoveTree& t) {
         GameNode& e4 = playLine(t, {"e4"});
         // Clocks are in milliseconds: 65000 becomes 0:01:05 and 3723400 becomes 1:02:03.4. Runs
         // of spaces and newlines in the comment collapse to single spaces, and leading and
         // trailing ones are trimmed.
         e4.clk = 65000;
         e4.comment = "  a  capo\n e  spazi ";
         playLine(t, {"e5"}, &e4).clk = 3723400;
       },
       "1. e4 {[%clk 0:01:05] a capo e spazi} 1... e5 {[%clk 1:02:03.4]} *\n"},
      {"comment of braces only", [](MoveTree& t) { playLine(t, {"e4"}).comment = "{}"; }, "1. e4 *\n"},
      {"a brace between text and a command's name",
       [](MoveTree& t) { playLine(t, {"e4"}).comment = "x[{%clk 0:00:59]"; }, "1. e4 {x[ %clk 0:00:59]} *\n"},
      {"text that would read back as a command",
       [](MoveTree& t) { playLine(t, {"e4"}).comment = "[%cQ 44] y"; }, "1. e4 {[ %cQ 44] y} *\n"},
  };
  // A fresh tree per case keeps the cases independent. The empty Headers make the closing token
  // '*'.
  for (const auto& c : cases) {
    MoveTree tree(chess::kStartFen);
    c.build(tree);
    EXPECT_EQ(movetextOf(writePgn(tree, Headers{})), c.movetext) << c.name;
  }
}

TEST(PgnWriter, BlackToMoveAtTheRootStartsWithItsNumber) {
  // The FEN has Black to move at move 23, so the first move is numbered '23...' and White's reply
  // '24.'.
  MoveTree tree("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 23");
  playLine(tree, {"e5", "Nf3"});
  EXPECT_EQ(movetextOf(writePgn(tree, Headers{})), "23... e5 24. Nf3 *\n");
}

TEST(PgnWriter, NagsAndClassificationGlyphs) {
  struct Case {
    // A null nags means the person set no NAGs; category is the program's classification of the
    // move.
    std::optional<std::vector<int>> nags;
    std::optional<std::string> category;
    std::string tokens;
  };
  const std::vector<Case> cases = {
      {std::vector<int>{14}, "blunder", "1. e4 $14 $4 {Svista.} *\n"},
      {std::vector<int>{2}, "blunder", "1. e4 $2 *\n"},
      {std::vector<int>{14, 5}, "brilliant", "1. e4 $14 $5 *\n"},
      {std::nullopt, "great", "1. e4 $1 {Ottima.} *\n"},
      {std::nullopt, "inaccuracy", "1. e4 $6 {Imprecisione.} *\n"},
      {std::nullopt, "mistake", "1. e4 $2 {Errore.} *\n"},
      {std::nullopt, "miss", "1. e4 $2 {Mancata vittoria.} *\n"},
      {std::nullopt, "best", "1. e4 *\n"},
      {std::nullopt, "good", "1. e4 *\n"},
  };
  // A classification adds its glyph NAG after the person's NAGs, plus a short comment. When the
  // person's NAGs already hold a move glyph such as $2 or $5, it adds neither. 'best' and 'good'
  // add nothing at all.
  for (const auto& c : cases) {
    MoveTree tree(chess::kStartFen);
    GameNode& e4 = playLine(tree, {"e4"});
    e4.nags = c.nags;
    e4.category = c.category;
    EXPECT_EQ(movetextOf(writePgn(tree, Headers{})), c.tokens) << c.category.value_or("");
  }
}

// Clock, evaluation, the program's mark and the person's comment share one comment, in that order; a
// reader takes each back where it came from.
TEST(PgnWriter, EvaluationsAndReviewMarksReadBack) {
  MoveTree tree(chess::kStartFen);
  GameNode& e4 = playLine(tree, {"e4"});
  e4.clk = 65000;
  // Minus 35 centipawns at depth 14 with a best move; only the score is written, in pawns with two
  // decimals: '[%eval -0.35]'.
  e4.eval = Evaluation{chess::Score::centipawns(-35), 14, "e7e5"};
  e4.category = "miss";
  e4.comment = "Qui vinceva";
  GameNode& e5 = playLine(tree, {"e5"}, &e4);
  // A mate score is written as '#-3'.
  e5.eval = Evaluation{chess::Score::mateIn(-3), 14};
  e5.category = "mistake";
  e5.nags = std::vector<int>{1};  // a person's own judgement: no mark of the program
  GameNode& mate = playLine(tree, {"Qh5", "Nc6", "Bc4", "Nf6", "Qxf7#"}, &e5);
  // The mate-in-zero evaluation on the mating move is not written: no comment follows Qxf7#.
  mate.eval = Evaluation{chess::Score::mateIn(0, 'w'), 14};
  const std::string written = writePgn(tree, Headers{});
  // The line breaks before e5's comment because of wrapping: the first line is exactly eighty
  // characters.
  EXPECT_EQ(movetextOf(written),
            "1. e4 $2 {[%clk 0:01:05] [%eval -0.35] Mancata vittoria. Qui vinceva} 1... e5 $1\n"
            "{[%eval #-3]} 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# *\n");

  // Reading back drops depth and best move (depth becomes 0), and turns the 'Mancata vittoria.'
  // text back into the 'miss' category with no NAG. The person's $1 on e5 stays a NAG, and e5 gets
  // no category.
  auto read = readGames(written, 1);
  const ReadGame& game = std::get<ReadGamesResult>(read).games.front();
  const GameNode& first = *game.tree.root().children().front();
  EXPECT_EQ(first.eval, (Evaluation{chess::Score::centipawns(-35), 0}));
  EXPECT_EQ(first.category, "miss");
  EXPECT_FALSE(first.nags);
  EXPECT_EQ(first.comment, "Qui vinceva");
  EXPECT_EQ(first.clk, 65000);
  const GameNode& second = *first.children().front();
  EXPECT_EQ(second.eval, (Evaluation{chess::Score::mateIn(-3), 0}));
  EXPECT_FALSE(second.category);
  EXPECT_EQ(second.nags, std::vector<int>{1});
  // Writing the read tree again gives identical text, so the round trip is stable.
  EXPECT_EQ(writePgn(game.tree, Headers{}), written);
}

// Tenths are truncated, not rounded: 999 ms gives 0:00:00.9, and 300049 ms has no tenths left to
// show. Negatives clamp to zero, and hours are not capped at 24.
TEST(PgnWriter, ClockTimes) {
  const std::vector<std::pair<long long, std::string>> cases = {
      {65000, "0:01:05"}, {3723400, "1:02:03.4"}, {999, "0:00:00.9"},     {0, "0:00:00"},
      {-5000, "0:00:00"}, {300049, "0:05:00"},    {90000000, "25:00:00"},
  };
  for (const auto& [ms, text] : cases) EXPECT_EQ(formatClock(ms), text) << ms;
}

TEST(PgnWriter, LinesStayWithinEightyCharactersUnlessOneWordIsLonger) {
  MoveTree tree(chess::kStartFen);
  GameNode& last = playLine(tree, {"Nf3", "Nf6", "Ng1", "Ng8", "Nc3", "Nc6", "Nb1", "Nb8", "e4", "e5", "Nf3",
                                   "Nc6", "Bb5", "a6", "Ba4", "Nf6", "O-O", "Be7"});
  // This 95-character comment is one word wider than a line. It must stand alone on its own line,
  // the only line longer than eighty characters.
  last.comment = std::string(95, 'x');
  tree.root().children().front()->comment = "una lunga spiegazione della mossa del cavallo";
  const std::string pgn = writePgn(tree, Headers{{"Result", "1/2-1/2"}});
  std::istringstream lines(movetextOf(pgn));
  std::string line;
  int longLines = 0;
  int count = 0;
  while (std::getline(lines, line)) {
    ++count;
    if (line.size() > 80) {
      ++longLines;
      EXPECT_EQ(line, "{" + std::string(95, 'x') + "}");
    }
  }
  EXPECT_EQ(longLines, 1);
  EXPECT_GE(count, 3);
  // The written text must end with a newline.
  EXPECT_EQ(pgn.back(), '\n');
}

TEST(PgnWriter, CommentWordsNeverEndUpAsAHeaderLine) {
  MoveTree tree(chess::kStartFen);
  // The 78 a's fill most of a line, so a plain wrap could start the next line with '[Event "x"]',
  // which a reader would take as a tag.
  const std::string comment = std::string(78, 'a') + " [Event \"x\"] " + std::string(75, 'b');
  playLine(tree, {"e4"}).comment = comment;
  const std::string pgn = writePgn(tree, Headers{});
  EXPECT_EQ(pgn.find("\n[Event \"x\"]\n"), std::string::npos) << pgn;

  // Reading back must find exactly one game whose comment equals the original, so any change the
  // writer makes to avoid the tag line is undone on reading.
  const auto games = splitGames(pgn);
  ASSERT_EQ(games.size(), 1u);
  const auto read = readGame(games[0]);
  ASSERT_TRUE(std::holds_alternative<ReadGame>(read));
  EXPECT_EQ(std::get<ReadGame>(read).tree.root().children().front()->comment, comment);
}

// The context's two callbacks return fixed strings, so values the game generates from them are the
// same on every run.
GameContext fixedContext() {
  return GameContext{[] { return std::string("gtest"); }, [] { return std::string("2025.01.02"); }};
}

TEST(PgnWriter, ExportUpToAVariationMoveWritesItsLineAsTheMainLine) {
  GameState game(fixedContext());
  ASSERT_TRUE(game.moveUciLine({"e2e4", "e7e5", "g1f3"}));
  game.toStart();
  // Replaying from the start with a different reply makes the c5 line the second child of e4,
  // which is why nf3 is found through children()[1].
  ASSERT_TRUE(game.moveUciLine({"e2e4", "c7c5", "g1f3", "d7d6"}));
  const GameNode& e4 = *game.tree().root().children().front();
  const GameNode& nf3 = *e4.children()[1]->children().front();
  game.setComment(nf3, "Siciliana");
  game.setAnnotation(nf3, 1);
  // Black resigning sets the game result to 1-0, as the full export below shows.
  game.resign('b');

  // Exporting up to a variation node writes only the path from the root to it, as the main line,
  // with its annotations. The result is '*' rather than the resignation, and the default White tag
  // still appears.
  const std::string upTo = exportPgnUpTo(game, nf3);
  EXPECT_EQ(movetextOf(upTo), "1. e4 c5 2. Nf3 $1 {Siciliana} *\n");
  EXPECT_NE(upTo.find("[Result \"*\"]"), std::string::npos);
  EXPECT_NE(upTo.find("[White \"Bianco\"]"), std::string::npos);

  // The full export keeps the first line as the main line, the c5 line as a variation, and the
  // resignation result.
  const std::string whole = exportPgnText(game);
  EXPECT_EQ(movetextOf(whole), "1. e4 e5 (1... c5 2. Nf3 $1 {Siciliana} 2... d6) 2. Nf3 1-0\n");
  EXPECT_NE(whole.find("[Result \"1-0\"]"), std::string::npos);
}

}  // namespace
}  // namespace quorvel::game
