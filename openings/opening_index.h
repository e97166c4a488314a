#pragma once
// The opening index: the name of every position the opening list names, and the moves the list plays
// from each position (the opening book). Built once from the list's text, read only afterwards; the
// build owns its rules objects, so it may run on a thread of its own and be handed over whole.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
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

  // Adds the move under the FEN's position unless a move with the same SAN is already there.
  void addMove(std::string_view fen, BookMove move);

  const OpeningName* lookup(std::string_view fen) const;
  // The name of the last FEN of the list (root first) that has one.
  const OpeningName* lookupPath(std::span<const std::string> fens) const;
  // The book moves from the FEN's position, in the order the list first plays them.
  std::span<const BookMove> bookMoves(std::string_view fen) const;
  // The book moves, each with the name of the position after it, sorted by their SAN with `collator`.
  std::vector<Continuation> continuations(std::string_view fen, const SanCollator& collator) const;

  // Number of named positions.
  std::size_t size() const { return byKey_.size(); }

 private:
  struct Named {
    OpeningName opening;
    std::size_t plies = 0;
  };
  void name(const std::string& key, std::string_view eco, std::string_view name, std::size_t plies);

  std::unordered_map<std::string, Named> byKey_;
  std::unordered_map<std::string, std::vector<BookMove>> moves_;
};

}  // namespace quorvel::openings
