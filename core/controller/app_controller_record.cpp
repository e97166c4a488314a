// The game record as the moves tab edits it: header fields, and the archive exported as one PGN file.

#include <string>

#include "core/controller/app_controller.h"
#include "game/pgn_writer.h"

namespace quorvel::core {
namespace {

// Covers tab, newline and the other bytes below 0x20, plus DEL.
bool isLineBreakOrControl(unsigned char c) {
  return c < 0x20 || c == 0x7f;
}

// Cuts at most `limit` bytes without splitting a UTF-8 sequence.
std::string cutUtf8(std::string text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text;
}

}  // namespace

bool AppController::fullReviewRunning() const {
  return seams_.review != nullptr && seams_.review->fullReviewRunning();
}

// Control bytes become spaces, and copying stops a few bytes past the limit to bound the work. The
// value is trimmed and cut to `kMaxHeaderValueBytes`. Trailing spaces are trimmed again because
// the cut can expose them. Text that is all spaces or controls gives an empty value.
std::string AppController::cleanHeaderValue(std::string_view text) {
  std::string value;
  value.reserve(std::min(text.size(), kMaxHeaderValueBytes + 4));
  for (char c : text) {
    if (value.size() > kMaxHeaderValueBytes + 4) break;
    value += isLineBreakOrControl(static_cast<unsigned char>(c)) ? ' ' : c;
  }
  const std::size_t first = value.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  value = value.substr(first, value.find_last_not_of(' ') - first + 1);
  value = cutUtf8(std::move(value), kMaxHeaderValueBytes);
  while (!value.empty() && value.back() == ' ') value.pop_back();
  return value;
}

void AppController::editHeader(std::string_view tag, std::string_view text) {
  std::string value = cleanHeaderValue(text);
  // A missing tag compares as empty, so clearing an absent tag changes nothing.
  if (state_.headers().get(tag).value_or("") == value) return;
  state_.setHeader(tag, value);
}

std::string AppController::exportArchivePgn() const {
  std::string out;
  // Stored games that fail to rebuild are skipped. Each game after the first is preceded by an
  // extra newline.
  for (const ArchiveEntry& entry : archive_.list()) {
    std::optional<game::GameState> game = game::GameState::fromJSON(entry.game.value(), gameContext_);
    if (!game) continue;
    if (!out.empty()) out += '\n';
    out += game::exportPgnText(*game);
  }
  return out;
}

}  // namespace quorvel::core
