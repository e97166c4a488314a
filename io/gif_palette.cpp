/*
 * Builds one palette of at most 256 colours from sampled pixels, then maps colours onto it.
 * ColourHistogram keeps per-frame counts beside running totals that closeFrame folds in; palette()
 * returns the colours unchanged when there are few enough, else splits them by median cut and
 * returns each box's count-weighted mean. PaletteMapper scans the palette for the nearest entry
 * and remembers each answer.
 */
#include "io/gif_palette.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace quorvel::io {
namespace {

constexpr std::size_t kMaxColours = 256;

struct Sample {
  ColourKey colour;
  std::uint64_t count;
};

// Channel 0 is bits 16 to 23, 1 is bits 8 to 15 and 2 is bits 0 to 7, so 0x123456 gives 0x12, 0x34
// and 0x56.
int channel(ColourKey colour, int which) {
  return static_cast<int>((colour >> (16 - 8 * which)) & 0xff);
}

using Box = std::vector<Sample>;

// Ties keep the lower channel, since only a strictly larger spread replaces the best.
int widestChannel(const Box& box) {
  int best = 0;
  int bestSpread = -1;
  for (int which = 0; which < 3; ++which) {
    int low = 255, high = 0;
    for (const Sample& s : box) {
      low = std::min(low, channel(s.colour, which));
      high = std::max(high, channel(s.colour, which));
    }
    if (high - low > bestSpread) {
      bestSpread = high - low;
      best = which;
    }
  }
  return best;
}

// Needs at least two samples. Example with counts 5, 1, 1, 3 after sorting (total 10): the running
// count reaches 5 at the first sample, 2 × 5 ≥ 10, so the parts are [5] and [1, 1, 3].
std::pair<Box, Box> cut(Box box) {
  const int which = widestChannel(box);
  std::stable_sort(box.begin(), box.end(), [which](const Sample& a, const Sample& b) {
    return channel(a.colour, which) < channel(b.colour, which);
  });
  std::uint64_t total = 0;
  for (const Sample& s : box) total += s.count;
  std::uint64_t running = 0;
  std::size_t at = 0;
  for (; at + 1 < box.size(); ++at) {
    running += box[at].count;
    if (2 * running >= total) break;
  }
  // `at` is the last colour of the first part, never the last colour of the box.
  at = std::min(at, box.size() - 2);
  Box second(box.begin() + static_cast<std::ptrdiff_t>(at + 1), box.end());
  box.resize(at + 1);
  return {std::move(box), std::move(second)};
}

ColourKey meanOf(const Box& box) {
  std::array<std::uint64_t, 3> sums{};
  std::uint64_t total = 0;
  for (const Sample& s : box) {
    // The total is never zero here: palette() passes only colours with a positive count, and cut
    // never yields an empty box.
    for (int which = 0; which < 3; ++which) sums[which] += s.count * channel(s.colour, which);
    total += s.count;
  }
  ColourKey key = 0;
  for (int which = 0; which < 3; ++which) {
    // Halves round up: floor(sum / total + 0.5) in whole numbers.
    const std::uint64_t value = (2 * sums[which] + total) / (2 * total);
    // Packs the first channel highest, the layout channel() reads; for example, sums of 3 over a
    // total of 2 give (6 + 2) / 4 = 2.
    key = key * 256 + static_cast<ColourKey>(value);
  }
  return key;
}

}  // namespace

void ColourHistogram::adjust(ColourKey colour, int delta) {
  colour &= 0xffffff;
  // Boards are mostly runs of one colour: a sample like the one before skips the lookup.
  if (lastSlot_ == SIZE_MAX || colour != lastColour_) {
    auto [found, inserted] = slot_.try_emplace(colour, colours_.size());
    if (inserted) {
      colours_.push_back(colour);
      frameCounts_.push_back(0);
      totals_.push_back(0);
    }
    lastColour_ = colour;
    lastSlot_ = found->second;
  }
  frameCounts_[lastSlot_] += delta;
}

void ColourHistogram::closeFrame() {
  for (std::size_t i = 0; i < totals_.size(); ++i) totals_[i] += static_cast<std::uint64_t>(frameCounts_[i]);
}

std::vector<ColourKey> medianCutPalette(std::span<const FramePixels> frames) {
  ColourHistogram histogram;
  for (const FramePixels& frame : frames) {
    // Adds the frame's samples, folds them into the totals, then takes the same samples away, so
    // every frame count is back to zero before the next frame.
    for (std::size_t i = 0; i < frame.size(); i += kPaletteSampleStep) histogram.adjust(frame[i], +1);
    histogram.closeFrame();
    for (std::size_t i = 0; i < frame.size(); i += kPaletteSampleStep) histogram.adjust(frame[i], -1);
  }
  return histogram.palette();
}

std::vector<ColourKey> ColourHistogram::palette() const {
  Box samples;
  for (std::size_t i = 0; i < colours_.size(); ++i) {
    // A colour seen only in the running frame's removals has no count and takes no part.
    if (totals_[i] > 0) samples.push_back({colours_[i], totals_[i]});
  }
  if (samples.size() <= kMaxColours) {
    std::vector<ColourKey> palette;
    for (const Sample& s : samples) palette.push_back(s.colour);
    return palette;
  }
  std::vector<Box> boxes;
  boxes.push_back(std::move(samples));
  // Splits the box with the most colours, the earliest of equals, until there are 256 boxes or all
  // hold single colours; the second part follows the first.
  while (boxes.size() < kMaxColours) {
    std::size_t chosen = boxes.size();
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      if (boxes[i].size() > 1 && (chosen == boxes.size() || boxes[i].size() > boxes[chosen].size()))
        chosen = i;
    }
    if (chosen == boxes.size()) break;
    auto [first, second] = cut(std::move(boxes[chosen]));
    boxes[chosen] = std::move(first);
    boxes.insert(boxes.begin() + static_cast<std::ptrdiff_t>(chosen + 1), std::move(second));
  }
  std::vector<ColourKey> palette;
  for (const Box& box : boxes) palette.push_back(meanOf(box));
  return palette;
}

PaletteMapper::PaletteMapper(std::vector<ColourKey> palette) : palette_(std::move(palette)) {}

// An empty palette gives index 0. A distance of zero cannot be beaten, so the scan stops there.
std::uint8_t PaletteMapper::indexOf(ColourKey colour) {
  colour &= 0xffffff;
  if (auto known = known_.find(colour); known != known_.end()) return known->second;
  std::uint8_t best = 0;
  long bestDistance = -1;
  for (std::size_t i = 0; i < palette_.size(); ++i) {
    long distance = 0;
    for (int which = 0; which < 3; ++which) {
      const long d = channel(colour, which) - channel(palette_[i], which);
      distance += d * d;
    }
    if (bestDistance < 0 || distance < bestDistance) {
      bestDistance = distance;
      best = static_cast<std::uint8_t>(i);
      if (distance == 0) break;
    }
  }
  known_.emplace(colour, best);
  return best;
}

}  // namespace quorvel::io
