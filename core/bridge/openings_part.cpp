/*
 * Builds the openings part from the controller's opening book and current game. It gives the
 * current opening and one entry per continuation that bookMoves returns, in that order.
 */
#include "core/bridge/openings_part.h"

#include <string>

namespace quorvel::core {
namespace {

StoredJson openingJson(const std::optional<openings::OpeningName>& opening) {
  // When there is no opening name, the field is JSON null rather than an empty object.
  if (!opening) return nullptr;
  return StoredJson{
      {"eco", opening->eco}, {"name", opening->name}, {"text", openings::displayText(*opening)}};
}

}  // namespace

StoredJson openingsPart(const AppController& controller) {
  const OpeningsBook& book = controller.openings();
  StoredJson moves = StoredJson::array();
  for (const openings::Continuation& next : book.bookMoves(controller.game())) {
    StoredJson move{{"san", next.move.san}, {"from", next.move.from}, {"to", next.move.to}};
    // promotion is written only for promoting moves, as a one-letter text.
    if (next.move.promotion) move["promotion"] = std::string(1, *next.move.promotion);
    move["opening"] = openingJson(next.opening);
    moves.push_back(std::move(move));
  }
  return StoredJson{{"loaded", book.loaded()},
                    {"current", openingJson(book.currentOpening(controller.game()))},
                    {"book", std::move(moves)}};
}

}  // namespace quorvel::core
