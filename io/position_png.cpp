/*
 * Draws the picture with the pieces onto a canvas of the given side and returns its PNG bytes; the
 * first error is returned instead, and empty output gives kPngFailedText.
 */
#include "io/position_png.h"

namespace quorvel::io {

PictureResult<std::string> positionPng(const BoardPicture& picture, int side, PieceArtwork& pieces) {
  auto canvas = BoardCanvas::create(side);
  if (auto* error = std::get_if<PictureError>(&canvas)) return *error;
  BoardCanvas& board = std::get<BoardCanvas>(canvas);
  if (auto error = board.draw(picture, pieces)) return *error;
  std::string png = board.png();
  if (png.empty()) return PictureError{std::string(kPngFailedText)};
  return png;
}

}  // namespace quorvel::io
