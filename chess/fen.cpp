#include "chess/fen.h"

#include "chess/chess960.h"
#include "chess/chess_error.h"
#include "chess/text_fields.h"

namespace quorvel::chess {

namespace {

bool isPieceLetter(char c) {
  switch (c) {
    case 'p':
    case 'r':
    case 'n':
    case 'b':
    case 'q':
    case 'k':
    case 'P':
    case 'R':
    case 'N':
    case 'B':
    case 'Q':
    case 'K':
      return true;
    default:
      return false;
  }
}

std::optional<std::string> screenPlacement(std::string_view placement) {
  std::vector<std::string_view> rows;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= placement.size(); ++i) {
    if (i == placement.size() || placement[i] == '/') {
      rows.push_back(placement.substr(start, i - start));
      start = i + 1;
    }
  }
  if (rows.size() != 8) return "Invalid FEN: piece data does not contain 8 '/'-delimited rows";
  for (std::string_view row : rows) {
    int squares = 0;
    bool previousWasNumber = false;
    for (char c : row) {
      if (c >= '0' && c <= '9') {
        if (previousWasNumber) return "Invalid FEN: piece data is invalid (consecutive number)";
        squares += c - '0';
        previousWasNumber = true;
      } else {
        if (!isPieceLetter(c)) return "Invalid FEN: piece data is invalid (invalid piece)";
        squares += 1;
        previousWasNumber = false;
      }
    }
    if (squares != 8) return "Invalid FEN: piece data is invalid (too many squares in rank)";
  }
  return std::nullopt;
}

int countOf(std::string_view s, char c) {
  int n = 0;
  for (char x : s) n += x == c;
  return n;
}

bool isCastlingFieldChar(char c) {
  return c == 'K' || c == 'Q' || c == 'k' || c == 'q' || (c >= 'A' && c <= 'H') || (c >= 'a' && c <= 'h');
}

// Classical rights survive only where king and rook stand on their original squares.
std::string classicalCastlingField(std::string_view placement, std::string_view field) {
  const Position probe(std::string(placement) + " w - - 0 1", LoadOptions{.skipValidation = true});
  auto is = [&](const char* square, char type, char color) {
    const auto cell = probe.get(square);
    return cell && cell->type == type && cell->color == color;
  };
  std::string out;
  auto keep = [&](char letter, bool present) {
    if (present && field.find(letter) != std::string_view::npos) out += letter;
  };
  keep('K', is("e1", 'k', 'w') && is("h1", 'r', 'w'));
  keep('Q', is("e1", 'k', 'w') && is("a1", 'r', 'w'));
  keep('k', is("e8", 'k', 'b') && is("h8", 'r', 'b'));
  keep('q', is("e8", 'k', 'b') && is("a8", 'r', 'b'));
  return out.empty() ? "-" : out;
}

FenCheckResult failure(std::string message) {
  FenCheckResult result;
  result.error = std::move(message);
  return result;
}

}  // namespace

std::optional<std::string> screenFen(std::string_view fen) {
  const auto fields = text::splitFields(fen);
  if (fields.size() != 6) return "Invalid FEN: must contain six space-delimited fields";
  const auto moveNumber = text::leadingInteger(fields[5]);
  if (!moveNumber || *moveNumber <= 0) return "Invalid FEN: move number must be a positive integer";
  const auto halfMoves = text::leadingInteger(fields[4]);
  if (!halfMoves || *halfMoves < 0)
    return "Invalid FEN: half move counter number must be a non-negative integer";
  const std::string_view ep = fields[3];
  const bool epValid =
      ep == "-" || (ep.size() == 2 && ep[0] >= 'a' && ep[0] <= 'h' && (ep[1] == '3' || ep[1] == '6'));
  if (!epValid) return "Invalid FEN: en-passant square is invalid";
  for (char c : fields[2]) {
    if (c != 'K' && c != 'Q' && c != 'k' && c != 'q' && c != '-')
      return "Invalid FEN: castling availability is invalid";
  }
  if (fields[1] != "w" && fields[1] != "b") return "Invalid FEN: side-to-move is invalid";
  if (auto error = screenPlacement(fields[0])) return error;
  if ((ep[1] == '3' && fields[1] == "w") || (ep[1] == '6' && fields[1] == "b")) {
    return "Invalid FEN: illegal en-passant square";
  }
  const int whiteKings = countOf(fields[0], 'K');
  const int blackKings = countOf(fields[0], 'k');
  if (whiteKings == 0) return "Invalid FEN: missing white king";
  if (whiteKings > 1) return "Invalid FEN: too many white kings";
  if (blackKings == 0) return "Invalid FEN: missing black king";
  if (blackKings > 1) return "Invalid FEN: too many black kings";
  const std::string_view firstRow = fields[0].substr(0, fields[0].find('/'));
  const std::string_view lastRow = fields[0].substr(fields[0].rfind('/') + 1);
  for (std::string_view row : {firstRow, lastRow}) {
    if (row.find('p') != std::string_view::npos || row.find('P') != std::string_view::npos) {
      return "Invalid FEN: some pawns are on the edge rows";
    }
  }
  return std::nullopt;
}

FenCheckResult checkFen(std::string_view input, FenCheckOptions options) {
  auto fields = text::splitFields(input);
  if (fields.empty()) return failure("FEN vuota.");
  static constexpr std::string_view kDefaultCounters[] = {"0", "1"};
  if (fields.size() == 4)
    fields.insert(fields.end(), std::begin(kDefaultCounters), std::end(kDefaultCounters));
  if (fields.size() == 6) {
    const std::string_view castling = fields[2];
    bool valid = castling == "-" || (!castling.empty() && castling.size() <= 4);
    if (castling != "-") {
      for (char c : castling) valid = valid && isCastlingFieldChar(c);
    }
    if (!valid) return failure("FEN non valida: campo arrocco non valido.");
  }
  auto screened = fields;
  if (screened.size() == 6) screened[2] = "-";
  if (auto error = screenFen(text::joinFields(screened))) return failure("FEN non valida: " + *error);

  const std::string text = text::joinFields(fields);
  const bool chess960 = options.chess960 || looksLikeChess960(text);
  const std::string castling =
      chess960 ? formatCastlingRights(fields[0], parseCastlingRights(fields[0], fields[2]))
               : classicalCastlingField(fields[0], fields[2]);
  auto normalised = fields;
  normalised[2] = castling;
  const std::string normalisedFen = text::joinFields(normalised);

  try {
    Chess960Position position(normalisedFen, Chess960Options{.chess960 = chess960});
    auto switched = fields;
    switched[1] = fields[1] == "w" ? "b" : "w";
    switched[2] = "-";
    switched[3] = "-";
    const Position opponentView(text::joinFields(switched), LoadOptions{.skipValidation = true});
    if (opponentView.inCheck()) {
      return failure("Posizione illegale: il re del lato che non muove è sotto scacco.");
    }
    FenCheckResult result;
    result.ok = true;
    result.fen = position.fen();
    result.chess960 = chess960;
    return result;
  } catch (const ChessError& error) {
    return failure(std::string("FEN non valida: ") + error.what());
  }
}

}  // namespace quorvel::chess
