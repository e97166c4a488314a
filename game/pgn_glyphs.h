#pragma once
// The fixed glyph tables of PGN: move suffixes as Numeric Annotation Glyphs, and the NAG the writer
// adds for a move classification.

#include <algorithm>
#include <array>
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

// The review's categories with their Italian labels and the NAG a classified move is written with
// (none for `best` and `good`). A move the program marked carries, besides that NAG, the label and a full
// stop as the first words of its comment ("Mancata vittoria."), so that a person reading the file tells
// `mistake` from `miss`, and a reader tells the program's marks from a person's.
struct CategoryMark {
  std::string_view category;
  std::string_view label;
  std::optional<int> nag;
};
inline constexpr std::array<CategoryMark, 8> kCategoryMarks{{
    {"brilliant", "Brillante", 3},
    {"great", "Ottima", 1},
    {"best", "Migliore", std::nullopt},
    {"good", "Buona", std::nullopt},
    {"inaccuracy", "Imprecisione", 6},
    {"mistake", "Errore", 2},
    {"miss", "Mancata vittoria", 2},
    {"blunder", "Svista", 4},
}};

constexpr const CategoryMark* categoryMark(std::string_view category) {
  for (const CategoryMark& mark : kCategoryMarks) {
    if (mark.category == category) return &mark;
  }
  return nullptr;
}

// The NAG written for a classified move without a move-quality NAG of its own.
constexpr std::optional<int> nagOfCategory(std::string_view category) {
  const CategoryMark* mark = categoryMark(category);
  return mark ? mark->nag : std::nullopt;
}

// The reader's rule: a move-quality NAG replaces the one already there; no NAG is held twice.
inline void addNag(std::vector<int>& nags, int nag) {
  if (isMoveQualityNag(nag)) std::erase_if(nags, isMoveQualityNag);
  if (std::find(nags.begin(), nags.end(), nag) == nags.end()) nags.push_back(nag);
}

}  // namespace quorvel::game
