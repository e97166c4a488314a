#pragma once
// The drawings of a piece set for the exported pictures, as the board shows that set: the set's packed
// files, the default set's packed copy, or the generated glyphs.

#include <string_view>

#include "core/ports/resources.h"
#include "io/picture_error.h"
#include "io/piece_images.h"

namespace quorvel::core {

// "Set di pezzi non disponibile per l'esportazione." for an unknown set or a missing file.
io::PictureResult<io::PieceSvgs> pieceSvgsForSet(std::string_view set, Resources& files);

// The set's drawings made ready for painting ("Immagine di un pezzo non caricabile." when one does not
// parse).
io::PictureResult<io::PieceArtwork> pieceArtworkForSet(std::string_view set, Resources& files);

}  // namespace quorvel::core
