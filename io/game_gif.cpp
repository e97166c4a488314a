#include "io/game_gif.h"

#include <algorithm>
#include <cmath>

namespace quorvel::io {

int clampGifDelay(std::optional<double> typed) {
  if (!typed || !std::isfinite(*typed) || *typed == 0) return kDefaultGifDelayMs;
  return static_cast<int>(std::clamp(*typed, double{kMinGifDelayMs}, double{kMaxGifDelayMs}));
}

std::vector<GifPosition> mainLinePositions(const game::MoveTree& tree) {
  std::vector<GifPosition> positions;
  for (const game::GameNode* node : tree.mainline()) {
    GifPosition position{node->fen, std::nullopt};
    if (!node->isRoot()) position.move = std::pair{node->from, node->to};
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
      canvas_(std::move(canvas)) {
  frames_.reserve(positions_.size());
}

std::optional<PictureError> GameGifBuilder::drawNext() {
  if (finished()) return std::nullopt;
  const GifPosition& position = positions_[frames_.size()];
  BoardPicture picture{.fen = position.fen,
                       .blackAtBottom = look_.blackAtBottom,
                       .light = look_.light,
                       .dark = look_.dark,
                       .lastMove = position.move};
  if (position.move)
    picture.arrows.push_back({position.move->first, position.move->second, kMovePlayedArrow});
  if (auto error = canvas_.draw(picture, artwork_)) return error;
  const int side = canvas_.side();
  GifFrame frame;
  frame.pixels.resize(static_cast<std::size_t>(side) * side);
  for (int y = 0; y < side; ++y) {
    const std::uint32_t* row = canvas_.pixels() + static_cast<std::size_t>(y) * canvas_.stride();
    std::copy(row, row + side, frame.pixels.begin() + static_cast<std::ptrdiff_t>(y) * side);
  }
  frame.delayMs = frames_.size() + 1 == positions_.size() ? 2 * delayMs_ : delayMs_;
  frames_.push_back(std::move(frame));
  return std::nullopt;
}

PictureResult<std::string> GameGifBuilder::encode() {
  while (!finished()) {
    if (auto error = drawNext()) return *error;
  }
  return encodeGif(frames_, canvas_.side(), canvas_.side());
}

}  // namespace quorvel::io
