/*
 * Checks FEN text at two levels: screenFen passes on the rules reader's own message, while
 * checkFen fills in missing counters, vets the castling field, rewrites it for the chosen rules,
 * refuses a position whose side not to move is in check, and returns the FEN as the rules position
 * writes it. Both go through readFen.
 */
#include "chess/fen.h"

#include "chess/chess960.h"
#include "chess/position.h"
#include "chess/setup.h"
#include "chess/text_fields.h"

namespace quorvel::chess {

namespace {

bool isCastlingFieldChar(char c) {
  return c == 'K' || c == 'Q' || c == 'k' || c == 'q' || (c >= 'A' && c <= 'H') || (c >= 'a' && c <= 'h');
}

// Classical rights survive only where king and rook stand on their original squares.
std::string classicalCastlingField(const Setup& setup) {
  // Rank index 7 is rank 1 (White's back rank), 0 is rank 8.
  auto kingAndRook = [&](int rankIndex, char king, char rook, int rookFile) {
    return setup.at(4, rankIndex) == king && setup.at(rookFile, rankIndex) == rook;
  };
  std::string out;
  // A letter is kept only when the input field had it and its king and rook still stand there;
  // KQkq with White's h1 rook gone becomes Qkq.
  auto keep = [&](char letter, bool present) {
    if (present && setup.castling.find(letter) != std::string::npos) out += letter;
  };
  keep('K', kingAndRook(7, 'K', 'R', 7));
  keep('Q', kingAndRook(7, 'K', 'R', 0));
  keep('k', kingAndRook(0, 'k', 'r', 7));
  keep('q', kingAndRook(0, 'k', 'r', 0));
  return out.empty() ? "-" : out;
}

FenCheckResult failure(std::string message) {
  FenCheckResult result;
  result.error = std::move(message);
  return result;
}

}  // namespace

std::optional<std::string> screenFen(std::string_view fen) {
  auto read = readFen(fen);
  if (auto* error = std::get_if<FenError>(&read)) return std::move(error->message);
  return std::nullopt;
}

FenCheckResult checkFen(std::string_view input, FenCheckOptions options) {
  auto fields = text::splitFields(input);
  if (fields.empty()) return failure("FEN vuota.");
  static constexpr std::string_view kDefaultCounters[] = {"0", "1"};
  // A four-field FEN gets counters 0 and 1, so it also reaches the castling test below.
  if (fields.size() == 4)
    fields.insert(fields.end(), std::begin(kDefaultCounters), std::end(kDefaultCounters));
  // Only six-field input has its castling field vetted here: '-' or one to four letters from K, Q,
  // k, q and the files a to h in either case; other field counts are left for readFen to judge.
  if (fields.size() == 6) {
    const std::string_view castling = fields[2];
    bool valid = castling == "-" || (!castling.empty() && castling.size() <= 4);
    if (castling != "-") {
      for (char c : castling) valid = valid && isCastlingFieldChar(c);
    }
    if (!valid) return failure("FEN non valida: campo arrocco non valido.");
  }
  auto read = readFen(text::joinFields(fields), FenReadOptions{.castling = CastlingLetters::Any});
  if (auto* error = std::get_if<FenError>(&read)) return failure("FEN non valida: " + error->message);
  Setup setup = std::move(std::get<Setup>(read));

  // Chess960 when asked or when the rights demand it; classical mode drops rights whose king or
  // rook has left its square, while Chess960 mode rewrites the field in X-FEN from the resolved
  // rooks.
  const bool chess960 = options.chess960 || looksLikeChess960(setup);
  setup.castling = chess960
                       ? formatCastlingRights(setup.cells, parseCastlingRights(setup.cells, setup.castling))
                       : classicalCastlingField(setup);
  const Position position = Position::fromSetup(setup, chess960);

  // The same check test as for edited positions: the opponent's view, with castling and en passant
  // cleared, must not be in check.
  Setup opponentView = setup;
  opponentView.turn = opposite(setup.turn);
  opponentView.castling = "-";
  opponentView.epSquare.reset();
  if (Position::fromSetup(opponentView).inCheck()) {
    return failure("Posizione illegale: il re del lato che non muove è sotto scacco.");
  }
  FenCheckResult result;
  result.ok = true;
  result.fen = position.fen();
  result.chess960 = chess960;
  return result;
}

}  // namespace quorvel::chess
