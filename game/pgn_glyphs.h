#pragma once
// The fixed glyph tables of PGN: move suffixes as Numeric Annotation Glyphs, and the NAG the writer
// adds for a move classification.

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

namespace quorvel::game {

// NAGs 1 to 6 judge the quality of a move (! ? !! ?? !? ?!); a node holds at most one of them.
constexpr bool isMoveQualityNag(int nag) {
  return nag >= 1 && nag <= 6;
}

// The NAG of a move suffix, or none for a suffix outside the table.
constexpr std::optional<int> nagOfSuffix(std::string_view suffix) {
  if (suffix == "!") return 1;
  if (suffix == "?") return 2;
  if (suffix == "!!") return 3;
  if (suffix == "??") return 4;
  if (suffix == "!?") return 5;
  if (suffix == "?!") return 6;
  return std::nullopt;
}

// The NAG written for a classified move without a move-quality NAG of its own.
constexpr std::optional<int> nagOfCategory(std::string_view category) {
  if (category == "brilliant") return 3;
  if (category == "great") return 1;
  if (category == "inaccuracy") return 6;
  if (category == "mistake" || category == "miss") return 2;
  if (category == "blunder") return 4;
  return std::nullopt;
}

// The reader's rule: a move-quality NAG replaces the one already there; no NAG is held twice.
inline void addNag(std::vector<int>& nags, int nag) {
  if (isMoveQualityNag(nag)) std::erase_if(nags, isMoveQualityNag);
  if (std::find(nags.begin(), nags.end(), nag) == nags.end()) nags.push_back(nag);
}

}  // namespace quorvel::game
