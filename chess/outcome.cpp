/*
 * Decides whether the rules end the game at a position and writes the matching result text. It
 * also judges whether one side still has the pieces to mate.
 */
#include "chess/outcome.h"

namespace quorvel::chess {

std::optional<Outcome> outcome(const Position& position) {
  // Having no legal move is decided first: checkmate when in check, with the side not to move as
  // winner, otherwise stalemate. The draws below are tested only while moves remain.
  if (!position.hasLegalMove()) {
    if (position.inCheck()) return Outcome{EndReason::Checkmate, opposite(position.sideToMove())};
    return Outcome{EndReason::Stalemate, std::nullopt};
  }
  if (position.isInsufficientMaterial()) return Outcome{EndReason::InsufficientMaterial, std::nullopt};
  if (position.isThreefoldRepetition()) return Outcome{EndReason::ThreefoldRepetition, std::nullopt};
  if (position.isDrawByFiftyMoves()) return Outcome{EndReason::FiftyMoves, std::nullopt};
  return std::nullopt;
}

std::string_view resultText(const Outcome& outcome) {
  if (!outcome.winner) return "1/2-1/2";
  return *outcome.winner == Color::White ? "1-0" : "0-1";
}

bool hasMatingMaterial(const Position& position, Color side) {
  int knights = 0;
  int bishopsOnLight = 0;
  int bishopsOnDark = 0;
  for (int square = 0; square < 128; ++square) {
    const std::optional<Piece> piece = onBoard(square) ? position.pieceAt(square) : std::nullopt;
    if (!piece || piece->color != side) continue;
    switch (piece->type) {
      case kPawn:
      case kRook:
      case kQueen:
        return true;
      case kKnight:
        ++knights;
        break;
      case kBishop:
        ((fileOf(square) + rankIndexOf(square)) % 2 == 0 ? bishopsOnLight : bishopsOnDark)++;
        break;
      default:
        break;
    }
  }
  // King, bishop and knight gives a count of 2 with a knight, so it can mate; two bishops on light
  // squares also count 2 but fail the second test.
  if (knights + bishopsOnLight + bishopsOnDark < 2) return false;
  return knights > 0 || (bishopsOnLight > 0 && bishopsOnDark > 0);
}

}  // namespace quorvel::chess
