#pragma once
// The twelve piece drawings of a set as SVG text, and the same drawings made ready for painting: each
// rasterised once per square size, so a board of 32 pieces costs 32 image copies, not 32 SVG renders.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "io/picture_error.h"

typedef struct _cairo_surface cairo_surface_t;

namespace quorvel::io {

// "wK" "wQ" "wR" "wB" "wN" "wP" "bK" … "bP": the order of `PieceSvgs::svg`.
inline constexpr std::array<std::string_view, 12> kPieceKeys = {"wK", "wQ", "wR", "wB", "wN", "wP",
                                                                "bK", "bQ", "bR", "bB", "bN", "bP"};
// The index into kPieceKeys of a FEN piece letter (upper case white), or none for another character.
std::optional<std::size_t> pieceIndexOfFenLetter(char letter);

struct PieceSvgs {
  std::array<std::string, 12> svg;
};

// The bytes of a file by its path, or none when there is no such file.
using FileReader = std::function<std::optional<std::string_view>(std::string_view path)>;

// The set's files "{folder}/{key}.svg"; a missing file gives kPieceSetUnavailableText.
PictureResult<PieceSvgs> pieceSvgsFromFiles(std::string_view folder, const FileReader& read);
// The chess symbols drawn as text, as the page's glyph set draws them.
PieceSvgs glyphPieceSvgs();

class PieceArtwork {
 public:
  // Parses every drawing; one that does not parse gives kPieceImageUnreadableText.
  static PictureResult<PieceArtwork> load(const PieceSvgs& svgs);

  PieceArtwork(PieceArtwork&&) noexcept;
  PieceArtwork& operator=(PieceArtwork&&) noexcept;
  ~PieceArtwork();

  // The piece drawn on a transparent square of `side` pixels, made on first use and kept.
  cairo_surface_t* raster(std::size_t piece, int side);

 private:
  struct Handles;
  explicit PieceArtwork(std::unique_ptr<Handles> handles);
  std::unique_ptr<Handles> handles_;
};

}  // namespace quorvel::io
