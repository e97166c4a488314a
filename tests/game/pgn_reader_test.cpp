/*
 * Tests PGN reading from start to finish. splitGames cuts text into header and movetext parts.
 * readGame and readGames turn those parts into a MoveTree with headers and a result, or into an
 * error message in Italian. readAllGames does the same work in chunks through a Scheduler. The
 * helpers unwrap the variant results, so a test receives either the game or the message and any
 * mismatch is recorded as a failure. Later tests feed very large or deeply nested input, and every
 * game of a sample file goes through writePgn and back, compared node by node.
 */
#include "game/pgn_reader.h"

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "chess/chess960.h"
#include "chess/notation.h"
#include "chess/position.h"
#include "game/pgn_writer.h"
#include "game/position_walk.h"

namespace quorvel::game {
namespace {

using namespace std::string_literals;

// The text must split into exactly one game and read without error. Otherwise a failure is
// recorded and an empty start-position game is returned, so the calling test can go on.
ReadGame readOk(std::string_view text, std::optional<int> maxPlies = std::nullopt) {
  auto games = splitGames(text);
  if (games.size() != 1) {
    ADD_FAILURE() << "expected one game, got " << games.size();
    return ReadGame{Headers{}, MoveTree(chess::kStartFen), std::nullopt};
  }
  auto read = readGame(games.front(), maxPlies);
  if (auto* failure = std::get_if<PgnError>(&read)) {
    ADD_FAILURE() << "unexpected error: " << failure->message;
    return ReadGame{Headers{}, MoveTree(chess::kStartFen), std::nullopt};
  }
  return std::get<ReadGame>(std::move(read));
}

// Reads at most one game through readGames and returns its error message; a successful read is
// itself a failure and gives an empty string.
std::string errorOf(std::string_view text, std::optional<int> maxPlies = std::nullopt) {
  auto read = readGames(text, 1, maxPlies);
  if (auto* failure = std::get_if<PgnError>(&read)) return failure->message;
  ADD_FAILURE() << "expected an error for: " << text.substr(0, 100);
  return {};
}

// Joins the SAN of every main-line move with single spaces, skipping the root, e.g. "e4 e5 Nf3".
std::string mainlineSans(const MoveTree& tree) {
  std::string out;
  for (const GameNode* node : tree.mainline()) {
    if (node->isRoot()) continue;
    if (!out.empty()) out += ' ';
    out += node->san;
  }
  return out;
}

std::string readText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

const std::string& lichessSample() {
  // The file is read once, on first use, and kept for all later tests; QUORVEL_SHARED_DIR must be
  // defined as a macro when this file is compiled.
  static const std::string text = readText(std::string(QUORVEL_SHARED_DIR) + "/data/pgn/lichess-sample.pgn");
  return text;
}

std::vector<ReadGame> readAll(std::string_view text) {
  // The largest size_t is the limit, so every game is read rather than only counted.
  auto read = readGames(text, std::numeric_limits<std::size_t>::max());
  if (auto* failure = std::get_if<PgnError>(&read)) {
    ADD_FAILURE() << failure->message;
    return {};
  }
  return std::move(std::get<ReadGamesResult>(read).games);
}

// Moves, comments, clocks and NAGs of two trees, node by node in pre-order.
void expectSameGame(const MoveTree& a, const MoveTree& b, const std::string& where) {
  const auto nodesA = a.allNodes();
  const auto nodesB = b.allNodes();
  // A size mismatch stops the comparison, since indexing past the shorter list would follow.
  ASSERT_EQ(nodesA.size(), nodesB.size()) << where;
  for (std::size_t i = 0; i < nodesA.size(); ++i) {
    EXPECT_EQ(nodesA[i]->uci(), nodesB[i]->uci()) << where;
    EXPECT_EQ(nodesA[i]->san, nodesB[i]->san) << where;
    EXPECT_EQ(nodesA[i]->ply(), nodesB[i]->ply()) << where;
    EXPECT_EQ(nodesA[i]->comment, nodesB[i]->comment) << where;
    EXPECT_EQ(nodesA[i]->clk, nodesB[i]->clk) << where;
    EXPECT_EQ(nodesA[i]->nags, nodesB[i]->nags) << where;
  }
}

// ---- Splitting ----

TEST(PgnSplit, TextsWithoutGamesAreRefused) {
  // Empty text, whitespace only, and a byte-order mark followed by a line end all count as no
  // game.
  for (std::string_view text : {"", "\n\n  \n", "\xEF\xBB\xBF\r\n"}) {
    EXPECT_TRUE(splitGames(text).empty());
    EXPECT_EQ(errorOf(text), "Nessuna partita trovata nel testo.");
  }
}

TEST(PgnSplit, HeadersAloneMakeOneGameWithoutMoves) {
  const ReadGame game = readOk("[Event \"Solo intestazioni\"]\n[Result \"1/2-1/2\"]\n");
  EXPECT_EQ(game.headers.get("Event"), "Solo intestazioni");
  EXPECT_TRUE(game.tree.root().children().empty());
  EXPECT_EQ(game.result, "1/2-1/2");
}

TEST(PgnSplit, ByteOrderMarkAndAnyLineEndReadAlike) {
  const std::string plain = "[Event \"E\"]\n[White \"W\"]\n\n1. e4 e5 ; commento\n2. Nf3 *\n";
  std::string crlf, cr;
  // Builds the same text with CRLF line ends and with lone CR ones; the CRLF copy also gets a
  // byte-order mark in front.
  for (char c : plain) {
    crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    cr += c == '\n' ? '\r' : c;
  }
  const auto expected = splitGames(plain);
  ASSERT_EQ(expected.size(), 1u);
  for (const std::string& variant : {"\xEF\xBB\xBF" + crlf, cr}) {
    const auto split = splitGames(variant);
    ASSERT_EQ(split.size(), 1u);
    EXPECT_EQ(split[0].headers, expected[0].headers);
    EXPECT_EQ(split[0].movetext, expected[0].movetext);
  }
  // The line comment after e5 ends at a lone CR, so Nf3 on the next line is still read.
  EXPECT_EQ(mainlineSans(readOk(cr).tree), "e4 e5 Nf3");
}

TEST(PgnSplit, GamesAreSeparatedOnlyByHeaderLines) {
  // Movetext after a blank line stays with the game before it. A new game starts only where a
  // header line follows movetext, and consecutive header lines belong to one game, so B, C, S and
  // D form the second game.
  const auto games = splitGames(
      "[Event \"A\"]\n1. e4 *\n\n1. d4 *\n[Event \"B\"]\n[Event \"C\"]\n[Site \"S\"]\n[Event \"D\"]\n1. c4 "
      "*\n");
  ASSERT_EQ(games.size(), 2u);
  EXPECT_EQ(games[0].movetext, "1. e4 *\n\n1. d4 *");
  // A repeated tag keeps its first place and takes the last value.
  EXPECT_EQ(std::vector<Headers::Entry>(games[1].headers.begin(), games[1].headers.end()),
            (std::vector<Headers::Entry>{{"Event", "D"}, {"Site", "S"}}));
}

TEST(PgnSplit, HeaderLinesAndTheirEscapes) {
  struct Case {
    std::string line;
    std::optional<std::pair<std::string, std::string>> tag;  // none: the line is movetext
  };
  const std::vector<Case> cases = {
      {R"([Event "Il \"Torneo\" \\ 2"])", std::pair{"Event", R"(Il "Torneo" \ 2)"}},
      {R"(  [ Site   "x\ny"  ]  )", std::pair{"Site", R"(x\ny)"}},
      {"[Round\t\"3\"]", std::pair{"Round", "3"}},
      {R"([Black ""])", std::pair{"Black", ""}},
      {R"([White "A"] [Black "B"])", std::nullopt},
      {R"([White"A"])", std::nullopt},
      {R"([Wh-ite "A"])", std::nullopt},
      {R"([White "A])", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto games = splitGames(c.line + "\n");
    ASSERT_EQ(games.size(), 1u) << c.line;
    if (c.tag) {
      EXPECT_EQ(games[0].headers.get(c.tag->first), c.tag->second) << c.line;
    } else {
      EXPECT_TRUE(games[0].headers.empty()) << c.line;
    }
  }
}

// ---- Reading one game ----

TEST(PgnReader, MoveNumbersAndNotationAreReadTolerantly) {
  // Move numbers with or without a space, black's "1..." marker, a stray number, long algebraic
  // with or without '-', 0-0 for castling and the shorthand "ed5" all read. The SAN is stored in
  // standard form, with # added for mate.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"1.e4 e5 2.Nf3", "e4 e5 Nf3"},
      {"1. e4 e5 2. Nf3", "e4 e5 Nf3"},
      {"1. e4 1... e5 12 2. Nf3", "e4 e5 Nf3"},
      {"1.e4 1...e5 2...Nf3", "e4 e5 Nf3"},
      {"e2e4 e7-e5 Ng1f3 Nb8c6 Bb5 a6 Ba4 Nf6 0-0", "e4 e5 Nf3 Nc6 Bb5 a6 Ba4 Nf6 O-O"},
      {"1. e4 d5 2. ed5", "e4 d5 exd5"},
      {"1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7", "e4 e5 Qh5 Nc6 Bc4 Nf6 Qxf7#"},
  };
  for (const auto& [movetext, sans] : cases) EXPECT_EQ(mainlineSans(readOk(movetext).tree), sans) << movetext;
}

TEST(PgnReader, VariationsBranchFromTheMoveTheyReplace) {
  // Each "(" starts a sibling of the move just read, so c5 and e6 become e4's second and third
  // children. Inside, (2. Nc3) is a sibling of Nf3, and d6 continues after Nf3.
  const ReadGame game = readOk("1. e4 e5 (1... c5 2. Nf3 (2. Nc3) d6) (1... e6) 2. Nf3 Nc6");
  const GameNode& e4 = *game.tree.root().children().front();
  ASSERT_EQ(e4.children().size(), 3u);
  EXPECT_EQ(e4.children()[0]->san, "e5");
  EXPECT_EQ(e4.children()[1]->san, "c5");
  EXPECT_EQ(e4.children()[2]->san, "e6");
  const GameNode& c5 = *e4.children()[1];
  ASSERT_EQ(c5.children().size(), 2u);
  EXPECT_EQ(c5.children()[0]->children().front()->san, "d6");
  EXPECT_EQ(mainlineSans(game.tree), "e4 e5 Nf3 Nc6");
}

TEST(PgnReader, SuffixesAndNags) {
  const std::vector<std::pair<std::string, std::optional<std::vector<int>>>> cases = {
      {"1. Nf3!?", std::vector<int>{5}},
      {"1. Nf3??", std::vector<int>{4}},
      {"1. Nf3 $1 $2", std::vector<int>{2}},
      {"1. Nf3 $14 $1 $14 $6", std::vector<int>{14, 6}},
      {"1. Nf3!! $10", std::vector<int>{3, 10}},
      {"1. Nf3 $300 $0", std::nullopt},
      {"1. Nf3!!!", std::nullopt},  // a suffix outside the table is ignored
      {"$5 1. Nf3", std::nullopt},  // nothing to annotate at the root
  };
  for (const auto& [movetext, nags] : cases) {
    const ReadGame game = readOk(movetext);
    EXPECT_EQ(game.tree.root().children().front()->nags, nags) << movetext;
  }
  // A lone "!" separated from its move is not a suffix but an unreadable token.
  EXPECT_EQ(errorOf("1. Nf3 !"), "Mossa non valida o illegale \"!\" dopo 1. Nf3.");
}

TEST(PgnReader, CommentsAndClockTimes) {
  struct Case {
    std::string movetext;
    std::optional<std::string> comment;
    std::optional<long long> clk;
  };
  // A clock h:mm:ss with an optional fraction becomes milliseconds (0:03:12.5 gives 192500) and is
  // removed from the text. Of several clocks the first valid one is kept. Two fields or a
  // three-digit minute are rejected, and so is an overflowing hour count; a sub-millisecond
  // fraction rounds down to 0. Separate comments join with single spaces, and an unclosed comment
  // runs to the end.
  const std::vector<Case> cases = {
      {"1. e4 {[%clk 0:03:12.5] Good}", "Good", 192500},
      {"1. e4 {[%eval 0.3]}", std::nullopt, std::nullopt},
      {"1. e4 { [%eval 0.3] [%clk 1:00:00] [%clk 0:00:01] }", std::nullopt, 3600000},
      {"1. e4 {[%clk  12:3:4 ]}", std::nullopt, (12 * 3600 + 3 * 60 + 4) * 1000LL},
      {"1. e4 {[%clk 0:05]} {[%clk 0:005:00]}", std::nullopt, std::nullopt},
      {"1. e4 {[%clk 0:00:00.0004]}", std::nullopt, 0},
      {"1. e4 {[%clk 99999999999999999999999:00:00]}", std::nullopt, std::nullopt},
      // Removing the first command joins "[" and "%clk ...]" into a second one, which goes too: the text
      // read never holds a command, so writing and reading it again keeps it.
      {"1. e4 {[[%clk 0:01:00]%clk 0:02:19] dopo}", "dopo", 60000},
      {"{Prima della partita} 1. e4", std::nullopt, std::nullopt},
      {"1. e4 {uno} {  due\n  tre }", "uno due tre", std::nullopt},
      {"1. e4 {una (parentesi) ; e un punto e virgola", "una (parentesi) ; e un punto e virgola",
       std::nullopt},
      {"1. e4 ; commento di riga\n%riga di escape\n e5", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    const ReadGame game = readOk(c.movetext);
    const GameNode& e4 = *game.tree.root().children().front();
    EXPECT_EQ(e4.comment, c.comment) << c.movetext;
    EXPECT_EQ(e4.clk, c.clk) << c.movetext;
    // A comment before the first move is not kept on the root.
    EXPECT_FALSE(game.tree.root().comment) << c.movetext;
  }
  // Text after ";" up to the line end, and a line starting with "%", are skipped even when they
  // look like moves.
  EXPECT_EQ(mainlineSans(readOk("1. e4 ; commento e5\n%d4 escape\n e5").tree), "e4 e5");
}

TEST(PgnReader, EvaluationCommands) {
  // Pawn values become rounded centipawns (-1.256 gives -126), with an optional sign or a leading
  // dot, and ",22" sets the depth, which is otherwise 0. "#n" is a mate score. #0, an out-of-range
  // value, a bare sign, an empty depth and other command names give nothing, and an unreadable
  // eval gives way to a later valid one.
  const std::vector<std::pair<std::string, std::optional<Evaluation>>> cases = {
      {"{[%eval 0.3]}", Evaluation{chess::Score::centipawns(30), 0}},
      {"{[%eval -1.256]}", Evaluation{chess::Score::centipawns(-126), 0}},
      {"{[%eval +12]}", Evaluation{chess::Score::centipawns(1200), 0}},
      {"{[%eval .5,22]}", Evaluation{chess::Score::centipawns(50), 22}},
      {"{[%clk 0:01:00] [%eval  #-4 ] dopo}", Evaluation{chess::Score::mateIn(-4), 0}},
      {"{[%eval #+2]}", Evaluation{chess::Score::mateIn(2), 0}},
      {"{[%eval x] [%eval 1.0]}", Evaluation{chess::Score::centipawns(100), 0}},
      {"{[%eval #0]}", std::nullopt},
      {"{[%eval 99999.0]}", std::nullopt},
      {"{[%eval -]}", std::nullopt},
      {"{[%eval 0.3,]}", std::nullopt},
      {"{[%evaluation 0.3]}", std::nullopt},
  };
  for (const auto& [comment, evaluation] : cases) {
    const ReadGame game = readOk("1. e4 " + comment);
    EXPECT_EQ(game.tree.root().children().front()->eval, evaluation) << comment;
  }
}

// The program's mark is its category's NAG with the label and a full stop opening the comment; anything
// else is a person's NAG or text and stays as it was.
TEST(PgnReader, ReviewMarksBecomeCategories) {
  struct Case {
    std::string movetext;
    std::optional<std::string> category;
    std::optional<std::vector<int>> nags;
    std::optional<std::string> comment;
  };
  // A category is taken only when the NAG comes before the first comment and that comment opens
  // with the matching label and a full stop ($2 Errore, $4 Svista, $2 Mancata vittoria; the "?"
  // suffix counts as $2). The NAG and label are then removed, keeping other NAGs and the rest of
  // the text. In the last case only the first label goes.
  const std::vector<Case> cases = {
      {"1. e4 $2 {Mancata vittoria.}", "miss", std::nullopt, std::nullopt},
      {"1. e4 $2 {[%eval 0.3] Errore. Troppo presto}", "mistake", std::nullopt, "Troppo presto"},
      {"1. e4 $14 $4 {Svista.}", "blunder", std::vector<int>{14}, std::nullopt},
      {"1. e4? {Errore.}", "mistake", std::nullopt, std::nullopt},
      {"1. e4 $2", std::nullopt, std::vector<int>{2}, std::nullopt},
      {"1. e4 $2 {Errore}", std::nullopt, std::vector<int>{2}, "Errore"},
      {"1. e4 $4 {Errore.}", std::nullopt, std::vector<int>{4}, "Errore."},
      {"1. e4 {Errore.} $2", std::nullopt, std::vector<int>{2}, "Errore."},
      {"1. e4 $2 {Prima} {Errore.}", std::nullopt, std::vector<int>{2}, "Prima Errore."},
      {"1. e4 $2 {Errore.} {Errore.}", "mistake", std::nullopt, "Errore."},
  };
  for (const auto& c : cases) {
    const ReadGame game = readOk(c.movetext);
    const GameNode& e4 = *game.tree.root().children().front();
    EXPECT_EQ(e4.category, c.category) << c.movetext;
    EXPECT_EQ(e4.nags, c.nags) << c.movetext;
    EXPECT_EQ(e4.comment, c.comment) << c.movetext;
  }
}

TEST(PgnReader, ResultIsTheLastMarkerElseTheHeader) {
  // A result marker does not end the movetext: d4 after 1-0 still extends the main line. The last
  // marker read, even one inside a variation, becomes the result; with no marker the Result header
  // is used, else nothing.
  const ReadGame joined = readOk("1. e4 e5 1-0 1. d4");
  EXPECT_EQ(mainlineSans(joined.tree), "e4 e5 d4");
  EXPECT_EQ(joined.result, "1-0");
  EXPECT_EQ(readOk("1. e4 (1. d4 0-1) *").result, "*");
  EXPECT_EQ(readOk("1. e4 (1. d4 0-1)").result, "0-1");
  EXPECT_EQ(readOk("[Result \"1/2-1/2\"]\n1. e4").result, "1/2-1/2");
  EXPECT_EQ(readOk("1. e4").result, std::nullopt);
}

TEST(PgnReader, FenHeaderAndChess960) {
  // The root takes the FEN header, so the first move carries move number 40, and a standard
  // position adds no Variant header.
  const ReadGame endgame = readOk("[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 0 40\"]\n40. e4 Kd7");
  EXPECT_EQ(endgame.tree.rootFen(), "4k3/8/8/8/8/8/4P3/4K3 w - - 0 40");
  EXPECT_EQ(endgame.tree.root().children().front()->moveNumber, 40);
  EXPECT_FALSE(endgame.headers.contains("Variant"));

  // An empty FEN header means the standard start; SetUp is not consulted.
  EXPECT_EQ(readOk("[SetUp \"1\"]\n[FEN \"\"]\n1. e4").tree.rootFen(), chess::kStartFen);

  EXPECT_TRUE(errorOf("[FEN \"nonsense\"]\n1. e4").starts_with("Header FEN non valido: "));

  // This FEN's castling field names files, and the reader adds a Chess960 Variant header. Here O-O
  // is stored as uci "f1g1" with destination g1.
  const std::string fen960 = "bqnbrkrn/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKRN w GEge - 0 1";
  const ReadGame chess960 = readOk("[FEN \"" + fen960 + "\"]\n1. O-O O-O");
  EXPECT_EQ(chess960.headers.get("Variant"), "Chess960");
  ASSERT_EQ(chess960.tree.mainline().size(), 3u);
  const GameNode& castle = *chess960.tree.root().children().front();
  EXPECT_TRUE(castle.castle());
  EXPECT_EQ(castle.uci(), "f1g1");
  EXPECT_EQ(castle.to(), "g1");

  // The Chess960 value replaces "Standard" while the Variant tag keeps its first place.
  const ReadGame replaced = readOk("[Variant \"Standard\"]\n[Event \"E\"]\n[FEN \"" + fen960 + "\"]\n");
  EXPECT_EQ(std::vector<Headers::Entry>(replaced.headers.begin(), replaced.headers.end()).front(),
            (Headers::Entry{"Variant", "Chess960"}));
}

TEST(PgnReader, ErrorMessages) {
  // Messages quote the bad token exactly as read, with any number or suffix attached ("2.Ke3!").
  // They name the last move before it in "N." or "N..." form, or "all'inizio" when no move came
  // before; separate messages cover a variation with no move, a stray ")" and an unclosed
  // variation.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"(1. d4) 1. e4", "Variante \"(\" senza una mossa precedente."},
      {"{commento} ( 1. e4 )", "Variante \"(\" senza una mossa precedente."},
      {"1. e4 )", "Parentesi \")\" senza variante aperta."},
      {"1. e4 e5 (1... c5 (1... e6) 2. Nf3", "Variante non chiusa: manca una parentesi \")\"."},
      {"1. e4 e5 2. Ke3", "Mossa non valida o illegale \"Ke3\" dopo 1... e5."},
      {"1. e4 e5 2.Ke3!", "Mossa non valida o illegale \"2.Ke3!\" dopo 1... e5."},
      {"1. e4 e5 2. Nf3 Nc6 3. Bb5 Nf6!? 4. Ke3", "Mossa non valida o illegale \"Ke3\" dopo 3... Nf6."},
      {"1. Nf6", "Mossa non valida o illegale \"Nf6\" all'inizio."},
      {"1. e4 --", "Mossa non valida o illegale \"--\" dopo 1. e4."},
      {"1. e4 } e5", "Mossa non valida o illegale \"}\" dopo 1. e4."},
      {"1. e4 $x", "Mossa non valida o illegale \"$x\" dopo 1. e4."},
      {"[White \"A\"] [Black \"B\"]\n1. e4", "Mossa non valida o illegale \"[White\" all'inizio."},
  };
  for (const auto& [movetext, message] : cases) EXPECT_EQ(errorOf(movetext), message) << movetext;
}

std::string repeated(std::string_view piece, int times) {
  std::string text;
  text.reserve(piece.size() * static_cast<std::size_t>(times));
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// Knights out and back: any number of legal plies.
std::string shuffleLine(int plies, int startPly = 0) {
  // The cycle returns both knights home every four plies, so any length stays legal; startPly
  // picks where in the cycle to begin.
  static constexpr std::string_view kCycle[] = {"Nf3", "Nf6", "Ng1", "Ng8"};
  std::string text;
  for (int ply = startPly; ply < startPly + plies; ++ply) {
    text += kCycle[ply % 4];
    text += ' ';
  }
  return text;
}

TEST(PgnReader, PlyLimitCountsVariationsToo) {
  // The limit is inclusive: 1000 plies read and 1001 fail, while without a limit 1001 plies read.
  EXPECT_EQ(readOk(shuffleLine(1000), 1000).tree.mainline().size(), 1001u);
  EXPECT_EQ(errorOf(shuffleLine(1001), 1000), "partita troppo lunga");
  EXPECT_EQ(readOk(shuffleLine(1001)).tree.mainline().size(), 1002u);

  // Main line of 999 plies and a variation replacing its last move that reaches ply 1001.
  const std::string inVariation = shuffleLine(999) + "(Nd4 Nd5 Nf3)";
  EXPECT_EQ(errorOf(inVariation, 1000), "partita troppo lunga");
  EXPECT_NO_FATAL_FAILURE(readOk(inVariation));
}

// ---- Several games ----

TEST(PgnReader, ReadGamesReadsUpToTheLimitAndCountsTheRest) {
  // Three games with a limit of one: only the first is read, yet all three are counted.
  const std::string text = "[Event \"1\"]\n1. e4\n[Event \"2\"]\n1. d4\n[Event \"3\"]\n1. Kd2\n";
  auto read = readGames(text, 1);
  ASSERT_TRUE(std::holds_alternative<ReadGamesResult>(read));
  const auto& result = std::get<ReadGamesResult>(read);
  EXPECT_EQ(result.total, 3u);
  ASSERT_EQ(result.games.size(), 1u);
  EXPECT_EQ(result.games[0].headers.get("Event"), "1");
  // Games past the limit are only counted: an illegal game there is not read.
  auto counted = readGames("1. e4\n[Event \"2\"]\n1. Kd2\n", 1);
  ASSERT_TRUE(std::holds_alternative<ReadGamesResult>(counted));
  EXPECT_EQ(std::get<ReadGamesResult>(counted).total, 2u);
}

// Keeps posted tasks instead of running them, so a test decides when the event loop turns. runAll
// also runs tasks posted by the tasks it runs, until the queue is empty.
class QueueScheduler : public Scheduler {
 public:
  void post(std::function<void()> task) override { tasks.push_back(std::move(task)); }
  void runAll() {
    while (!tasks.empty()) {
      // The task is moved out and popped before it runs, so a task that posts another only appends
      // to the queue.
      auto task = std::move(tasks.front());
      tasks.pop_front();
      task();
    }
  }
  std::deque<std::function<void()>> tasks;
};

// Each game has its own Round header, so splitting gives count games. The game at illegalAt opens
// with Ke2, which is illegal in the start position.
std::string manyGames(int count, int illegalAt = -1) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text +=
        "[Round \"" + std::to_string(i + 1) + "\"]\n\n" + (i == illegalAt ? "1. Ke2" : "1. e4 e5") + " *\n\n";
  }
  return text;
}

TEST(PgnReader, ReadAllGamesWorksInChunksAndHandsControlBack) {
  QueueScheduler scheduler;
  std::vector<std::pair<std::size_t, std::size_t>> progress;
  std::optional<PgnResult<std::vector<ReadGame>>> outcome;
  readAllGames(
      manyGames(120), scheduler,
      [&](std::size_t done, std::size_t total) { progress.emplace_back(done, total); },
      [&](PgnResult<std::vector<ReadGame>> result) { outcome = std::move(result); });

  // The first chunk is read at once; the next waits for the event loop.
  EXPECT_EQ(progress, (std::vector<std::pair<std::size_t, std::size_t>>{{0, 120}, {50, 120}}));
  EXPECT_FALSE(outcome);
  // Only one task waits after the first chunk; the later chunks, reporting 100 and then 120, run
  // from the queue.
  EXPECT_EQ(scheduler.tasks.size(), 1u);
  scheduler.runAll();

  EXPECT_EQ(progress,
            (std::vector<std::pair<std::size_t, std::size_t>>{{0, 120}, {50, 120}, {100, 120}, {120, 120}}));
  ASSERT_TRUE(outcome);
  ASSERT_TRUE(std::holds_alternative<std::vector<ReadGame>>(*outcome));
  const auto& games = std::get<std::vector<ReadGame>>(*outcome);
  ASSERT_EQ(games.size(), 120u);
  EXPECT_EQ(games[119].headers.get("Round"), "120");
}

TEST(PgnReader, ReadAllGamesStopsAtTheFirstFailure) {
  struct Case {
    std::string text;
    std::string message;
  };
  const std::vector<Case> cases = {
      {manyGames(120, 70), "Mossa non valida o illegale \"Ke2\" all'inizio."},
      {"\n \n", "Nessuna partita trovata nel testo."},
  };
  for (const auto& c : cases) {
    QueueScheduler scheduler;
    int calls = 0;
    std::string message;
    readAllGames(c.text, scheduler, nullptr, [&](PgnResult<std::vector<ReadGame>> result) {
      ++calls;
      if (auto* failure = std::get_if<PgnError>(&result)) message = failure->message;
    });
    scheduler.runAll();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(message, c.message);
  }
}

// ---- Hostile input ----

// Quadratic or unbounded reading would show as the test running into its time-out.
TEST(PgnReader, HostileInputEndsInAMessageOrAGame) {
  const ReadGame bigComment = readOk("1. e4 {" + std::string(10'000'000, 'x') + "} e5");
  EXPECT_EQ(bigComment.tree.root().children().front()->comment->size(), 10'000'000u);
  EXPECT_EQ(mainlineSans(bigComment.tree), "e4 e5");

  const ReadGame bigHeader = readOk("[Annotator \"" + std::string(1'000'000, 'a') + "\"]\n1. e4");
  EXPECT_EQ(bigHeader.headers.get("Annotator")->size(), 1'000'000u);

  // A five-million-character token is shortened in the message, to under 200 characters, while the
  // message still starts with the token.
  const std::string bigToken = errorOf("1. e4 " + std::string(5'000'000, 'Q'));
  EXPECT_LT(bigToken.size(), 200u);
  EXPECT_TRUE(bigToken.starts_with("Mossa non valida o illegale \"QQQQ")) << bigToken;

  // The token with two NUL bytes is quoted as it is, so the expected text needs the s suffix to
  // keep the NULs.
  EXPECT_EQ(errorOf("1. e4 \0\0 e5"s), "Mossa non valida o illegale \"\0\0\" dopo 1. e4."s);
  // A million "(" fail at the first one, since no move precedes it.
  EXPECT_EQ(errorOf(std::string(1'000'000, '(')), "Variante \"(\" senza una mossa precedente.");
  EXPECT_EQ(errorOf("1. e4 " + std::string(1'000'000, ')')), "Parentesi \")\" senza variante aperta.");
  const ReadGame unclosed = readOk("1. e4 {" + std::string(1'000'000, '{') + " e5");  // runs to the end
  // The inner "{" are plain text: a million of them plus " e5" gives 1,000,003 characters.
  EXPECT_EQ(unclosed.tree.root().children().front()->comment->size(), 1'000'003u);
  EXPECT_EQ(errorOf(std::string(1'000'000, '}')), "Mossa non valida o illegale \"}\" all'inizio.");

  const ReadGame brackets = readOk("1. e4 {" + repeated("[%", 500'000) + "}");
  // Unclosed "[%" pairs stay in the comment as text: 500,000 pairs make 1,000,000 characters.
  EXPECT_EQ(brackets.tree.root().children().front()->comment->size(), 1'000'000u);

  std::string manyTags;
  // A hundred thousand distinct tags are read, but only 256 headers are kept.
  for (int i = 0; i < 100'000; ++i) manyTags += "[T" + std::to_string(i) + " \"\"]\n";
  const auto split = splitGames(manyTags);
  ASSERT_EQ(split.size(), 1u);
  EXPECT_EQ(split[0].headers.size(), 256u);

  // Ill-formed UTF-8 is read as U+FFFD, so every stored text stays valid.
  const ReadGame latin1 = readOk("[White \"Nicol\xF2\"]\n1. e4 {perch\xE9}");
  EXPECT_EQ(latin1.headers.get("White"), "Nicol\xEF\xBF\xBD");
  EXPECT_EQ(latin1.tree.root().children().front()->comment, "perch\xEF\xBF\xBD");
}

TEST(PgnReader, DeepVariationsAndLongLinesRoundTripWithoutRecursion) {
  // 10,000 variations nested inside each other: at each ply the knight goes to the h-file in the
  // outer line and to its usual square in the variation, which then goes on one level deeper.
  static constexpr std::string_view kUsual[] = {"Nf3", "Nf6", "Ng1", "Ng8"};
  static constexpr std::string_view kAside[] = {"Nh3", "Nh6", "Nh4", "Nh5"};
  std::string nested;
  for (int ply = 0; ply < 10'000; ++ply) {
    nested += std::string(kAside[ply % 4]) + " (" + std::string(kUsual[ply % 4]) + " ";
  }
  nested += std::string(10'000, ')');
  const ReadGame deep = readOk(nested);
  ASSERT_EQ(deep.tree.allNodes().size(), 20'000u);
  const GameNode* innermost = &deep.tree.root();
  while (!innermost->children().empty()) innermost = innermost->children().back();
  EXPECT_EQ(innermost->ply(), 10'000);
  // Writing, reading and writing again must give the same text and the same nodes.
  const std::string written = writePgn(deep.tree, deep.headers);
  const ReadGame again = readOk(written);
  EXPECT_EQ(writePgn(again.tree, again.headers), written);
  expectSameGame(deep.tree, again.tree, "nested");

  // A 20,000-ply main line must also survive writing and reading back.
  const ReadGame longLine = readOk(shuffleLine(20'000));
  EXPECT_EQ(longLine.tree.mainline().size(), 20'001u);
  const ReadGame longAgain = readOk(writePgn(longLine.tree, longLine.headers));
  EXPECT_EQ(longAgain.tree.mainline().size(), 20'001u);
}

// ---- The lichess sample ----

TEST(PgnSample, ReadWriteReadWriteIsStable) {
  // The sample holds 438 games. Each is written, read back and written again, and the two texts,
  // the headers, the result and every node must match; the loop stops at the first failing game.
  const auto first = readAll(lichessSample());
  ASSERT_EQ(first.size(), 438u);
  for (std::size_t i = 0; i < first.size(); ++i) {
    const std::string where = "game " + std::to_string(i + 1);
    const std::string written = writePgn(first[i].tree, first[i].headers, first[i].result);
    const ReadGame second = readOk(written);
    EXPECT_EQ(writePgn(second.tree, second.headers, second.result), written) << where;
    EXPECT_EQ(second.headers, first[i].headers) << where;
    EXPECT_EQ(second.result, first[i].result) << where;
    expectSameGame(first[i].tree, second.tree, where);
    ASSERT_FALSE(testing::Test::HasFailure()) << where;
  }
}

TEST(PgnSample, EveryNodeIsTheMoveRecordOfItsMove) {
  const auto games = readAll(lichessSample());
  std::size_t moves = 0;
  // Every seventh game is checked. For each node, the position before it is rebuilt from the tree,
  // and the move record made from the node's UCI there must match every field the node stores,
  // including the resulting FEN.
  for (std::size_t i = 0; i < games.size(); i += 7) {
    for (const GameNode* node : games[i].tree.allNodes()) {
      chess::Position position = positionAt(games[i].tree, *node->parent(), false).value();
      const chess::MoveRecord expected =
          chess::makeMoveRecord(position, chess::parseUci(node->uci()), true).value();
      EXPECT_EQ(node->san, expected.san);
      EXPECT_EQ(node->uci(), expected.uci);
      EXPECT_EQ(positionAt(games[i].tree, *node, false)->fen(), expected.fen);
      EXPECT_EQ(node->from(), expected.from);
      EXPECT_EQ(node->to(), expected.to);
      EXPECT_EQ(node->promotion(), expected.promotion);
      EXPECT_EQ(node->color, expected.color);
      EXPECT_EQ(node->moveNumber, expected.moveNumber);
      EXPECT_EQ(node->capture(), expected.capture);
      EXPECT_EQ(node->check(), expected.check);
      EXPECT_EQ(node->checkmate(), expected.checkmate);
      EXPECT_EQ(node->castle(), expected.castle);
      ++moves;
    }
    ASSERT_FALSE(testing::Test::HasFailure()) << "game " << i + 1;
  }
  // This count makes sure the checks above ran over a real number of moves.
  EXPECT_GT(moves, 1000u);
}

}  // namespace
}  // namespace quorvel::game
