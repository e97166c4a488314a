#pragma once
// The opening index: the name of every position the opening list names, and the moves the list plays
// from each position (the opening book). Built once from the list's text, read only afterwards; the
// build owns its rules objects, so it may run on a thread of its own and be handed over whole.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::openings {

struct OpeningName {
  std::string eco;
  std::string name;
  bool operator==(const OpeningName&) const = default;
};

// "B01 · Scandinavian Defense".
std::string displayText(const OpeningName& opening);

struct BookMove {
  std::string san;  // as the rules write it
  std::string from;
  std::string to;
  std::optional<char> promotion;
  bool operator==(const BookMove&) const = default;
};

// A book move with the name of the position it leads to.
struct Continuation {
  BookMove move;
  std::optional<OpeningName> opening;
};

class SanCollator;

class OpeningIndex {
 public:
  // Every row whose fields are all present; a row with an illegal move names nothing, but the legal
  // moves before it stay in the book. A position reached by several rows carries the name of the row
  // with the most moves, the earlier row on equal length.
  static OpeningIndex parse(std::string_view text);

  // Adds the move under the FEN's position unless a move with the same SAN is already there (or one of
  // its texts is longer than 255 bytes, which no move the rules write is).
  void addMove(std::string_view fen, BookMove move);

  const OpeningName* lookup(std::string_view fen) const;
  // The name of the last FEN of the list (root first) that has one.
  const OpeningName* lookupPath(std::span<const std::string> fens) const;
  // The book moves from the FEN's position, in the order the list first plays them.
  std::vector<BookMove> bookMoves(std::string_view fen) const;
  // The book moves, each with the name of the position after it, sorted by their SAN with `collator`.
  std::vector<Continuation> continuations(std::string_view fen, const SanCollator& collator) const;

  // Number of named positions.
  std::size_t size() const { return namedCount_; }

 private:
  // The index is held for the whole run, so it is laid out flat: position keys and move texts in one
  // block of text, a record per position sorted by key, the moves of each position side by side, and
  // each distinct name once.
  struct PositionEntry {
    std::uint32_t keyStart = 0;
    std::uint32_t keyLength = 0;
    std::uint32_t firstMove = 0;
    std::uint32_t moveCount = 0;
    std::int32_t name = -1;  // into names_
  };
  struct MoveEntry {
    std::uint32_t textStart = 0;  // SAN, from and to, one after the other
    std::uint8_t sanLength = 0;
    std::uint8_t fromLength = 0;
    std::uint8_t toLength = 0;
    char promotion = 0;  // 0: none
  };
  std::string_view keyOf(const PositionEntry& entry) const;
  // The entry of the key, or null.
  const PositionEntry* find(std::string_view key) const;
  BookMove moveAt(const MoveEntry& move) const;
  // Writes the move's texts and puts its record at `at`; false for a text too long for its record.
  bool storeMove(const BookMove& move, std::size_t at);

  std::string text_;
  std::vector<PositionEntry> positions_;
  std::vector<MoveEntry> moves_;
  std::vector<OpeningName> names_;
  std::size_t namedCount_ = 0;
};

}  // namespace quorvel::openings
