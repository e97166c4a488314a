#include "chess/chess960.h"

#include <algorithm>

#include "chess/text_fields.h"

namespace quorvel::chess {

namespace {

// The back ranks of a FEN placement: [0] White's (rank 1), [1] Black's (rank 8); '.' for empty.
using BackRanks = std::array<std::array<char, 8>, 2>;

BackRanks readBackRanks(std::string_view placement) {
  BackRanks ranks;
  for (auto& r : ranks) r.fill('.');
  int row = 0;
  int file = 0;
  for (char c : placement) {
    if (c == '/') {
      ++row;
      file = 0;
    } else if (c >= '0' && c <= '9') {
      file += c - '0';
    } else {
      if (file < 8 && (row == 0 || row == 7)) ranks[row == 7 ? 0 : 1][file] = c;
      ++file;
    }
  }
  return ranks;
}

char ownPiece(int color, char lowerType) {
  return color == 0 ? static_cast<char>(lowerType - 32) : lowerType;
}

std::optional<int> kingFile(const BackRanks& ranks, int color) {
  for (int f = 0; f < 8; ++f) {
    if (ranks[color][f] == ownPiece(color, 'k')) return f;
  }
  return std::nullopt;
}

}  // namespace

bool CastlingRights::empty() const {
  return !file[0][0] && !file[0][1] && !file[1][0] && !file[1][1];
}

CastlingRights parseCastlingRights(std::string_view placement, std::string_view field) {
  const BackRanks ranks = readBackRanks(placement);
  CastlingRights rights;
  for (char c : field) {
    const bool white = c >= 'A' && c <= 'Z';
    const bool black = c >= 'a' && c <= 'z';
    if (!white && !black) continue;
    const int color = white ? 0 : 1;
    const char letter = static_cast<char>(c | 0x20);
    const auto king = kingFile(ranks, color);
    if (!king) continue;
    const char rook = ownPiece(color, 'r');
    if (letter == 'k') {
      for (int f = 7; f > *king; --f) {
        if (ranks[color][f] == rook) {
          rights.file[color][0] = f;
          break;
        }
      }
    } else if (letter == 'q') {
      for (int f = 0; f < *king; ++f) {
        if (ranks[color][f] == rook) {
          rights.file[color][1] = f;
          break;
        }
      }
    } else if (letter >= 'a' && letter <= 'h') {
      const int f = letter - 'a';
      if (f != *king && ranks[color][f] == rook) rights.file[color][f > *king ? 0 : 1] = f;
    }
  }
  return rights;
}

std::string formatCastlingRights(std::string_view placement, const CastlingRights& rights) {
  const BackRanks ranks = readBackRanks(placement);
  std::string out;
  for (int color = 0; color < 2; ++color) {
    const char rook = ownPiece(color, 'r');
    for (int side = 0; side < 2; ++side) {
      const auto file = rights.file[color][side];
      if (!file) continue;
      bool outerRook = false;
      for (int f = side == 0 ? *file + 1 : 0; f < (side == 0 ? 8 : *file); ++f) {
        if (ranks[color][f] == rook) outerRook = true;
      }
      const char letter = outerRook ? static_cast<char>('A' + *file) : (side == 0 ? 'K' : 'Q');
      out += color == 0 ? letter : static_cast<char>(letter | 0x20);
    }
  }
  return out.empty() ? "-" : out;
}

bool isClassicalCastling(std::string_view placement, const CastlingRights& rights) {
  const BackRanks ranks = readBackRanks(placement);
  for (int color = 0; color < 2; ++color) {
    const auto& own = rights.file[color];
    if (!own[0] && !own[1]) continue;
    if (kingFile(ranks, color) != 4) return false;
    if ((own[0] && *own[0] != 7) || (own[1] && *own[1] != 0)) return false;
  }
  return true;
}

bool looksLikeChess960(std::string_view fen) {
  const auto fields = text::splitFields(fen);
  if (fields.empty()) return false;
  const std::string_view castling = fields.size() > 2 ? fields[2] : std::string_view("-");
  for (char c : castling) {
    if ((c >= 'a' && c <= 'h') || (c >= 'A' && c <= 'H')) return true;
  }
  return !isClassicalCastling(fields[0], parseCastlingRights(fields[0], castling));
}

std::string chess960StartFen(long long id) {
  if (id < 0 || id > 959) throw ChessError("SP-ID fuori range: " + std::to_string(id));
  std::array<char, 8> rank;
  rank.fill(0);
  long long n = id;
  rank[(n % 4) * 2 + 1] = 'b';
  n /= 4;
  rank[(n % 4) * 2] = 'b';
  n /= 4;
  auto placeOnFree = [&](int index, char piece) {
    for (int f = 0; f < 8; ++f) {
      if (rank[f] == 0 && index-- == 0) {
        rank[f] = piece;
        return;
      }
    }
  };
  placeOnFree(static_cast<int>(n % 6), 'q');
  n /= 6;
  static constexpr int kKnightPairs[10][2] = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 2},
                                              {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}};
  // Place the second knight first so that the first index still counts the same free squares.
  placeOnFree(kKnightPairs[n][1], 'n');
  placeOnFree(kKnightPairs[n][0], 'n');
  placeOnFree(0, 'r');
  placeOnFree(0, 'k');
  placeOnFree(0, 'r');
  std::string black(rank.begin(), rank.end());
  std::string white = black;
  std::transform(white.begin(), white.end(), white.begin(), [](char c) { return static_cast<char>(c - 32); });
  return black + "/pppppppp/8/8/8/8/PPPPPPPP/" + white + " w KQkq - 0 1";
}

bool isChess960Variant(std::string_view variant) {
  if (variant.empty()) return false;
  std::string lower(variant);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; });
  return lower.find("960") != std::string::npos || lower.find("fischer") != std::string::npos;
}

Chess960Position::Chess960Position(std::string_view fen, Chess960Options options)
    : Position(EmptyBoard{}), chess960_(options.chess960) {
  load(fen, LoadOptions{.skipValidation = options.skipValidation});
}

void Chess960Position::load(std::string_view fen, LoadOptions options) {
  auto fields = text::splitFields(fen);
  if (fields.size() < 3) {
    Position::load(fen, options);
    return;
  }
  const CastlingRights rights = parseCastlingRights(fields[0], fields[2]);
  if (!chess960_ && isClassicalCastling(fields[0], rights)) {
    const std::string field = formatCastlingRights(fields[0], rights);
    fields[2] = field;
    Position::load(text::joinFields(fields), options);
    return;
  }
  fields[2] = "-";
  Position::load(text::joinFields(fields), options);
  Rights squares;
  for (int color = 0; color < 2; ++color) {
    const int rankBase = color == 0 ? 112 : 0;
    for (int side = 0; side < 2; ++side) {
      if (rights.file[color][side])
        squares.rook[color][side] = static_cast<std::int8_t>(rankBase + *rights.file[color][side]);
    }
  }
  setCastling(squares, true);
}

std::optional<CastlingRights> Chess960Position::rights960() const {
  if (!castling960()) return std::nullopt;
  CastlingRights out;
  for (int color = 0; color < 2; ++color) {
    for (int side = 0; side < 2; ++side) {
      if (rights().rook[color][side] >= 0) out.file[color][side] = fileOf(rights().rook[color][side]);
    }
  }
  return out;
}

std::vector<Move> Chess960Position::castles() {
  std::vector<Move> out;
  if (!castling960()) return out;
  for (Move& m : moves(MovesQuery{.square = std::nullopt, .piece = 'k'})) {
    if (m.isKingsideCastle() || m.isQueensideCastle()) out.push_back(std::move(m));
  }
  return out;
}

}  // namespace quorvel::chess
