/*
 * Draws a chess position with cairo onto a square ARGB surface that BoardCanvas keeps and redraws
 * for each board. draw reads the FEN's placement, then a Painter paints in a fixed order, each
 * layer over the last: squares, last-move tint, a cached coordinate layer, piece images, arrows.
 * One square is q_ = side/8 pixels. View row 0 is the top of the picture, and both axes are
 * mirrored when black is at the bottom.
 */
#include "io/board_picture.h"

#include <cairo.h>

#include <array>
#include <cmath>
#include <utility>

#include "chess/setup.h"

namespace quorvel::io {
namespace {

struct Rgb {
  double r, g, b;
};

// 0xf0d9b5 gives red 240/255, green 217/255 and blue 181/255.
Rgb rgbOf(ColourKey key) {
  return {((key >> 16) & 0xff) / 255.0, ((key >> 8) & 0xff) / 255.0, (key & 0xff) / 255.0};
}

void setColour(cairo_t* cr, ColourKey key, double alpha = 1.0) {
  const Rgb c = rgbOf(key);
  cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

// The placement field of the FEN, when it is a whole board.
std::optional<chess::Placement> readBoard(std::string_view fen) {
  // Without a space, find gives npos and substr takes the whole text. A truthy checkPlacement
  // result means the placement is refused.
  const std::string_view placement = fen.substr(0, fen.find(' '));
  if (chess::checkPlacement(placement)) return std::nullopt;
  return chess::readPlacement(placement);
}

struct ViewSquare {
  int row, column;
};

// e4 (file 4, rank 4) lands on row 4, column 4 with white at the bottom, and on row 3, column 3
// with black at the bottom.
std::optional<ViewSquare> viewSquareOf(std::string_view square, bool blackAtBottom) {
  if (square.size() != 2 || square[0] < 'a' || square[0] > 'h' || square[1] < '1' || square[1] > '8') {
    return std::nullopt;
  }
  const int file = square[0] - 'a';
  const int rank = square[1] - '0';
  if (blackAtBottom) return ViewSquare{rank - 1, 7 - file};
  return ViewSquare{8 - rank, file};
}

class Painter {
 public:
  // q_ need not be whole: a 100-pixel side gives 12.5.
  Painter(cairo_t* cr, const BoardPicture& picture, int side)
      : cr_(cr), picture_(picture), side_(side), q_(side / 8.0) {}

  void squares() {
    for (int row = 0; row < 8; ++row) {
      for (int column = 0; column < 8; ++column) {
        setColour(cr_, isLight(row, column) ? picture_.light : picture_.dark);
        fillSquare(row, column);
      }
    }
  }

  void lastMove() {
    if (!picture_.lastMove) return;
    // A fixed, translucent tint, the same for every theme, drawn over the two squares.
    cairo_set_source_rgba(cr_, 155 / 255.0, 199 / 255.0, 0, 0.41);
    for (const std::string& square : {picture_.lastMove->first, picture_.lastMove->second}) {
      if (auto view = viewSquareOf(square, picture_.blackAtBottom)) fillSquare(view->row, view->column);
    }
  }

  // File letters sit at the bottom right of the bottom row's squares, and rank numbers at the top
  // left of the left column's squares. Each label is drawn in the other shade from its square, so
  // it stays readable.
  void coordinates() {
    cairo_select_font_face(cr_, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr_, std::round(q_ * 0.2));
    const bool black = picture_.blackAtBottom;
    for (int column = 0; column < 8; ++column) {
      const char label[2] = {static_cast<char>(black ? 'a' + 7 - column : 'a' + column), 0};
      cairo_text_extents_t extents;
      cairo_text_extents(cr_, label, &extents);
      const double x = (column + 1) * q_ - 0.06 * q_ - (extents.x_bearing + extents.width);
      const double y = side_ - 0.04 * q_ - (extents.y_bearing + extents.height);
      setColour(cr_, isLight(7, column) ? picture_.dark : picture_.light);
      cairo_move_to(cr_, x, y);
      cairo_show_text(cr_, label);
    }
    for (int row = 0; row < 8; ++row) {
      const char label[2] = {static_cast<char>(black ? '1' + row : '8' - row), 0};
      cairo_text_extents_t extents;
      cairo_text_extents(cr_, label, &extents);
      const double x = 0.06 * q_ - extents.x_bearing;
      const double y = row * q_ + 0.04 * q_ - extents.y_bearing;
      setColour(cr_, isLight(row, 0) ? picture_.dark : picture_.light);
      cairo_move_to(cr_, x, y);
      cairo_show_text(cr_, label);
    }
  }

  void pieces(const chess::Placement& placement, PieceArtwork& artwork) {
    // Images are asked for at the square size rounded to whole pixels and scaled to fit, so for q_
    // = 12.5 a 13-pixel image is drawn at 12.5.
    const int raster = static_cast<int>(std::lround(q_));
    for (int row = 0; row < 8; ++row) {
      for (int column = 0; column < 8; ++column) {
        // The placement holds 64 letters, rank 8 first and a to h within a rank. Letters that are
        // not pieces, and pieces without an image, leave the square empty.
        const char letter =
            picture_.blackAtBottom ? placement[(7 - row) * 8 + 7 - column] : placement[row * 8 + column];
        const auto piece = pieceIndexOfFenLetter(letter);
        if (!piece) continue;
        cairo_surface_t* image = artwork.raster(*piece, raster);
        if (image == nullptr) continue;
        cairo_save(cr_);
        cairo_translate(cr_, column * q_, row * q_);
        if (raster != q_) cairo_scale(cr_, q_ / raster, q_ / raster);
        cairo_set_source_surface(cr_, image, 0, 0);
        cairo_paint(cr_);
        cairo_restore(cr_);
      }
    }
  }

  // An arrow joins two square centres: a shaft 0.16 squares wide runs up to the base of a head 0.4
  // squares long and as wide, whose tip is the target centre. An arrow from a square to itself has
  // no direction and is skipped.
  void arrows() {
    for (const BoardArrow& arrow : picture_.arrows) {
      const auto from = viewSquareOf(arrow.from, picture_.blackAtBottom);
      const auto to = viewSquareOf(arrow.to, picture_.blackAtBottom);
      if (!from || !to) continue;
      const double x1 = (from->column + 0.5) * q_, y1 = (from->row + 0.5) * q_;
      const double x2 = (to->column + 0.5) * q_, y2 = (to->row + 0.5) * q_;
      const double length = std::hypot(x2 - x1, y2 - y1);
      if (length == 0) continue;
      const double dx = (x2 - x1) / length, dy = (y2 - y1) / length;
      const double head = 0.4 * q_;
      const double bx = x2 - head * dx, by = y2 - head * dy;
      setColour(cr_, arrow.colour, 0.8);
      cairo_set_line_width(cr_, 0.16 * q_);
      cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
      cairo_move_to(cr_, x1, y1);
      cairo_line_to(cr_, bx, by);
      cairo_stroke(cr_);
      cairo_move_to(cr_, x2, y2);
      cairo_line_to(cr_, bx + 0.5 * head * -dy, by + 0.5 * head * dx);
      cairo_line_to(cr_, bx + 0.5 * head * dy, by + 0.5 * head * -dx);
      cairo_close_path(cr_);
      cairo_fill(cr_);
    }
  }

 private:
  static bool isLight(int row, int column) { return (row + column) % 2 == 0; }
  void fillSquare(int row, int column) {
    // Whole-pixel edges keep neighbouring squares free of blended seams at any side.
    const double left = std::round(column * q_), top = std::round(row * q_);
    cairo_rectangle(cr_, left, top, std::round((column + 1) * q_) - left, std::round((row + 1) * q_) - top);
    cairo_fill(cr_);
  }

  cairo_t* cr_;
  const BoardPicture& picture_;
  int side_;
  double q_;
};

// cairo's PNG writer calls this for each chunk of output, and the chunk is appended to the string
// passed as closure.
cairo_status_t appendToString(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

// Reads one hex digit at a time: '#0a1B2c' gives 0x0a1b2c.
std::optional<ColourKey> parseHexColour(std::string_view text) {
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  ColourKey key = 0;
  for (char c : text.substr(1)) {
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return std::nullopt;
    key = key * 16 + static_cast<ColourKey>(digit);
  }
  return key;
}

PictureResult<BoardCanvas> BoardCanvas::create(int side) {
  // cairo reports a failed surface through its status, not a null pointer, and that error surface
  // still has to be destroyed.
  if (side < kMinPictureSide || side > kMaxPictureSide) return PictureError{std::string(kExportFailedText)};
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return PictureError{std::string(kExportFailedText)};
  }
  return BoardCanvas(surface, side);
}

BoardCanvas::BoardCanvas(cairo_surface_t* surface, int side) : surface_(surface), side_(side) {}
// A moved-from canvas holds null surfaces, which its destructor and assignment skip.
BoardCanvas::BoardCanvas(BoardCanvas&& other) noexcept
    : surface_(std::exchange(other.surface_, nullptr)),
      side_(other.side_),
      labels_(std::exchange(other.labels_, nullptr)),
      labelsLight_(other.labelsLight_),
      labelsDark_(other.labelsDark_),
      labelsBlackAtBottom_(other.labelsBlackAtBottom_) {}
BoardCanvas& BoardCanvas::operator=(BoardCanvas&& other) noexcept {
  if (this != &other) {
    if (surface_ != nullptr) cairo_surface_destroy(surface_);
    if (labels_ != nullptr) cairo_surface_destroy(labels_);
    surface_ = std::exchange(other.surface_, nullptr);
    side_ = other.side_;
    labels_ = std::exchange(other.labels_, nullptr);
    labelsLight_ = other.labelsLight_;
    labelsDark_ = other.labelsDark_;
    labelsBlackAtBottom_ = other.labelsBlackAtBottom_;
  }
  return *this;
}
BoardCanvas::~BoardCanvas() {
  if (surface_ != nullptr) cairo_surface_destroy(surface_);
  if (labels_ != nullptr) cairo_surface_destroy(labels_);
}

// The side is fixed per canvas, so only the two colours and the orientation change the labels, and
// the layer is reused while they match. Otherwise the surface is cleared to transparent and
// redrawn, and the new look is recorded.
cairo_surface_t* BoardCanvas::coordinateLayer(const BoardPicture& picture) {
  if (labels_ != nullptr && labelsLight_ == picture.light && labelsDark_ == picture.dark &&
      labelsBlackAtBottom_ == picture.blackAtBottom) {
    return labels_;
  }
  if (labels_ == nullptr) labels_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side_, side_);
  cairo_t* cr = cairo_create(labels_);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  Painter(cr, picture, side_).coordinates();
  cairo_destroy(cr);
  cairo_surface_flush(labels_);
  labelsLight_ = picture.light;
  labelsDark_ = picture.dark;
  labelsBlackAtBottom_ = picture.blackAtBottom;
  return labels_;
}

// A bad FEN leaves the canvas as it was; otherwise the squares repaint it wholly. The flush makes
// the finished pixels ready for pixels() and png().
std::optional<PictureError> BoardCanvas::draw(const BoardPicture& picture, PieceArtwork& pieces) {
  const auto placement = readBoard(picture.fen);
  if (!placement) return PictureError{std::string(kBadFenPrefix) + picture.fen};
  cairo_t* cr = cairo_create(surface_);
  Painter painter(cr, picture, side_);
  painter.squares();
  painter.lastMove();
  cairo_set_source_surface(cr, coordinateLayer(picture), 0, 0);
  cairo_paint(cr);
  painter.pieces(*placement, pieces);
  painter.arrows();
  cairo_destroy(cr);
  cairo_surface_flush(surface_);
  return std::nullopt;
}

const std::uint32_t* BoardCanvas::pixels() const {
  return reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface_));
}

// cairo gives the stride in bytes, and this format uses four bytes per pixel.
int BoardCanvas::stride() const {
  return cairo_image_surface_get_stride(surface_) / 4;
}

std::string BoardCanvas::png() const {
  std::string bytes;
  if (cairo_surface_write_to_png_stream(surface_, &appendToString, &bytes) != CAIRO_STATUS_SUCCESS) return {};
  return bytes;
}

}  // namespace quorvel::io
