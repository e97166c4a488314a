#include "io/board_picture.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/export/picture_pieces.h"
#include "host/resources/packed_resources.h"
#include "io/game_gif.h"
#include "io/picture_readers.h"
#include "io/position_png.h"

namespace quorvel::io {
namespace {

using testing::decodePng;
using testing::Image;
using testing::Rgb;

constexpr std::string_view kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

Rgb rgb(ColourKey key) {
  return {static_cast<int>(key >> 16), static_cast<int>((key >> 8) & 0xff), static_cast<int>(key & 0xff)};
}

PieceArtwork artwork(std::string_view set = "varnet") {
  host::PackedResources files;
  auto loaded = core::pieceArtworkForSet(set, files);
  if (auto* error = std::get_if<PictureError>(&loaded)) ADD_FAILURE() << error->message;
  return std::move(std::get<PieceArtwork>(loaded));
}

Image draw(const BoardPicture& picture, int side = kPngSide, std::string_view set = "varnet") {
  PieceArtwork pieces = artwork(set);
  auto png = positionPng(picture, side, pieces);
  if (auto* error = std::get_if<PictureError>(&png)) ADD_FAILURE() << error->message;
  auto image = decodePng(std::get<std::string>(png));
  EXPECT_TRUE(image.has_value());
  return image.value_or(Image{});
}

// The pixel at the centre of a board square, for a board of `side` pixels.
Rgb centreOf(const Image& image, std::string_view square, bool blackAtBottom) {
  const double q = image.width / 8.0;
  int column = square[0] - 'a';
  int row = '8' - square[1];
  if (blackAtBottom) {
    column = 7 - column;
    row = 7 - row;
  }
  return image.at(static_cast<int>((column + 0.5) * q), static_cast<int>((row + 0.5) * q));
}

bool isNear(Rgb a, Rgb b, int tolerance = 2) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

TEST(BoardPicture, StartPositionShowsTheThemeAndThePieces) {
  const BoardPicture picture{.fen = std::string(kStart), .light = 0xeeeed2, .dark = 0x769656};
  const Image image = draw(picture);
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 640);
  EXPECT_EQ(centreOf(image, "e4", false), rgb(0xeeeed2));  // light, empty
  EXPECT_EQ(centreOf(image, "d4", false), rgb(0x769656));  // dark, empty
  // The default set's pawns: white body, black body.
  const Rgb whitePawn = centreOf(image, "e2", false);
  const Rgb blackPawn = centreOf(image, "e7", false);
  EXPECT_GT(whitePawn.r + whitePawn.g + whitePawn.b, 3 * 230);
  EXPECT_LT(blackPawn.r + blackPawn.g + blackPawn.b, 3 * 40);
}

TEST(BoardPicture, LastMoveAndArrowsAreDrawnOverTheSquares) {
  const std::string afterE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";
  const BoardPicture picture{.fen = afterE4,
                             .lastMove = std::pair{std::string("e2"), std::string("e4")},
                             .arrows = {{"g1", "f3", kBestLineArrow}}};
  const Image image = draw(picture);
  // e2 is light and now empty: the last-move tint over #f0d9b5.
  const auto tint = [](int under, int over) {
    return static_cast<int>(std::lround(under * 0.59 + over * 0.41));
  };
  EXPECT_TRUE(isNear(centreOf(image, "e2", false), Rgb{tint(0xf0, 155), tint(0xd9, 199), tint(0xb5, 0)}));
  // The arrow's shaft halfway from the centre of g1 to the centre of f3.
  const Rgb shaft = image.at(480, 520);
  EXPECT_LT(shaft.r, 100);
  EXPECT_GT(shaft.g, shaft.r);
}

TEST(BoardPicture, BlackViewTurnsTheBoardAndTheCoordinates) {
  const BoardPicture white{.fen = std::string(kStart)};
  BoardPicture black = white;
  black.blackAtBottom = true;
  const Image up = draw(white);
  const Image down = draw(black);
  // Each square keeps its piece and its colour, wherever the view puts it.
  for (std::string_view square : {"e1", "a1", "h8", "d8", "c2"}) {
    EXPECT_EQ(centreOf(up, square, false), centreOf(down, square, true)) << square;
  }
  // Top left: a black rook on a8 in the white view, a white rook on h1 in the black view.
  const Rgb blackRook = up.at(40, 48);
  const Rgb whiteRook = down.at(40, 48);
  EXPECT_LT(blackRook.r + blackRook.g + blackRook.b, 3 * 60);
  EXPECT_GT(whiteRook.r + whiteRook.g + whiteRook.b, 3 * 200);
}

TEST(BoardPicture, EveryValidFenDrawsInBothOrientations) {
  const char* fens[] = {
      "bqnbrkrn/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKRN w GEge - 0 1",  // Chess960, X-FEN castling
      "8/8/8/4k3/8/8/8/4K3 w - - 0 1",
      "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 3 20",
  };
  for (const char* fen : fens) {
    for (bool flip : {false, true}) {
      const Image image = draw(BoardPicture{.fen = fen, .blackAtBottom = flip}, 400, "merida");
      EXPECT_EQ(image.width, 400) << fen;
    }
  }
  // The Chess960 queen on b1 (a light square) hides the square's colour; c3 stays light and empty.
  const Image image = draw(BoardPicture{.fen = fens[0]}, 400);
  EXPECT_NE(centreOf(image, "b1", false), rgb(0xf0d9b5));
  EXPECT_EQ(centreOf(image, "c4", false), rgb(0xf0d9b5));
}

TEST(BoardPicture, RefusesWhatItCannotDraw) {
  PieceArtwork pieces = artwork();
  const std::string bad = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1";
  auto png = positionPng(BoardPicture{.fen = bad}, 640, pieces);
  ASSERT_TRUE(std::holds_alternative<PictureError>(png));
  EXPECT_EQ(std::get<PictureError>(png).message, "FEN non valida: " + bad);
  for (const char* placement :
       {"9/8/8/8/8/8/8/8", "8/8/8/8/8/8/8/7", "8/8/8/8/8/8/8/8/8", "8/8/8/8/8/8/8/7x"}) {
    EXPECT_TRUE(std::holds_alternative<PictureError>(positionPng(BoardPicture{.fen = placement}, 64, pieces)))
        << placement;
  }

  host::PackedResources files;
  auto unknown = core::pieceArtworkForSet("staunty", files);
  ASSERT_TRUE(std::holds_alternative<PictureError>(unknown));
  EXPECT_EQ(std::get<PictureError>(unknown).message, "Set di pezzi non disponibile per l'esportazione.");

  PieceSvgs broken = glyphPieceSvgs();
  broken.svg[3] = "<svg";
  auto unreadable = PieceArtwork::load(broken);
  ASSERT_TRUE(std::holds_alternative<PictureError>(unreadable));
  EXPECT_EQ(std::get<PictureError>(unreadable).message, "Immagine di un pezzo non caricabile.");
}

TEST(BoardPicture, GlyphSetDrawsPieces) {
  const Image image = draw(BoardPicture{.fen = std::string(kStart)}, 400, "glyph");
  // Some part of the black king's square is neither square colour.
  bool inked = false;
  for (int y = 0; y < 50 && !inked; ++y) {
    for (int x = 200; x < 250 && !inked; ++x) {
      const Rgb p = image.at(x, y);
      inked = p != rgb(0xf0d9b5) && p != rgb(0xb58863);
    }
  }
  EXPECT_TRUE(inked);
}

TEST(BoardPicture, HexColours) {
  EXPECT_EQ(parseHexColour("#F0d9b5"), 0xf0d9b5u);
  EXPECT_EQ(parseHexColour("f0d9b5"), std::nullopt);
  EXPECT_EQ(parseHexColour("#f0d9b"), std::nullopt);
  EXPECT_EQ(parseHexColour("#f0d9bg"), std::nullopt);
}

}  // namespace
}  // namespace quorvel::io
