// Where the window opens: never larger than the work area, where it was left when that still fits.

#include "host/app/window_place.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quorvel::host {
namespace {

// Default width and height 1280×860, then minimum width and height 420×600, as the cases show: a
// remembered 200×100 window grows to 420×600.
constexpr WindowLimits kLimits{1280, 860, 420, 600};

TEST(WindowPlace, OpensInsideTheWorkArea) {
  struct Case {
    const char* what;
    std::optional<WindowPlace> remembered;
    Rect workArea;
    WindowPlace expected;
  };
  // Worked numbers. On a 1920×1080 area the default window is centred at ((1920−1280)/2,
  // (1080−860)/2) = (320, 110). On a second monitor starting at x 1920 and 1600 wide, x = 1920 +
  // (1600−1280)/2 = 2080 and y = (1000−860)/2 = 70. A window at x 1700 and 800 wide would end at
  // 2500, past 1920, so it moves left to 1920−800 = 1120.
  const Case cases[] = {
      {"first run on a large screen: default size, centred",
       std::nullopt,
       {0, 0, 1920, 1080},
       {{320, 110, 1280, 860}, false}},
      {"first run on a small screen: the work area, not more",
       std::nullopt,
       {0, 27, 1024, 573},
       {{0, 27, 1024, 573}, false}},
      {"first run on a panel-less 1024x600 screen",
       std::nullopt,
       {0, 0, 1024, 600},
       {{0, 0, 1024, 600}, false}},
      {"remembered place that fits",
       WindowPlace{{100, 50, 900, 700}, false},
       {0, 0, 1920, 1080},
       {{100, 50, 900, 700}, false}},
      {"remembered on a larger monitor: shrunk and moved back",
       WindowPlace{{1500, 900, 1600, 1000}, true},
       {0, 0, 1280, 800},
       {{0, 0, 1280, 800}, true}},
      {"remembered below the minimum",
       WindowPlace{{10, 10, 200, 100}, false},
       {0, 0, 1920, 1080},
       {{10, 10, 420, 600}, false}},
      {"partly off screen to the right",
       WindowPlace{{1700, 10, 800, 700}, false},
       {0, 0, 1920, 1080},
       {{1120, 10, 800, 700}, false}},
      {"on a second monitor's work area",
       std::nullopt,
       {1920, 0, 1600, 1000},
       {{2080, 70, 1280, 860}, false}},
  };
  // Each failure message names its case.
  for (const Case& c : cases)
    EXPECT_EQ(openingPlace(c.remembered, c.workArea, kLimits), c.expected) << c.what;
}

TEST(WindowPlace, StoredFormRoundTripsAndRefusesAnythingElse) {
  // A negative x and a set flag must survive writing and reading back.
  const WindowPlace place{{-20, 35, 1100, 720}, true};
  EXPECT_EQ(readWindowPlace(windowPlaceText(place)), place);
  // Refused inputs: empty text, an array, an empty object, zero width, a width given as a string,
  // an x of 1e12, and truncated JSON.
  for (const std::string text : {"", "[]", "{}", R"({"x":0,"y":0,"width":0,"height":600})",
                                 R"({"x":0,"y":0,"width":"800","height":600})",
                                 R"({"x":1e12,"y":0,"width":800,"height":600})", "{\"x\":"}) {
    EXPECT_EQ(readWindowPlace(text), std::nullopt) << text;
  }
  // A stored place without the flag reads as false.
  EXPECT_EQ(readWindowPlace(R"({"x":1,"y":2,"width":800,"height":600})"),
            (WindowPlace{{1, 2, 800, 600}, false}));
}

}  // namespace
}  // namespace quorvel::host
