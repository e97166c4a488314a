/*
 * Test helpers that decode PNG and GIF bytes into plain grids of RGB values. Both decoders read
 * from the string through a small cursor passed to the library's read callback. The GIF path also
 * composes each frame onto a running canvas and collects the screen size, the global palette size,
 * each frame's delay and whether a NETSCAPE2.0 looping block comes before the first image.
 */
#pragma once
// Reads written pictures back with the libraries' own readers (cairo for PNG, giflib for GIF), so tests
// look at what a viewer would show.

#include <cairo.h>
#include <gif_lib.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::testing {

struct Rgb {
  int r = 0, g = 0, b = 0;
  // Defaulted equality lets EXPECT_EQ compare colours directly.
  bool operator==(const Rgb&) const = default;
};

struct Image {
  int width = 0, height = 0;
  std::vector<Rgb> pixels;
  // Pixels are stored row by row, so (x, y) is at y × width + x. The caller keeps x and y inside
  // the image.
  Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

inline std::optional<Image> decodePng(const std::string& bytes) {
  // The lambda captures nothing, so it converts to cairo's plain function pointer. The read
  // position travels through the closure argument instead.
  struct Cursor {
    const std::string* bytes;
    std::size_t at = 0;
  } cursor{&bytes};
  cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(
      [](void* closure, unsigned char* data, unsigned int length) {
        auto* c = static_cast<Cursor*>(closure);
        // A request past the end of the bytes is reported as a read error and no data is copied.
        if (c->at + length > c->bytes->size()) return CAIRO_STATUS_READ_ERROR;
        std::memcpy(data, c->bytes->data() + c->at, length);
        c->at += length;
        return CAIRO_STATUS_SUCCESS;
      },
      &cursor);
  // On failure cairo returns an error surface rather than null, and that surface still has to be
  // destroyed.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return std::nullopt;
  }
  Image image;
  image.width = cairo_image_surface_get_width(surface);
  image.height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      std::uint32_t p;
      // Each pixel is a native-endian 32-bit word in cairo's image format, so reading the whole
      // word and shifting yields red, green and blue whatever the byte order. The top byte, alpha,
      // is ignored. Rows are stride bytes apart, which can be more than width × 4.
      std::memcpy(&p, data + y * stride + x * 4, 4);
      image.pixels.push_back({static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff),
                              static_cast<int>(p & 0xff)});
    }
  }
  cairo_surface_destroy(surface);
  return image;
}

struct Animation {
  int width = 0, height = 0;
  int paletteSize = 0;
  std::vector<Image> frames;          // as shown, each frame drawn over the one before
  std::vector<int> delaysHundredths;  // per frame
  bool loops = false;
};

inline std::optional<Animation> decodeGif(const std::string& bytes) {
  struct Cursor {
    const std::string* bytes;
    std::size_t at = 0;
  } cursor{&bytes};
  int error = 0;
  GifFileType* gif = DGifOpen(
      &cursor,
      [](GifFileType* file, GifByteType* out, int length) {
        auto* c = static_cast<Cursor*>(file->UserData);
        // Near the end fewer bytes than requested are copied, and the short count is returned to
        // giflib.
        const std::size_t n = std::min<std::size_t>(length, c->bytes->size() - c->at);
        std::memcpy(out, c->bytes->data() + c->at, n);
        c->at += n;
        return static_cast<int>(n);
      },
      &error);
  if (gif == nullptr) return std::nullopt;
  // DGifSlurp reads every frame into memory. Colours are looked up only in the global colour map,
  // so a file without one is refused.
  if (DGifSlurp(gif) == GIF_ERROR || gif->SColorMap == nullptr) {
    DGifCloseFile(gif, &error);
    return std::nullopt;
  }
  Animation animation;
  animation.width = gif->SWidth;
  animation.height = gif->SHeight;
  animation.paletteSize = gif->SColorMap->ColorCount;
  Image canvas{gif->SWidth, gif->SHeight,
               std::vector<Rgb>(static_cast<std::size_t>(gif->SWidth) * gif->SHeight)};
  // The canvas persists across frames. Each frame overwrites only its own rectangle at (Left,
  // Top), and a copy of the whole canvas is stored, so pixels outside the rectangle carry over
  // from earlier frames.
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& frame = gif->SavedImages[i];
    GraphicsControlBlock control{};
    // DelayTime is in hundredths of a second. If a frame has no graphics control block, control
    // stays zeroed and its delay is recorded as 0.
    DGifSavedExtensionToGCB(gif, i, &control);
    animation.delaysHundredths.push_back(control.DelayTime);
    const GifImageDesc& d = frame.ImageDesc;
    for (int y = 0; y < d.Height; ++y) {
      for (int x = 0; x < d.Width; ++x) {
        const GifColorType c = gif->SColorMap->Colors[frame.RasterBits[y * d.Width + x]];
        canvas.pixels[static_cast<std::size_t>(d.Top + y) * canvas.width + d.Left + x] = {c.Red, c.Green,
                                                                                          c.Blue};
      }
    }
    animation.frames.push_back(canvas);
  }
  // giflib keeps the extensions that precede an image with that image.
  if (gif->ImageCount > 0) {
    const SavedImage& first = gif->SavedImages[0];
    for (int e = 0; e < first.ExtensionBlockCount; ++e) {
      const ExtensionBlock& block = first.ExtensionBlocks[e];
      // An application extension carries an 11-byte identifier, which here is matched against the
      // looping block's name.
      if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
          std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0) {
        animation.loops = true;
      }
    }
  }
  DGifCloseFile(gif, &error);
  return animation;
}

}  // namespace quorvel::testing
