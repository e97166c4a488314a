#pragma once
// Where the window opens: the size and position it had when it last closed, kept in the data folder, made
// to fit the monitor's work area; the first time the default size, shrunk to the work area and centred.

#include <optional>
#include <string>
#include <string_view>

namespace quorvel::host {

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Rect&) const = default;
};

struct WindowPlace {
  Rect frame;  // position and size, in the screen's logical pixels
  bool maximized = false;
  bool operator==(const WindowPlace&) const = default;
};

struct WindowLimits {
  int defaultWidth;
  int defaultHeight;
  int minWidth;
  int minHeight;
};

// The stored form, JSON: {"x","y","width","height","maximized"}. None for anything else.
std::optional<WindowPlace> readWindowPlace(std::string_view text);
std::string windowPlaceText(const WindowPlace& place);

// The place to open at, inside `workArea`: the remembered size (at least the minimum) no larger than the
// area, at the remembered position moved inside the area; without one, the default size so limited and
// centred. The work area wins over the minimum: a window never opens larger than the screen shows.
WindowPlace openingPlace(const std::optional<WindowPlace>& remembered, const Rect& workArea,
                         const WindowLimits& limits);

}  // namespace quorvel::host
