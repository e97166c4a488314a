/*
 * Writes moves as text: target square names, UCI strings and a small JSON object for coordinate
 * moves.
 */
#include "chess/move.h"

namespace quorvel::chess {

namespace {

std::string jsonString(std::string_view s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + '"';
}

}  // namespace

// With castlesOntoRook, a castle is named by the rook's starting square, king takes rook;
// otherwise by the king's destination.
std::string targetSquareName(const Move& m, bool castlesOntoRook) {
  return squareName(m.isCastle() && castlesOntoRook ? m.rookFrom : m.to);
}

std::string uciText(const Move& m, bool castlesOntoRook) {
  std::string out = squareName(m.from) + targetSquareName(m, castlesOntoRook);
  if (m.promotion) out += pieceLetter(m.promotionType());
  return out;
}

std::string coordinateMoveJson(const CoordinateMove& record) {
  std::string out = "{\"from\":" + jsonString(record.from) + ",\"to\":" + jsonString(record.to);
  // The promotion key appears only when set, as a one-character string.
  if (record.promotion) out += ",\"promotion\":" + jsonString(std::string(1, *record.promotion));
  return out + "}";
}

}  // namespace quorvel::chess
