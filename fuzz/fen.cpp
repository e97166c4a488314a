// FEN text from outside (typed, pasted, imported): the user-facing check, the rules' screen and loading a
// position in both castling modes. A position that loads must write a FEN that loads back to itself, and
// a text the check accepts must load.

#include <string>

#include "chess/chess960.h"
#include "chess/fen.h"
#include "chess/move_text.h"
#include "chess/position.h"
#include "fuzz_support.h"

using namespace quorvel;

namespace {

void exercise(chess::Position& position, bool chess960) {
  const std::string written = position.fen();
  const auto again = chess::Position::fromFen(written, {.chess960 = chess960});
  const auto* loaded = std::get_if<chess::Position>(&again);
  fuzz::require(loaded != nullptr && loaded->fen() == written, "a written FEN loads back to itself");

  chess::MoveList legal;
  position.legalMoves(legal);
  for (const chess::Move& move : legal) {
    const std::string san = chess::sanOf(position, move, legal);
    position.play(move);
    (void)position.fen();
    position.unplay();
    fuzz::require(!san.empty(), "every legal move has a SAN");
  }
  fuzz::require(position.fen() == written, "playing and taking back leaves the position as it was");
  (void)position.isCheckmate();
  (void)position.isStalemate();
  (void)position.isInsufficientMaterial();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::asText(data, size);
  (void)chess::screenFen(text);
  (void)chess::looksLikeChess960(text);

  for (const bool chess960 : {false, true}) {
    const chess::FenCheckResult checked = chess::checkFen(text, {.chess960 = chess960});
    if (checked.ok) {
      auto read = chess::Position::fromFen(checked.fen, {.chess960 = checked.chess960 || chess960});
      auto* position = std::get_if<chess::Position>(&read);
      fuzz::require(position != nullptr, "a FEN the check accepts loads");
      exercise(*position, checked.chess960 || chess960);
    }
    auto read = chess::Position::fromFen(text, {.chess960 = chess960});
    if (auto* position = std::get_if<chess::Position>(&read)) exercise(*position, chess960);
  }
  return 0;
}
