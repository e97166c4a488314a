#include "game/annotations.h"

namespace quorvel::game {
namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

}  // namespace

std::string cleanComment(std::string_view text) {
  std::string cleaned;
  bool pendingSpace = false;
  for (char c : text) {
    if (c == '{' || c == '}') continue;
    if (isBlank(c)) {
      pendingSpace = !cleaned.empty();
      continue;
    }
    if (pendingSpace) cleaned += ' ';
    pendingSpace = false;
    cleaned += c;
  }
  return cleaned;
}

std::vector<int> withMoveGlyph(const std::vector<int>& nags, std::optional<int> glyph) {
  std::vector<int> result;
  if (glyph) result.push_back(*glyph);
  for (int nag : nags) {
    if (nag < 1 || nag > 6) result.push_back(nag);
  }
  return result;
}

}  // namespace quorvel::game
