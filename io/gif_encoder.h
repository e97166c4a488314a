#pragma once
// The animated GIF89a of a list of frames: one global palette of 256 entries (median cut over all frames,
// padded with black), looping for ever, each frame left in place for the next. After the first, a frame
// stores only the rectangle that changed since the frame before, which a viewer shows the same way.
// LZW coding and the file structure come from giflib.
//
// Checks, in order: at least one frame ("Nessun frame da codificare."), every frame of width × height
// pixels, giflib's own errors ("Esportazione non riuscita.").

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "io/gif_palette.h"
#include "io/picture_error.h"

namespace quorvel::io {

struct GifFrame {
  std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, row by row, alpha ignored
  int delayMs = 1000;
};

// Hundredths of a second, as the file stores the delay: max(2, round(ms / 10)).
int gifDelayHundredths(int delayMs);

PictureResult<std::string> encodeGif(std::span<const GifFrame> frames, int width, int height);

// The same, with frames added one at a time: only the rectangle that changed and the palette's colour
// samples are kept, so a long game never holds all its full frames in memory.
class GifFrameStore {
 public:
  GifFrameStore(int width, int height);
  // `pixels` holds `height` rows of `stride` pixels, of which the first `width` count.
  void add(const std::uint32_t* pixels, int stride, int delayMs);
  std::size_t size() const { return frames_.size(); }
  PictureResult<std::string> encode() const;

 private:
  struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
  };
  struct StoredFrame {
    Rect rect;
    std::vector<std::uint32_t> pixels;  // the rectangle's pixels, row by row
    int delayMs = 0;
  };
  Rect changedRect(const std::uint32_t* pixels, int stride) const;

  int width_;
  int height_;
  std::vector<std::uint32_t> previous_;  // the last frame added, whole
  std::vector<StoredFrame> frames_;
  ColourHistogram histogram_;
};

}  // namespace quorvel::io
