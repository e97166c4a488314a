#include "io/gif_encoder.h"

#include <gif_lib.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "io/gif_palette.h"

namespace quorvel::io {
namespace {

struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
};

int appendBytes(GifFileType* gif, const GifByteType* data, int length) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
  return length;
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    EGifCloseFile(gif, &error);
  }
};

// The smallest rectangle holding every pixel whose colour differs; one pixel when none does.
Rect changedRect(const std::vector<std::uint32_t>& before, const std::vector<std::uint32_t>& after, int width,
                 int height) {
  int top = height, bottom = -1, left = width, right = -1;
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* a = before.data() + static_cast<std::size_t>(y) * width;
    const std::uint32_t* b = after.data() + static_cast<std::size_t>(y) * width;
    int first = 0;
    while (first < width && ((a[first] ^ b[first]) & 0xffffff) == 0) ++first;
    if (first == width) continue;
    int last = width - 1;
    while (((a[last] ^ b[last]) & 0xffffff) == 0) --last;
    top = std::min(top, y);
    bottom = y;
    left = std::min(left, first);
    right = std::max(right, last);
  }
  if (bottom < 0) return {0, 0, 1, 1};
  return {left, top, right - left + 1, bottom - top + 1};
}

bool putFrame(GifFileType* gif, const GifFrame& frame, Rect rect, int width, PaletteMapper& mapper,
              std::vector<GifPixelType>& line) {
  const int delay = gifDelayHundredths(frame.delayMs);
  // Disposal 1 (leave in place), no user input, no transparency.
  const GifByteType control[4] = {0x04, static_cast<GifByteType>(delay & 0xff),
                                  static_cast<GifByteType>(delay >> 8), 0};
  if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) == GIF_ERROR) return false;
  if (EGifPutImageDesc(gif, rect.left, rect.top, rect.width, rect.height, false, nullptr) == GIF_ERROR) {
    return false;
  }
  line.resize(static_cast<std::size_t>(rect.width));
  for (int y = rect.top; y < rect.top + rect.height; ++y) {
    const std::uint32_t* row = frame.pixels.data() + static_cast<std::size_t>(y) * width + rect.left;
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
    if (EGifPutLine(gif, line.data(), rect.width) == GIF_ERROR) return false;
  }
  return true;
}

}  // namespace

int gifDelayHundredths(int delayMs) {
  return std::max(2, static_cast<int>(std::lround(delayMs / 10.0)));
}

PictureResult<std::string> encodeGif(std::span<const GifFrame> frames, int width, int height) {
  const PictureError failed{std::string(kExportFailedText)};
  if (frames.empty()) return PictureError{std::string(kNoFramesText)};
  if (width <= 0 || height <= 0 || width > 65535 || height > 65535) return failed;
  const std::size_t area = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  std::vector<FramePixels> views;
  for (const GifFrame& frame : frames) {
    if (frame.pixels.size() != area) return failed;
    views.emplace_back(frame.pixels);
  }
  PaletteMapper mapper(medianCutPalette(views));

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
  EGifSetGifVersion(gif.get(), true);
  if (EGifPutScreenDesc(gif.get(), width, height, 8, 0, colours.get()) == GIF_ERROR) return failed;
  static const GifByteType kLoopForEver[3] = {1, 0, 0};
  if (EGifPutExtensionLeader(gif.get(), APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
      EGifPutExtensionBlock(gif.get(), 11, "NETSCAPE2.0") == GIF_ERROR ||
      EGifPutExtensionBlock(gif.get(), 3, kLoopForEver) == GIF_ERROR ||
      EGifPutExtensionTrailer(gif.get()) == GIF_ERROR) {
    return failed;
  }
  std::vector<GifPixelType> line;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const Rect rect = i == 0 ? Rect{0, 0, width, height}
                             : changedRect(frames[i - 1].pixels, frames[i].pixels, width, height);
    if (!putFrame(gif.get(), frames[i], rect, width, mapper, line)) return failed;
  }
  // Closing writes the trailer.
  GifFileType* open = gif.release();
  if (EGifCloseFile(open, &error) == GIF_ERROR) return failed;
  return bytes;
}

}  // namespace quorvel::io
