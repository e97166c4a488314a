/*
 * Gets the twelve piece drawings as SVG text, either from a folder or as chess symbols drawn as
 * text, and turns them into cairo surfaces. load parses each text once into a librsvg handle
 * through the lazily opened library; raster renders a handle onto a square surface the first time
 * a piece and side are asked for, and keeps that surface for later calls. Handles and surfaces are
 * owned behind PieceArtwork and released with it.
 */
#include "io/piece_images.h"

#include <cairo.h>

#include <utility>

#include "io/svg_library.h"

namespace quorvel::io {
namespace {

struct HandleUnref {
  void operator()(RsvgHandle* handle) const { g_object_unref(handle); }
};
struct SurfaceDestroy {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using HandlePtr = std::unique_ptr<RsvgHandle, HandleUnref>;
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDestroy>;

// One symbol per piece in kPieceKeys order; both colours use the same symbols and differ only in
// fill and outline.
constexpr std::string_view kGlyphSymbols[6] = {"\u265A", "\u265B", "\u265C", "\u265D", "\u265E", "\u265F"};

std::string glyphSvg(std::size_t piece) {
  const bool white = piece < 6;
  const std::string_view fill = white ? "#fdfdfd" : "#1b1b1f";
  const std::string_view outline = white ? "#1b1b1f" : "#e9e9ee";
  std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"45\" height=\"45\" viewBox=\"0 0 45 45\">"
      "<text x=\"22.5\" y=\"35.5\" font-size=\"40\" text-anchor=\"middle\" "
      "font-family=\"DejaVu Sans, Symbola, sans-serif\" fill=\"";
  svg += fill;
  svg += "\" stroke=\"";
  svg += outline;
  // paint-order puts the stroke under the fill, so the outline does not cover the symbol; U+FE0E
  // asks for text rather than emoji presentation.
  svg += "\" stroke-width=\"1.4\" stroke-linejoin=\"round\" paint-order=\"stroke\">";
  svg += kGlyphSymbols[piece % 6];
  svg += "\uFE0E</text></svg>";
  return svg;
}

}  // namespace

std::optional<std::size_t> pieceIndexOfFenLetter(char letter) {
  static constexpr std::string_view kWhite = "KQRBNP";
  static constexpr std::string_view kBlack = "kqrbnp";
  if (auto at = kWhite.find(letter); at != std::string_view::npos) return at;
  // Black letters follow the six white ones, so 'q' gives 7 and 'Q' gives 1.
  if (auto at = kBlack.find(letter); at != std::string_view::npos) return at + 6;
  return std::nullopt;
}

PictureResult<PieceSvgs> pieceSvgsFromFiles(std::string_view folder, const FileReader& read) {
  PieceSvgs svgs;
  for (std::size_t i = 0; i < kPieceKeys.size(); ++i) {
    std::string path(folder);
    path += '/';
    path += kPieceKeys[i];
    path += ".svg";
    const std::optional<std::string_view> bytes = read(path);
    // The first missing file stops the loop; no partial set is returned.
    if (!bytes) return PictureError{std::string(kPieceSetUnavailableText)};
    svgs.svg[i] = std::string(*bytes);
  }
  return svgs;
}

PieceSvgs glyphPieceSvgs() {
  PieceSvgs svgs;
  for (std::size_t i = 0; i < kPieceKeys.size(); ++i) svgs.svg[i] = glyphSvg(i);
  return svgs;
}

struct PieceArtwork::Handles {
  const SvgLibrary* svg = nullptr;
  std::array<HandlePtr, 12> handles;
  // (piece, side) → the drawing at that size.
  std::map<std::pair<std::size_t, int>, SurfacePtr> rasters;
};

PieceArtwork::PieceArtwork(std::unique_ptr<Handles> handles) : handles_(std::move(handles)) {}
// Defined here, where Handles is a complete type, so the unique_ptr's deleter can be instantiated.
PieceArtwork::PieceArtwork(PieceArtwork&&) noexcept = default;
PieceArtwork& PieceArtwork::operator=(PieceArtwork&&) noexcept = default;
PieceArtwork::~PieceArtwork() = default;

PictureResult<PieceArtwork> PieceArtwork::load(const PieceSvgs& svgs) {
  const SvgLibrary* svg = svgLibrary();
  if (svg == nullptr) return PictureError{std::string(kPieceSetUnavailableText)};
  auto handles = std::make_unique<Handles>();
  handles->svg = svg;
  for (std::size_t i = 0; i < svgs.svg.size(); ++i) {
    const std::string& text = svgs.svg[i];
    GError* error = nullptr;
    RsvgHandle* handle = svg->newFromData(reinterpret_cast<const guint8*>(text.data()), text.size(), &error);
    if (error != nullptr) g_error_free(error);
    // An early return frees the handles parsed so far through their unique_ptrs.
    if (handle == nullptr) return PictureError{std::string(kPieceImageUnreadableText)};
    handles->handles[i].reset(handle);
  }
  return PieceArtwork(std::move(handles));
}

cairo_surface_t* PieceArtwork::raster(std::size_t piece, int side) {
  if (piece >= handles_->handles.size() || side <= 0) return nullptr;
  // The first access default-constructs an empty slot in the map, which the render then fills. The
  // returned pointer stays owned by this object and valid while it lives, since map entries do not
  // move.
  auto& slot = handles_->rasters[{piece, side}];
  if (!slot) {
    SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side));
    cairo_t* cr = cairo_create(surface.get());
    const RsvgRectangle viewport{0, 0, static_cast<double>(side), static_cast<double>(side)};
    GError* error = nullptr;
    handles_->svg->renderDocument(handles_->handles[piece].get(), cr, &viewport, &error);
    // A drawing that fails half-way leaves what it drew; the square is still usable.
    if (error != nullptr) g_error_free(error);
    cairo_destroy(cr);
    cairo_surface_flush(surface.get());
    slot = std::move(surface);
  }
  return slot.get();
}

}  // namespace quorvel::io
