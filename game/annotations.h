#pragma once
// The text rules for a node's comment and move-quality glyph as the user edits them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::game {

// Braces removed, each run of white space made one space, ends trimmed.
std::string cleanComment(std::string_view text);

// The NAGs without the move-quality glyphs 1 to 6, with `glyph` put in front when given.
std::vector<int> withMoveGlyph(const std::vector<int>& nags, std::optional<int> glyph);

}  // namespace quorvel::game
