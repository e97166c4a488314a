/*
 * Reads and writes the remembered window place as a JSON object and works out where the window
 * opens. readWindowPlace accepts the place only when x, y, width and height are all integers
 * within ±100000 and the size is positive. A missing or non-boolean "maximized" counts as false.
 * openingPlace first limits the size to the work area, then moves the remembered or centred
 * position inside it with fitInside.
 */
#include "host/app/window_place.h"

#include <algorithm>

#include "core/storage/stored_value.h"

namespace quorvel::host {
namespace {

// Positions and sizes beyond any screen are not ours.
constexpr int kLargest = 100'000;

// Gives none for a missing key, a non-integer (1.5, say) or a value beyond ±kLargest, so the cast
// to int cannot overflow.
std::optional<int> whole(const core::StoredJson& json, const char* name) {
  const auto found = json.find(name);
  if (found == json.end() || !found->is_number_integer()) return std::nullopt;
  const auto value = found->get<long long>();
  if (value < -kLargest || value > kLargest) return std::nullopt;
  return static_cast<int>(value);
}

// Moves [start, start + length) inside [low, low + room), keeping its length when it fits.
int fitInside(int start, int length, int low, int room) {
  // Example: start 1900, length 800, low 0, room 1920 gives min(1900, 1120) = 1120, then max(0,
  // 1120) = 1120. When length exceeds room, low wins.
  return std::max(low, std::min(start, low + room - length));
}

}  // namespace

std::optional<WindowPlace> readWindowPlace(std::string_view text) {
  // Exceptions are turned off, so malformed text fails the is_object test below instead of
  // throwing.
  const core::StoredJson json = core::StoredJson::parse(text.begin(), text.end(), nullptr, false);
  if (!json.is_object()) return std::nullopt;
  const auto x = whole(json, "x");
  const auto y = whole(json, "y");
  const auto width = whole(json, "width");
  const auto height = whole(json, "height");
  const auto maximized = json.find("maximized");
  if (!x || !y || !width || !height || *width <= 0 || *height <= 0) return std::nullopt;
  return WindowPlace{{*x, *y, *width, *height},
                     maximized != json.end() && maximized->is_boolean() && maximized->get<bool>()};
}

std::string windowPlaceText(const WindowPlace& place) {
  return core::StoredJson{{"x", place.frame.x},
                          {"y", place.frame.y},
                          {"width", place.frame.width},
                          {"height", place.frame.height},
                          {"maximized", place.maximized}}
      .dump();
}

WindowPlace openingPlace(const std::optional<WindowPlace>& remembered, const Rect& workArea,
                         const WindowLimits& limits) {
  const int wanted = remembered ? remembered->frame.width : limits.defaultWidth;
  const int wantedHeight = remembered ? remembered->frame.height : limits.defaultHeight;
  // Example: minWidth 800 and a remembered width of 600 give 800. With a work area 700 wide the
  // result is 700, so the area beats the minimum.
  const int width = std::min(std::max(limits.minWidth, wanted), workArea.width);
  const int height = std::min(std::max(limits.minHeight, wantedHeight), workArea.height);
  // Centring: an area at x 0 and 1920 wide, with a window 1200 wide, gives x = 360. A remembered
  // position replaces this below.
  int x = workArea.x + (workArea.width - width) / 2;
  int y = workArea.y + (workArea.height - height) / 2;
  if (remembered) {
    x = remembered->frame.x;
    y = remembered->frame.y;
  }
  x = fitInside(x, width, workArea.x, workArea.width);
  y = fitInside(y, height, workArea.y, workArea.height);
  return WindowPlace{{x, y, width, height}, remembered && remembered->maximized};
}

}  // namespace quorvel::host
