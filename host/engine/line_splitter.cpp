/*
 * Splits the incoming chunks at '\n' and carries an unfinished line in partial_ between calls.
 * When a line would pass the cap, dropping_ discards bytes up to the next '\n', then resets.
 */
#include "host/engine/line_splitter.h"

#include <utility>

namespace quorvel::host {

void LineSplitter::feed(std::string_view bytes, const std::function<bool(std::string line)>& onLine) {
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    const std::string_view piece = bytes.substr(0, end);
    if (!dropping_) {
      // Example: cap 10, 8 bytes held and a 5-byte piece give 13 > 10, so the line is dropped. The
      // swap frees its buffer.
      if (partial_.size() + piece.size() > maxLineBytes_) {
        dropping_ = true;
        std::string().swap(partial_);
      } else {
        partial_.append(piece);
      }
    }
    if (end == std::string_view::npos) return;
    bytes.remove_prefix(end + 1);
    const bool dropped = std::exchange(dropping_, false);
    std::string line = std::exchange(partial_, {});
    if (dropped) continue;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!onLine(std::move(line))) return;
  }
}

}  // namespace quorvel::host
