/*
 * Loads a piece set's drawings for exported pictures, by the key that findPieceSet resolves:
 * generated glyphs for "glyph", otherwise SVG files read from the packed resources under
 * pieces/{key}/.
 */
#include "core/export/picture_pieces.h"

#include <string>

#include "core/settings/piece_sets.h"

namespace quorvel::core {

io::PictureResult<io::PieceSvgs> pieceSvgsForSet(std::string_view set, Resources& files) {
  const auto pieceSet = findPieceSet(set);
  if (!pieceSet) return io::PictureError{std::string(io::kPieceSetUnavailableText)};
  if (pieceSet->key == "glyph") return io::glyphPieceSvgs();
  // Every other set, the default one included, is packed under pieces/{key}/.
  return io::pieceSvgsFromFiles("pieces/" + std::string(pieceSet->key),
                                [&files](std::string_view path) -> std::optional<std::string_view> {
                                  auto found = files.find(path);
                                  if (!found) return std::nullopt;
                                  return found->bytes;
                                });
}

io::PictureResult<io::PieceArtwork> pieceArtworkForSet(std::string_view set, Resources& files) {
  auto svgs = pieceSvgsForSet(set, files);
  // A lookup error is passed on unchanged, so the artwork step runs only on a complete set.
  if (auto* error = std::get_if<io::PictureError>(&svgs)) return *error;
  return io::PieceArtwork::load(std::get<io::PieceSvgs>(svgs));
}

}  // namespace quorvel::core
