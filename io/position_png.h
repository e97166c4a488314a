#pragma once
// The PNG file of one board picture.

#include <string>

#include "io/board_picture.h"
#include "io/piece_images.h"

namespace quorvel::io {

// Checks, in order: the side, the FEN's placement, the encoder's output ("Creazione del PNG non riuscita.").
PictureResult<std::string> positionPng(const BoardPicture& picture, int side, PieceArtwork& pieces);

}  // namespace quorvel::io
