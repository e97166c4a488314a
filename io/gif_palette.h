#pragma once
// One palette of at most 256 colours for every frame of a GIF, by median cut over a sample of the frames'
// pixels (every third pixel), and the mapping of any colour to its nearest palette entry.

#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "io/board_picture.h"

namespace quorvel::io {

// A frame's pixels as 0xAARRGGBB (the alpha byte is ignored), row by row without gaps.
using FramePixels = std::span<const std::uint32_t>;

// The sampled colours of all frames with their counts, in order of first appearance. Frames may be given
// whole, or as changes to the frame before (a sample leaving and a sample arriving), which is how the
// GIF export feeds it without keeping every frame.
class ColourHistogram {
 public:
  // Changes the current frame's count of `colour` by `delta`.
  void adjust(ColourKey colour, int delta);
  // Adds the current frame's counts to the totals; the current frame stays as it is.
  void closeFrame();
  // At most 256 colours: the sampled colours themselves when there are that few (in order of first
  // appearance), else the count-weighted means of the median-cut boxes.
  std::vector<ColourKey> palette() const;

 private:
  std::unordered_map<ColourKey, std::size_t> slot_;
  std::vector<ColourKey> colours_;
  std::vector<std::int64_t> frameCounts_;
  std::vector<std::uint64_t> totals_;
  ColourKey lastColour_ = 0;
  std::size_t lastSlot_ = SIZE_MAX;
};

// Every third pixel of each frame (pixel indices 0, 3, 6, …) counts.
inline constexpr std::size_t kPaletteSampleStep = 3;

std::vector<ColourKey> medianCutPalette(std::span<const FramePixels> frames);

// The index of the nearest entry by squared RGB distance (the lowest index on a tie), remembered per colour.
class PaletteMapper {
 public:
  explicit PaletteMapper(std::vector<ColourKey> palette);
  std::uint8_t indexOf(ColourKey colour);
  const std::vector<ColourKey>& palette() const { return palette_; }

 private:
  std::vector<ColourKey> palette_;
  std::unordered_map<ColourKey, std::uint8_t> known_;
};

}  // namespace quorvel::io
