/*
 * Builds animated GIFs of a game's main line and reads them back with giflib, checking frame
 * count, size, palette, looping, per-frame delays and the colours of chosen squares. The helpers
 * chain together: treeOf parses the PGN, mainLinePositions turns the tree into positions,
 * GameGifBuilder::create pairs them with the piece artwork, encode writes the bytes, and decodeGif
 * composes the frames a viewer would show. Separate tests cover the delay clamping and rounding,
 * the encoder's refusal of empty or wrongly sized input, and the median-cut palette with its
 * nearest-colour mapper.
 */
#include "io/game_gif.h"

#include <gtest/gtest.h>

#include "core/export/picture_pieces.h"
#include "game/pgn_reader.h"
#include "host/resources/packed_resources.h"
#include "io/gif_palette.h"
#include "io/picture_readers.h"

namespace quorvel::io {
namespace {

using testing::Animation;
using testing::decodeGif;
using testing::Rgb;

// On a PictureError the failure is recorded and the following std::get throws
// std::bad_variant_access, so the test stops rather than drawing with no pieces.
PieceArtwork artwork() {
  host::PackedResources files;
  auto loaded = core::pieceArtworkForSet("merida", files);
  if (auto* error = std::get_if<PictureError>(&loaded)) ADD_FAILURE() << error->message;
  return std::move(std::get<PieceArtwork>(loaded));
}

// Only the first game of the split text is read, so the test PGNs hold a single game.
game::MoveTree treeOf(std::string_view pgn) {
  auto read = game::readGame(game::splitGames(pgn).front());
  if (auto* error = std::get_if<game::PgnError>(&read)) ADD_FAILURE() << error->message;
  return std::move(std::get<game::ReadGame>(read).tree);
}

// Besides the "GIF89a" signature, byte 10 is the packed field of the logical screen descriptor:
// 0xF7 means a global colour table is present, with 8-bit colour resolution and 2^(7+1) = 256
// entries. The last byte 0x3B is the GIF trailer. A failed decode falls back to an empty
// Animation, so the caller's frame-count assertion fails instead of reading frames that are not
// there.
Animation gifOf(std::string_view pgn, int delayMs, GameGifLook look = {}) {
  auto builder = GameGifBuilder::create(mainLinePositions(treeOf(pgn)), look, delayMs, artwork());
  auto gif = std::get<GameGifBuilder>(builder).encode();
  if (auto* error = std::get_if<PictureError>(&gif)) ADD_FAILURE() << error->message;
  const std::string& bytes = std::get<std::string>(gif);
  EXPECT_EQ(bytes.substr(0, 6), "GIF89a");
  EXPECT_EQ(static_cast<unsigned char>(bytes[10]), 0xF7);
  EXPECT_EQ(static_cast<unsigned char>(bytes.back()), 0x3B);
  auto animation = decodeGif(bytes);
  EXPECT_TRUE(animation.has_value());
  return animation.value_or(Animation{});
}

// The 400-pixel board has 50-pixel squares counted from the top-left, so column 4, row 4 (e4 with
// White at the bottom) has its centre at (225, 225).
Rgb centre(const testing::Image& frame, int column, int row) {
  return frame.at(column * 50 + 25, row * 50 + 25);
}

TEST(GameGif, OneFramePerPositionWithTheMovePlayed) {
  const Animation gif = gifOf("1. e4 e5 2. Nf3 *", 1000);
  ASSERT_EQ(gif.frames.size(), 4u);
  EXPECT_EQ(gif.width, 400);
  EXPECT_EQ(gif.height, 400);
  EXPECT_EQ(gif.paletteSize, 256);
  EXPECT_TRUE(gif.loops);
  // Start plus three moves gives four frames. 1000 ms becomes 100 hundredths, and the last frame
  // is held twice as long.
  EXPECT_EQ(gif.delaysHundredths, (std::vector<int>{100, 100, 100, 200}));
  // d4 (column 3, row 4) is dark and empty all along; e4 light and empty at the start.
  const Rgb dark{0xb5, 0x88, 0x63};
  const Rgb light{0xf0, 0xd9, 0xb5};
  for (const auto& frame : gif.frames) EXPECT_EQ(centre(frame, 3, 4), dark);
  EXPECT_EQ(centre(gif.frames[0], 4, 4), light);
  // After 1. e4: the pawn stands on e4 and e2 carries the last-move tint and the orange arrow's tail.
  EXPECT_NE(centre(gif.frames[1], 4, 4), light);
  // Pixel (225, 315) lies in column 4, row 6 (y 300 to 349), which is e2, 10 pixels above the
  // square's centre and toward e4. A strong red with little blue there is read as the orange
  // arrow.
  const Rgb tail = gif.frames[1].at(225, 315);
  EXPECT_GT(tail.r, 180);
  EXPECT_LT(tail.b, 80);
  // The last frame still shows the pawn that moved in the first.
  EXPECT_EQ(centre(gif.frames[3], 4, 4), centre(gif.frames[2], 4, 4));
  EXPECT_NE(centre(gif.frames[2], 4, 4), light);
}

TEST(GameGif, GameWithoutMovesIsOneLongFrame) {
  GameGifLook black;
  black.blackAtBottom = true;
  // With no moves the single frame is also the last, so 300 ms gives 30 hundredths, doubled to 60.
  // Black at the bottom does not change the count.
  const Animation gif = gifOf("[Event \"x\"]\n\n*", 300, black);
  ASSERT_EQ(gif.frames.size(), 1u);
  EXPECT_EQ(gif.delaysHundredths, std::vector<int>{60});
}

TEST(GameGif, DelaysAndTheirLimits) {
  // Delays under 100 ms are raised to 100 and delays over 10000 are lowered to 10000. Zero and a
  // missing value both give the 1000 ms default.
  EXPECT_EQ(clampGifDelay(50), 100);
  EXPECT_EQ(clampGifDelay(20000), 10000);
  EXPECT_EQ(clampGifDelay(0), 1000);
  EXPECT_EQ(clampGifDelay(std::nullopt), 1000);
  EXPECT_EQ(clampGifDelay(750), 750);
  // Halves round up (15 ms is 1.5 hundredths and gives 2, 25 ms gives 3), and 10 ms gives 2 rather
  // than 1.
  EXPECT_EQ(gifDelayHundredths(100), 10);
  EXPECT_EQ(gifDelayHundredths(1000), 100);
  EXPECT_EQ(gifDelayHundredths(10), 2);
  EXPECT_EQ(gifDelayHundredths(15), 2);
  EXPECT_EQ(gifDelayHundredths(25), 3);
}

TEST(GameGif, EncoderNeedsFramesOfTheRightSize) {
  EXPECT_EQ(std::get<PictureError>(encodeGif({}, 4, 4)).message, "Nessun frame da codificare.");
  // A 4×4 frame needs 16 pixels, so 15 is refused.
  std::vector<GifFrame> wrong{GifFrame{std::vector<std::uint32_t>(15), 100}};
  EXPECT_TRUE(std::holds_alternative<PictureError>(encodeGif(wrong, 4, 4)));
}

TEST(GifPalette, FewColoursAreKeptAsTheyAppear) {
  std::vector<std::uint32_t> pixels(30);
  // Pixel i gets grey level (i / 3 % 4) × 0x10, so runs of three pixels cycle through 0x00, 0x10,
  // 0x20 and 0x30. With so few colours the palette lists them in order of first appearance, with
  // the alpha byte dropped.
  for (std::size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = 0xff000000u | static_cast<std::uint32_t>(i / 3 % 4) * 0x101010u;
  std::vector<FramePixels> frames{FramePixels(pixels)};
  EXPECT_EQ(medianCutPalette(frames), (std::vector<ColourKey>{0x000000, 0x101010, 0x202020, 0x303030}));
  // A frame of only those colours reads back exactly.
  std::vector<GifFrame> gif{GifFrame{pixels, 500}};
  auto bytes = encodeGif(gif, 6, 5);
  auto decoded = decodeGif(std::get<std::string>(bytes));
  ASSERT_TRUE(decoded);
  // Pixel (3, 0) is index 3, and 3 / 3 = 1 gives the 0x10 grey.
  EXPECT_EQ(decoded->frames[0].at(3, 0), (Rgb{0x10, 0x10, 0x10}));
}

TEST(GifPalette, ManyColoursAreCutTo256) {
  std::vector<std::uint32_t> pixels;
  // The 12288 pixels get scattered 24-bit colours, far more than 256 distinct ones, so the median
  // cut has to merge them.
  for (std::uint32_t i = 0; i < 3 * 4096; ++i) pixels.push_back(((i * 2654435761u) >> 8) & 0xffffff);
  std::vector<FramePixels> frames{FramePixels(pixels)};
  const auto palette = medianCutPalette(frames);
  EXPECT_EQ(palette.size(), 256u);
  PaletteMapper mapper(palette);
  // Nearest entry, and an exact entry maps to itself.
  EXPECT_EQ(mapper.palette()[mapper.indexOf(palette[17])], palette[17]);
}

}  // namespace
}  // namespace quorvel::io
