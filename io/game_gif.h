#pragma once
// The animated GIF of a game's main line: one frame per position from the start to the end, each with the
// move just played marked as last move and as an arrow, every frame shown for the chosen delay and the last
// one twice as long. Frames are drawn one at a time so the caller can hand control back in between.

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/move_tree.h"
#include "io/board_picture.h"
#include "io/gif_encoder.h"
#include "io/piece_images.h"

namespace quorvel::io {

inline constexpr int kGifSide = 400;
inline constexpr int kPngSide = 640;
inline constexpr int kMinGifDelayMs = 100;
inline constexpr int kMaxGifDelayMs = 10000;
inline constexpr int kGifDelayStepMs = 100;
inline constexpr int kDefaultGifDelayMs = 1000;

// The field's number clamped to 100 … 10000; none (empty or not a number) and 0 give 1000.
int clampGifDelay(std::optional<double> typed);

struct GifPosition {
  std::string fen;
  std::optional<std::pair<std::string, std::string>> move;  // none at the start
};

// The main line of the tree, root first.
std::vector<GifPosition> mainLinePositions(const game::MoveTree& tree, bool chess960 = false);

struct GameGifLook {
  bool blackAtBottom = false;
  ColourKey light = 0xf0d9b5;
  ColourKey dark = 0xb58863;
  int side = kGifSide;
};

class GameGifBuilder {
 public:
  static PictureResult<GameGifBuilder> create(std::vector<GifPosition> positions, GameGifLook look,
                                              int delayMs, PieceArtwork artwork);

  std::size_t total() const { return positions_.size(); }
  std::size_t drawn() const { return store_.size(); }
  bool finished() const { return drawn() == total(); }
  // Draws the next frame; an error ends the GIF.
  std::optional<PictureError> drawNext();
  // Draws what is left, then encodes.
  PictureResult<std::string> encode();

 private:
  GameGifBuilder(std::vector<GifPosition> positions, GameGifLook look, int delayMs, PieceArtwork artwork,
                 BoardCanvas canvas);

  std::vector<GifPosition> positions_;
  GameGifLook look_;
  int delayMs_;
  PieceArtwork artwork_;
  BoardCanvas canvas_;
  GifFrameStore store_;
};

}  // namespace quorvel::io
