/*
 * Reads and writes castling rights for classical chess and Chess960 against an 8×8 placement,
 * tells Chess960 positions apart from classical ones, and builds Chess960 start positions from
 * their number. Parsing and formatting look only at each colour's back rank, so rights follow
 * where the king and rooks actually stand rather than what the field letters say. The string_view
 * overloads read the placement and then defer to the placement versions.
 */
#include "chess/chess960.h"

#include <algorithm>

#include "chess/text_fields.h"

namespace quorvel::chess {

namespace {

// White's pieces are the upper-case letters, so the lower-case type letter is shifted down by 32
// (ASCII 'k' to 'K').
char ownPiece(int color, char lowerType) {
  return color == 0 ? static_cast<char>(lowerType - 32) : lowerType;
}

// The back rank of a colour: White's is the placement's last row, Black's its first.
char backRankCell(const Placement& cells, int color, int file) {
  return cells[(color == 0 ? 7 : 0) * 8 + file];
}

// The file of the first king of this colour found on its back rank, scanning from the a-file; none
// when the king stands elsewhere, which leaves every right of that colour unparsed.
std::optional<int> kingFile(const Placement& cells, int color) {
  for (int f = 0; f < 8; ++f) {
    if (backRankCell(cells, color, f) == ownPiece(color, 'k')) return f;
  }
  return std::nullopt;
}

}  // namespace

CastlingRights parseCastlingRights(const Placement& cells, std::string_view field) {
  CastlingRights rights;
  // Each letter is read on its own, and a later letter overwrites an earlier one for the same
  // colour and side; characters that are not ASCII letters, and letters of a colour whose king is
  // off its back rank, are skipped.
  for (char c : field) {
    const bool white = c >= 'A' && c <= 'Z';
    const bool black = c >= 'a' && c <= 'z';
    if (!white && !black) continue;
    const int color = white ? 0 : 1;
    // Setting bit 0x20 lower-cases the letter, so one set of tests serves both colours.
    const char letter = static_cast<char>(c | 0x20);
    const auto king = kingFile(cells, color);
    if (!king) continue;
    const char rook = ownPiece(color, 'r');
    // K and Q mean the outermost rook on that side: the scan starts at the h-file (or a-file) and
    // stops at the first rook before the king, so with rooks on b1 and h1 and the king on d1, K
    // picks h.
    if (letter == 'k') {
      for (int f = 7; f > *king; --f) {
        if (backRankCell(cells, color, f) == rook) {
          rights.file[color][0] = f;
          break;
        }
      }
    } else if (letter == 'q') {
      for (int f = 0; f < *king; ++f) {
        if (backRankCell(cells, color, f) == rook) {
          rights.file[color][1] = f;
          break;
        }
      }
    } else if (letter >= 'a' && letter <= 'h') {
      const int f = letter - 'a';
      if (f != *king && backRankCell(cells, color, f) == rook) rights.file[color][f > *king ? 0 : 1] = f;
    }
  }
  return rights;
}

CastlingRights parseCastlingRights(std::string_view placement, std::string_view field) {
  return parseCastlingRights(readPlacement(placement), field);
}

std::string formatCastlingRights(const Placement& cells, const CastlingRights& rights) {
  // Four characters suffice: at most one letter per colour and side, or a lone '-'.
  char field[4];
  const int length = writeCastlingField(field, rights, true, [&](int color, int file) {
    return backRankCell(cells, color, file) == ownPiece(color, 'r');
  });
  return std::string(field, static_cast<std::size_t>(length));
}

std::string formatCastlingRights(std::string_view placement, const CastlingRights& rights) {
  return formatCastlingRights(readPlacement(placement), rights);
}

bool isClassicalCastling(const Placement& cells, const CastlingRights& rights) {
  for (int color = 0; color < 2; ++color) {
    const auto& own = rights.file[color];
    if (!own[0] && !own[1]) continue;
    // A missing king compares unequal to 4, so rights without a back-rank king are not classical.
    if (kingFile(cells, color) != 4) return false;
    if ((own[0] && *own[0] != 7) || (own[1] && *own[1] != 0)) return false;
  }
  return true;
}

bool isClassicalCastling(std::string_view placement, const CastlingRights& rights) {
  return isClassicalCastling(readPlacement(placement), rights);
}

bool looksLikeChess960(const Setup& setup) {
  for (char c : setup.castling) {
    if ((c >= 'a' && c <= 'h') || (c >= 'A' && c <= 'H')) return true;
  }
  // With only K Q k q letters, the field still counts as Chess960 when the king or the resolved
  // rooks stand off the classical squares, e.g. a king on g1 with a K right on the h1 rook.
  return !isClassicalCastling(setup.cells, parseCastlingRights(setup.cells, setup.castling));
}

bool looksLikeChess960(std::string_view fen) {
  // The FEN is read without the screen; a text with no fields read counts as not Chess960.
  const auto read = readFen(fen, FenReadOptions{.screen = false});
  const Setup& setup = std::get<Setup>(read);
  return setup.fieldCount > 0 && looksLikeChess960(setup);
}

std::string chess960NumberRefusal(long long id) {
  return "SP-ID fuori range: " + std::to_string(id);
}

// The number is split into mixed-radix digits 4, 4, 6 and 10 (4·4·6·10 = 960), choosing in turn
// one bishop on the b, d, f or h file, the other on a, c, e or g, the queen among the six free
// squares, a knight pair among the remaining five, and then rook, king, rook fill the last three
// squares left to right, which keeps the king between the rooks.
std::optional<std::string> chess960StartFen(long long id) {
  if (id < 0 || id > 959) return std::nullopt;
  std::array<char, 8> rank;
  rank.fill(0);
  long long n = id;
  // 518 traces to the classical start: 518%4=2 puts a bishop on f, 129%4=1 one on c, 32%6=2 the
  // queen on the third free square d, and 5 picks pair {1,3}, knights on g and b, leaving a, e and
  // h for rook, king, rook.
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
  // Every square now holds a lower-case letter, so subtracting 32 gives White's mirrored rank.
  std::transform(white.begin(), white.end(), white.begin(), [](char c) { return static_cast<char>(c - 32); });
  // Plain KQkq fits because the king always stands between the rooks, and each letter resolves to
  // the outermost rook on its side when parsed.
  return black + "/pppppppp/8/8/8/8/PPPPPPPP/" + white + " w KQkq - 0 1";
}

bool isChess960Variant(std::string_view variant) {
  if (variant.empty()) return false;
  std::string lower(variant);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; });
  // Matching is ASCII case-insensitive and by substring, so a header such as "Chess960" or
  // "Fischerandom" counts.
  return lower.find("960") != std::string::npos || lower.find("fischer") != std::string::npos;
}

}  // namespace quorvel::chess
