/*
 * Builds animated GIF bytes with giflib from frames of 32-bit pixels. GifFrameStore keeps, for
 * each frame, only the rectangle that differs from the frame before, and updates a colour
 * histogram by sampling pixels at a fixed step across the whole image. encode turns the histogram
 * into one global palette and writes the screen descriptor and a looping application extension.
 * Then, for each frame, it writes a graphics control block, an image descriptor and the
 * rectangle's palette indices. encodeGif is the batch path: it checks sizes and feeds the same
 * store.
 */
#include "io/gif_encoder.h"

#include <gif_lib.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "io/gif_palette.h"

namespace quorvel::io {
namespace {

// giflib's write callback: UserData is the std::string handed to EGifOpen, and returning the full
// length reports every byte as written.
int appendBytes(GifFileType* gif, const GifByteType* data, int length) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
  return length;
}

// Lets every early return in encode close the giflib handle; an error from that close is ignored.
struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    EGifCloseFile(gif, &error);
  }
};

// The four bytes are flags, delay low byte, delay high byte and transparent index; for example
// 1000 ms gives 100 hundredths, so 0x64 then 0x00.
bool putControl(GifFileType* gif, int delayMs) {
  const int delay = gifDelayHundredths(delayMs);
  // Disposal 1 (leave in place), no user input, no transparency.
  const GifByteType control[4] = {0x04, static_cast<GifByteType>(delay & 0xff),
                                  static_cast<GifByteType>(delay >> 8), 0};
  return EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) != GIF_ERROR;
}

}  // namespace

int gifDelayHundredths(int delayMs) {
  // Rounded to the nearest hundredth with a floor of 2: 1000 gives 100, 15 gives 2, 0 gives 2.
  return std::max(2, static_cast<int>(std::lround(delayMs / 10.0)));
}

PictureResult<std::string> encodeGif(std::span<const GifFrame> frames, int width, int height) {
  if (frames.empty()) return PictureError{std::string(kNoFramesText)};
  // 65535 is the most that the GIF's 16-bit size fields hold.
  if (width <= 0 || height <= 0 || width > 65535 || height > 65535)
    return PictureError{std::string(kExportFailedText)};
  // The product is taken in size_t so that 65535 by 65535 does not overflow int.
  const std::size_t area = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  GifFrameStore store(width, height);
  for (const GifFrame& frame : frames) {
    if (frame.pixels.size() != area) return PictureError{std::string(kExportFailedText)};
    // Batch frames are packed row after row, so the stride equals the width.
    store.add(frame.pixels.data(), width, frame.delayMs);
  }
  return store.encode();
}

GifFrameStore::GifFrameStore(int width, int height) : width_(width), height_(height) {}

// For each row, it scans from the left to the first differing pixel and from the right to the
// last, on the low 24 bits only, so alpha-only changes count as none. The right scan needs no
// bound because the left scan already found a difference. The union of the row spans is the
// rectangle.
GifFrameStore::Rect GifFrameStore::changedRect(const std::uint32_t* pixels, int stride) const {
  int top = height_, bottom = -1, left = width_, right = -1;
  for (int y = 0; y < height_; ++y) {
    const std::uint32_t* a = previous_.data() + static_cast<std::size_t>(y) * width_;
    const std::uint32_t* b = pixels + static_cast<std::size_t>(y) * stride;
    int first = 0;
    while (first < width_ && ((a[first] ^ b[first]) & 0xffffff) == 0) ++first;
    if (first == width_) continue;
    int last = width_ - 1;
    while (((a[last] ^ b[last]) & 0xffffff) == 0) --last;
    top = std::min(top, y);
    bottom = y;
    left = std::min(left, first);
    right = std::max(right, last);
  }
  // An unchanged frame still needs an image block to carry its delay, so one corner pixel is
  // stored; it repeats the old colour and nothing visible changes.
  if (bottom < 0) return {0, 0, 1, 1};
  return {left, top, right - left + 1, bottom - top + 1};
}

void GifFrameStore::add(const std::uint32_t* pixels, int stride, int delayMs) {
  const bool first = frames_.empty();
  // The first frame removes nothing from the histogram, so the zero fill only gives previous_ its
  // size.
  if (first) previous_.assign(static_cast<std::size_t>(width_) * height_, 0);
  const Rect rect = first ? Rect{0, 0, width_, height_} : changedRect(pixels, stride);
  StoredFrame frame{rect, {}, delayMs};
  frame.pixels.reserve(static_cast<std::size_t>(rect.width) * rect.height);
  // The histogram follows the frame: inside the rectangle each sampled pixel's old colour leaves and its
  // new one arrives; outside it nothing changed.
  for (int y = rect.top; y < rect.top + rect.height; ++y) {
    const std::uint32_t* row = pixels + static_cast<std::size_t>(y) * stride;
    std::uint32_t* kept = previous_.data() + static_cast<std::size_t>(y) * width_;
    const std::size_t rowStart = static_cast<std::size_t>(y) * width_;
    std::size_t x = static_cast<std::size_t>(rect.left);
    // The sample index is the pixel's position in the whole image, rounded up to the next multiple
    // of the step. A pixel is therefore sampled in every frame or in none, whichever rectangle
    // holds it, and each removal matches an earlier addition. With a step of 4, width 10, row 1
    // and left 3, 13 becomes 16.
    x += (kPaletteSampleStep - (rowStart + x) % kPaletteSampleStep) % kPaletteSampleStep;
    for (; x < static_cast<std::size_t>(rect.left + rect.width); x += kPaletteSampleStep) {
      if (!first) histogram_.adjust(kept[x], -1);
      histogram_.adjust(row[x], +1);
    }
    frame.pixels.insert(frame.pixels.end(), row + rect.left, row + rect.left + rect.width);
    // The copy must follow the histogram loop, which reads the old colour from kept before it is
    // overwritten.
    std::copy(row + rect.left, row + rect.left + rect.width, kept + rect.left);
  }
  histogram_.closeFrame();
  frames_.push_back(std::move(frame));
}

PictureResult<std::string> GifFrameStore::encode() const {
  const PictureError failed{std::string(kExportFailedText)};
  if (frames_.empty()) return PictureError{std::string(kNoFramesText)};
  PaletteMapper mapper(histogram_.palette());

  // Entries beyond the palette stay black; the map has 256 entries to match the 8-bit colour
  // resolution given to the screen descriptor.
  std::vector<GifColorType> entries(256, GifColorType{0, 0, 0});
  for (std::size_t i = 0; i < mapper.palette().size(); ++i) {
    const ColourKey c = mapper.palette()[i];
    entries[i] = GifColorType{static_cast<GifByteType>(c >> 16), static_cast<GifByteType>(c >> 8),
                              static_cast<GifByteType>(c)};
  }
  std::unique_ptr<ColorMapObject, decltype(&GifFreeMapObject)> colours(GifMakeMapObject(256, entries.data()),
                                                                       &GifFreeMapObject);
  if (!colours) return failed;

  std::string bytes;
  int error = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(EGifOpen(&bytes, &appendBytes, &error));
  if (!gif) return failed;
  // Asks giflib for a GIF89a header, the version that defines the extension blocks written below.
  EGifSetGifVersion(gif.get(), true);
  if (EGifPutScreenDesc(gif.get(), width_, height_, 8, 0, colours.get()) == GIF_ERROR) return failed;
  // The NETSCAPE2.0 loop block: sub-block id 1, then a little-endian loop count of 0, which means
  // repeat for ever.
  static const GifByteType kLoopForEver[3] = {1, 0, 0};
  if (EGifPutExtensionLeader(gif.get(), APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
      EGifPutExtensionBlock(gif.get(), 11, "NETSCAPE2.0") == GIF_ERROR ||
      EGifPutExtensionBlock(gif.get(), 3, kLoopForEver) == GIF_ERROR ||
      EGifPutExtensionTrailer(gif.get()) == GIF_ERROR) {
    return failed;
  }
  std::vector<GifPixelType> line;
  for (const StoredFrame& frame : frames_) {
    const Rect& rect = frame.rect;
    // Each image sits at its rectangle's offset, is not interlaced and passes no local map, so the
    // global palette applies.
    if (!putControl(gif.get(), frame.delayMs) || EGifPutImageDesc(gif.get(), rect.left, rect.top, rect.width,
                                                                  rect.height, false, nullptr) == GIF_ERROR) {
      return failed;
    }
    line.resize(static_cast<std::size_t>(rect.width));
    for (int y = 0; y < rect.height; ++y) {
      const std::uint32_t* row = frame.pixels.data() + static_cast<std::size_t>(y) * rect.width;
      // Starting from the complement of the first pixel forces a lookup on the first pixel of each
      // row.
      std::uint32_t lastColour = ~row[0];
      GifPixelType lastIndex = 0;
      for (int x = 0; x < rect.width; ++x) {
        // Neighbouring pixels mostly share their colour.
        if (row[x] != lastColour) {
          lastColour = row[x];
          lastIndex = mapper.indexOf(row[x]);
        }
        line[static_cast<std::size_t>(x)] = lastIndex;
      }
      if (EGifPutLine(gif.get(), line.data(), rect.width) == GIF_ERROR) return failed;
    }
  }
  // Closing writes the trailer.
  GifFileType* open = gif.release();
  // The handle left its unique_ptr just above, so GifCloser will not close it a second time; bytes
  // is complete only after this call succeeds.
  if (EGifCloseFile(open, &error) == GIF_ERROR) return failed;
  return bytes;
}

}  // namespace quorvel::io
