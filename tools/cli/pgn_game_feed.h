#pragma once
// Splits PGN text that arrives piece by piece into games, as it arrives: the games are those that
// game::splitGames finds in the whole text, header for header and move for move, whatever the pieces.
//
// A game is complete once the header line of the next game begins, or at the end of the input. A reader
// that has nothing more to read for the moment may also take the game in progress when its movetext
// already ends with a result marker ("1-0", "0-1", "1/2-1/2", "*") outside comments and variations, as
// every game of a well-formed file does: a game typed or sent one at a time then goes on at once
// instead of waiting for the next one. (Text that still follows such a game before the next header line
// then makes a game of its own.)

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "game/pgn_reader.h"

namespace quorvel::cli {

class PgnGameFeed {
 public:
  // The games that the new bytes complete, in order.
  std::vector<game::RawGame> feed(std::string_view bytes);
  // The game in progress when it ends with a result marker (for a reader that found no more to read).
  std::vector<game::RawGame> takeFinished();
  // At the end of the input: what is left.
  std::vector<game::RawGame> finish();

 private:
  // Classifies the lines not looked at yet, the last one only `atEnd` if it has no line end; cuts
  // before a header line that follows movetext.
  void scan(bool atEnd);
  void movetextLine(std::string_view line);
  // Hands the text before `end` to the splitter and keeps what follows `from`.
  void cut(std::size_t end, std::size_t from);

  std::string pending_;  // from the start of the game in progress
  std::size_t scanned_ = 0;
  bool atStart_ = true;  // a byte-order mark may still open the input
  bool haveMovetext_ = false;
  // The movetext's lexical state at the end of the scanned lines.
  bool inComment_ = false;
  int variationDepth_ = 0;
  bool endsWithResult_ = false;
  std::vector<game::RawGame> games_;
};

}  // namespace quorvel::cli
