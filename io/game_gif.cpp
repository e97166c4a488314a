/*
 * Turns a move tree's main line into FEN-plus-move positions and draws them into GIF frames one at
 * a time. create rejects an empty list and builds the canvas before any frame exists. drawNext
 * renders the next position on the one shared canvas and hands its pixels to the frame store,
 * whose frame count doubles as the cursor. encode draws whatever is left and asks the store for
 * the bytes.
 */
#include "io/game_gif.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "game/position_walk.h"

namespace quorvel::io {

int clampGifDelay(std::optional<double> typed) {
  // Zero counts as unset, so it gives the default rather than being raised to the minimum; NaN and
  // infinities never reach std::clamp. The cast truncates, for example 50 gives 100, 150.7 gives
  // 150 and 20000 gives 10000.
  if (!typed || !std::isfinite(*typed) || *typed == 0) return kDefaultGifDelayMs;
  return static_cast<int>(std::clamp(*typed, double{kMinGifDelayMs}, double{kMaxGifDelayMs}));
}

std::vector<GifPosition> mainLinePositions(const game::MoveTree& tree, bool chess960) {
  std::vector<GifPosition> positions;
  const std::vector<const game::GameNode*> line = tree.mainline();
  std::vector<std::string> fens = game::fensAlong(tree, line, chess960);
  // The loop stops at the shorter of the two lists, so if fewer FENs come back than nodes, the
  // result simply has fewer positions.
  for (std::size_t i = 0; i < line.size() && i < fens.size(); ++i) {
    GifPosition position{std::move(fens[i]), std::nullopt};
    // Only the root lacks a move, so only the first frame has no last-move mark and no arrow.
    if (!line[i]->isRoot()) position.move = std::pair{line[i]->from(), line[i]->to()};
    positions.push_back(std::move(position));
  }
  return positions;
}

PictureResult<GameGifBuilder> GameGifBuilder::create(std::vector<GifPosition> positions, GameGifLook look,
                                                     int delayMs, PieceArtwork artwork) {
  if (positions.empty()) return PictureError{std::string(kNoFramesText)};
  auto canvas = BoardCanvas::create(look.side);
  if (auto* error = std::get_if<PictureError>(&canvas)) return *error;
  return GameGifBuilder(std::move(positions), look, delayMs, std::move(artwork),
                        std::move(std::get<BoardCanvas>(canvas)));
}

GameGifBuilder::GameGifBuilder(std::vector<GifPosition> positions, GameGifLook look, int delayMs,
                               PieceArtwork artwork, BoardCanvas canvas)
    : positions_(std::move(positions)),
      look_(look),
      delayMs_(delayMs),
      artwork_(std::move(artwork)),
      canvas_(std::move(canvas)),
      store_(canvas_.side(), canvas_.side()) {}

std::optional<PictureError> GameGifBuilder::drawNext() {
  if (finished()) return std::nullopt;
  // drawn() is the store's frame count, so no separate index is kept; a failed draw adds no frame,
  // and the next call tries the same position again.
  const GifPosition& position = positions_[drawn()];
  BoardPicture picture{.fen = position.fen,
                       .blackAtBottom = look_.blackAtBottom,
                       .light = look_.light,
                       .dark = look_.dark,
                       .lastMove = position.move};
  if (position.move)
    picture.arrows.push_back({position.move->first, position.move->second, kMovePlayedArrow});
  if (auto error = canvas_.draw(picture, artwork_)) return error;
  // For example, a 1000 ms delay over three positions gives frames of 1000, 1000 and 2000 ms.
  const bool last = drawn() + 1 == positions_.size();
  store_.add(canvas_.pixels(), canvas_.stride(), last ? 2 * delayMs_ : delayMs_);
  return std::nullopt;
}

PictureResult<std::string> GameGifBuilder::encode() {
  while (!finished()) {
    if (auto error = drawNext()) return *error;
  }
  return store_.encode();
}

}  // namespace quorvel::io
