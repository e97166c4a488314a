// Move texts from outside (typed SAN, long algebraic, UCI coordinates) read against a position. The first
// line is a FEN (the standard start when it does not load); every further line is one move text, played
// when it names a legal move. The SAN reader and the quick replay reader must agree on every text.

#include <optional>
#include <string>

#include "chess/chess960.h"
#include "chess/fen.h"
#include "chess/move_text.h"
#include "chess/notation.h"
#include "chess/position.h"
#include "chess/san_pattern.h"
#include "fuzz_support.h"

using namespace quorvel;

namespace {

chess::Position startingPosition(std::string_view fenLine) {
  const chess::FenCheckResult checked = chess::checkFen(fenLine);
  if (checked.ok) {
    auto read = chess::Position::fromFen(checked.fen, {.chess960 = checked.chess960});
    if (auto* position = std::get_if<chess::Position>(&read)) return std::move(*position);
  }
  return chess::Position();
}

// The full reading over every legal move, against the quick replay reader below.
std::optional<std::string> sanByMove(const chess::Position& position, std::string_view text, bool strict) {
  chess::MoveList legal;
  position.legalMoves(legal);
  const auto move = chess::findMove(position, text, legal, strict);
  if (!move) return std::nullopt;
  return chess::sanOf(position, *move, legal);
}

std::optional<std::string> sanByReplay(chess::Position position, std::string_view text, bool strict) {
  auto played = chess::playText(position, text, strict);
  if (!played) return std::nullopt;
  return played->san;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto [fenLine, rest] = fuzz::firstLine(fuzz::asText(data, size));
  chess::Position position = startingPosition(fenLine);

  int played = 0;
  for (std::string_view text : fuzz::splitOn(rest, '\n')) {
    if (++played > 60) break;
    (void)chess::san_pattern::holdsTwoSquares(text);
    (void)chess::san_pattern::matchLongForm(text);

    for (const bool strict : {false, true}) {
      const auto bySan = sanByMove(position, text, strict);
      const auto byReplay = sanByReplay(position, text, strict);
      fuzz::require(bySan == byReplay, "move() and playText() read a text alike");
    }

    {
      chess::Position copy = position;
      const std::string before = copy.fen();
      if (!chess::makeMoveRecord(copy, chess::parseUci(text))) {
        fuzz::require(copy.fen() == before, "a refused coordinate move leaves the position unchanged");
      }
    }

    if (const auto record = chess::makeMoveRecord(position, std::string(text))) {
      fuzz::require(!record->san.empty() && !record->uci.empty(), "a played move has its SAN and UCI");
    }
  }
  return 0;
}
