#pragma once
// One board drawn as a picture: squares in the theme's colours, the last move, the coordinates, the
// pieces and arrows, on a square canvas of a chosen side. Used for the PNG of a position and for every
// frame of the game GIF.
//
// Checks, in order: the side (16 to 4096 pixels), the colours ("#rrggbb"), the FEN's placement field
// (8 ranks of 8 squares, else "FEN non valida: " + the FEN). Squares named in the last move or in an
// arrow that are not a1 … h8 are ignored.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "io/picture_error.h"
#include "io/piece_images.h"

typedef struct _cairo_surface cairo_surface_t;

namespace quorvel::io {

inline constexpr int kMinPictureSide = 16;
inline constexpr int kMaxPictureSide = 4096;

// red × 65536 + green × 256 + blue.
using ColourKey = std::uint32_t;
// "#rrggbb" (either letter case); none for anything else.
std::optional<ColourKey> parseHexColour(std::string_view text);

struct BoardArrow {
  std::string from;
  std::string to;
  ColourKey colour = 0;
};

struct BoardPicture {
  std::string fen;
  bool blackAtBottom = false;
  ColourKey light = 0xf0d9b5;
  ColourKey dark = 0xb58863;
  std::optional<std::pair<std::string, std::string>> lastMove;
  std::vector<BoardArrow> arrows;
};

inline constexpr ColourKey kBestLineArrow = 0x15781b;
inline constexpr ColourKey kOtherLineArrow = 0x003088;
inline constexpr ColourKey kMovePlayedArrow = 0xe68f00;

// A canvas of one size that boards are drawn on again and again.
class BoardCanvas {
 public:
  static PictureResult<BoardCanvas> create(int side);
  BoardCanvas(BoardCanvas&&) noexcept;
  BoardCanvas& operator=(BoardCanvas&&) noexcept;
  ~BoardCanvas();

  int side() const { return side_; }
  // Replaces the canvas's content with the board.
  std::optional<PictureError> draw(const BoardPicture& picture, PieceArtwork& pieces);
  // The pixels, row by row, as 0xAARRGGBB (opaque: the board covers the whole canvas).
  const std::uint32_t* pixels() const;
  int stride() const;  // in pixels
  // The canvas as a PNG file (cairo's writer, default compression); empty when encoding failed.
  std::string png() const;

 private:
  BoardCanvas(cairo_surface_t* surface, int side);
  // The coordinate labels on a transparent layer, drawn once per look: text is the slow part of a frame.
  cairo_surface_t* coordinateLayer(const BoardPicture& picture);

  cairo_surface_t* surface_ = nullptr;
  int side_ = 0;
  cairo_surface_t* labels_ = nullptr;
  ColourKey labelsLight_ = 0, labelsDark_ = 0;
  bool labelsBlackAtBottom_ = false;
};

}  // namespace quorvel::io
