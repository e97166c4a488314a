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

#include "io/picture_error.h"

namespace quorvel::io {

struct GifFrame {
  std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, row by row, alpha ignored
  int delayMs = 1000;
};

// Hundredths of a second, as the file stores the delay: max(2, round(ms / 10)).
int gifDelayHundredths(int delayMs);

PictureResult<std::string> encodeGif(std::span<const GifFrame> frames, int width, int height);

}  // namespace quorvel::io
