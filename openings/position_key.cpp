/*
 * Copies at most four FEN fields and joins them with one blank, so runs of spaces collapse. For
 * example, "… w KQkq - 0 1" keeps everything up to "-" and drops both counters.
 */
#include "openings/position_key.h"

namespace quorvel::openings {

std::string positionKey(std::string_view fen) {
  std::string key;
  key.reserve(fen.size());
  int fields = 0;
  std::size_t i = 0;
  while (i < fen.size() && fields < 4) {
    while (i < fen.size() && fen[i] == ' ') ++i;
    std::size_t end = fen.find(' ', i);
    if (end == std::string_view::npos) end = fen.size();
    if (end == i) break;
    if (fields > 0) key += ' ';
    key.append(fen.substr(i, end - i));
    ++fields;
    i = end;
  }
  return key;
}

}  // namespace quorvel::openings
