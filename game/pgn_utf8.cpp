/*
 * Judges UTF-8 one sequence at a time through a single length rule. The validator stops at the
 * first sequence that breaks it, and the repair swaps each offending byte for the replacement
 * character and goes on.
 */
#include "game/pgn_utf8.h"

#include <cstdint>
#include <cstring>

namespace quorvel::game {

namespace {

bool isContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

}  // namespace

std::size_t utf8SequenceLength(std::string_view text, std::size_t pos) {
  const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byteAt(pos);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80;  // bounds of the second byte, which rule out overlongs and surrogates
  unsigned char high = 0xBF;
  // 0xC0 and 0xC1 are left out as leads because any two-byte form they start is overlong.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // For example E0 80 80 is rejected: after E0 the second byte must be at least 0xA0, or the
    // code point would fit in two bytes.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // Length is checked before any byte past the lead is read, so a sequence cut off by the text's
  // end is ill-formed.
  if (pos + length > text.size()) return 0;
  const unsigned char second = byteAt(pos + 1);
  if (second < low || second > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (!isContinuation(byteAt(pos + i))) return 0;
  }
  return length;
}

bool isValidUtf8(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    // Most PGN text is ASCII: skip it eight bytes at a time.
    std::uint64_t word = 0;
    if (pos + sizeof word <= text.size()) {
      std::memcpy(&word, text.data() + pos, sizeof word);
      // All eight high bits clear means eight ASCII bytes; a word with any set falls through to
      // one byte at a time.
      if ((word & 0x8080808080808080ULL) == 0) {
        pos += sizeof word;
        continue;
      }
    }
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++pos;
      continue;
    }
    const std::size_t length = utf8SequenceLength(text, pos);
    if (length == 0) return false;
    pos += length;
  }
  return true;
}

std::string repairUtf8(std::string_view text) {
  if (isValidUtf8(text)) return std::string(text);
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string repaired;
  repaired.reserve(text.size() + 16);
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t length = utf8SequenceLength(text, pos);
    if (length == 0) {
      repaired += kReplacement;
      // Only the lead byte is consumed, so each stray continuation byte after it gets a
      // replacement of its own on the next passes.
      ++pos;
    } else {
      repaired.append(text, pos, length);
      pos += length;
    }
  }
  return repaired;
}

}  // namespace quorvel::game
