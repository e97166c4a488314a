#pragma once
// What the board and the picture export need from the settings to look right: the colour theme, the
// piece set and the board theme with its two square colours.

#include <string>

namespace quorvel::core {

struct Settings;

struct Appearance {
  std::string theme;
  std::string pieceSet;
  std::string boardTheme;
  std::string light;  // light-square colour
  std::string dark;   // dark-square colour
  bool operator==(const Appearance&) const = default;
};

// The square colours are those of the board theme with the record's key, or of the first theme
// (`classic`) when no theme has it.
Appearance appearanceOf(const Settings& settings);

}  // namespace quorvel::core
