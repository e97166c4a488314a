/*
 * Builds an opening book from tab-separated rows of ECO code, name and SAN moves, and answers by
 * the position key of a FEN. parse replays each row with IndexBuilder, collecting a name per final
 * position and the distinct book moves per position. It then lays them out flat: every key and
 * move text in text_, positions_ sorted by key, each with a contiguous range in moves_ and an
 * optional slot in names_. find binary-searches positions_, so the sort order must hold; addMove
 * keeps it and shifts the later ranges. continuations plays each book move to name where it leads.
 */
#include "openings/opening_index.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <unordered_map>
#include <utility>

#include "chess/move_text.h"
#include "chess/position.h"
#include "openings/position_key.h"
#include "openings/san_collator.h"

namespace quorvel::openings {
namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// The SAN tokens of a moves field: move numbers ("12." or "12...") become blanks.
std::vector<std::string_view> sanTokens(std::string_view moves) {
  std::vector<std::string_view> tokens;
  std::size_t i = 0;
  while (i < moves.size()) {
    while (i < moves.size() && isSpace(moves[i])) ++i;
    std::size_t start = i;
    while (i < moves.size() && !isSpace(moves[i])) {
      if (std::isdigit(static_cast<unsigned char>(moves[i]))) {
        std::size_t end = i;
        while (end < moves.size() && std::isdigit(static_cast<unsigned char>(moves[end]))) ++end;
        if (end < moves.size() && moves[end] == '.') {
          if (i > start) tokens.push_back(moves.substr(start, i - start));
          while (end < moves.size() && moves[end] == '.') ++end;
          i = start = end;
          continue;
        }
        i = end;
        continue;
      }
      ++i;
    }
    if (i > start) tokens.push_back(moves.substr(start, i - start));
  }
  return tokens;
}

struct Row {
  std::string_view eco, name, moves;
};

// The first three tab-separated fields of a line, or none when one is missing or empty.
std::optional<Row> splitRow(std::string_view line) {
  std::string_view fields[3];
  std::size_t from = 0;
  for (int k = 0; k < 3; ++k) {
    // After a last field with no tab, from is one past the end, so a missing second or third field
    // gives none; fields after the third are ignored.
    if (from > line.size()) return std::nullopt;
    std::size_t tab = line.find('\t', from);
    std::size_t end = tab == std::string_view::npos ? line.size() : tab;
    fields[k] = line.substr(from, end - from);
    if (fields[k].empty()) return std::nullopt;
    from = tab == std::string_view::npos ? line.size() + 1 : tab + 1;
  }
  return Row{fields[0], fields[1], fields[2]};
}

BookMove bookMoveOf(const chess::Position& position, const chess::PlayedMove& played) {
  std::string uci = chess::uciText(played.move, position.castling960());
  // Only the castling mode is read from the position; the UCI text's first four characters split
  // into from and to squares, and a fifth is the promotion letter.
  BookMove move{played.san, uci.substr(0, 2), uci.substr(2, 2), std::nullopt};
  if (uci.size() > 4) move.promotion = uci[4];
  return move;
}

// Follows the rows with one rules position: each row rewinds it to the moves it shares with the row
// before, so shared beginnings are played once per change of line, never parsed from FEN.
class IndexBuilder {
 public:
  IndexBuilder() { keys_.push_back(positionKey(cursor_.fen())); }

  // The key of the position at the end of the row's moves, or none when one of them is illegal. `add`
  // hears every move played from a prefix no earlier row had, with the key before it.
  template <class Add>
  std::optional<std::string> follow(const std::vector<std::string_view>& tokens, Add add) {
    // Example: after "e4 e5 Nf3", the row "e4 c5" keeps e4, unplays Nf3 and e5, then plays c5.
    std::size_t common = 0;
    while (common < played_.size() && common < tokens.size() && played_[common] == tokens[common]) ++common;
    while (played_.size() > common) {
      cursor_.unplay();
      played_.pop_back();
      keys_.pop_back();
      prefixes_.pop_back();
    }
    for (std::size_t i = common; i < tokens.size(); ++i) {
      std::string prefix = prefixes_.empty() ? std::string() : prefixes_.back() + ' ';
      prefix.append(tokens[i]);
      // played_, keys_ and prefixes_ grow only after a move succeeds; moves before an illegal one
      // have already reached add.
      auto done = chess::playText(cursor_, tokens[i]);
      if (!done) return std::nullopt;
      // The memo keys on the whole prefix, so a line reached again after other rows in between
      // reuses its key and is not reported to add a second time.
      auto seen = memo_.find(prefix);
      if (seen == memo_.end()) {
        std::string before = keys_.back();
        add(before, bookMoveOf(cursor_, *done));
        seen = memo_.emplace(prefix, positionKey(cursor_.fen())).first;
      }
      played_.push_back(tokens[i]);
      keys_.push_back(seen->second);
      prefixes_.push_back(std::move(prefix));
    }
    return keys_.back();
  }

 private:
  // played_ holds views into the parsed text, which must outlive the builder; keys_ is always one
  // longer than played_.
  chess::Position cursor_;
  std::vector<std::string_view> played_;
  std::vector<std::string> keys_;      // keys_[i]: after i tokens
  std::vector<std::string> prefixes_;  // prefixes_[i]: the first i + 1 tokens joined by blanks
  // Whole prefix text to the key of the position after it.
  std::unordered_map<std::string, std::string> memo_;
};

// A named position while the index is built.
struct Named {
  OpeningName opening;
  std::size_t plies = 0;
};

void nameOnce(std::unordered_map<std::string, Named>& named, const std::string& key, std::string_view eco,
              std::string_view name, std::size_t plies) {
  auto found = named.find(key);
  // A position reached by rows of different lengths keeps the name of the longest row; among equal
  // lengths the first row wins.
  if (found != named.end() && found->second.plies >= plies) return;
  named[key] = Named{OpeningName{std::string(eco), std::string(name)}, plies};
}

void addOnce(std::vector<BookMove>& list, BookMove move) {
  // Duplicates are judged by SAN alone, and the first one's place in the order stays.
  if (std::none_of(list.begin(), list.end(), [&](const BookMove& m) { return m.san == move.san; })) {
    list.push_back(std::move(move));
  }
}

}  // namespace

std::string displayText(const OpeningName& opening) {
  return opening.eco + " \u00b7 " + opening.name;
}

OpeningIndex OpeningIndex::parse(std::string_view text) {
  std::unordered_map<std::string, Named> named;
  std::unordered_map<std::string, std::vector<BookMove>> moves;
  {
    IndexBuilder builder;
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      std::string_view line = text.substr(start, end - start);
      start = end + 1;
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      std::optional<Row> row = splitRow(line);
      // Rows with a missing or empty field, and the header row whose first field is "eco", are
      // skipped.
      if (!row || row->eco == "eco") continue;
      std::vector<std::string_view> tokens = sanTokens(row->moves);
      std::optional<std::string> key = builder.follow(
          tokens,
          [&moves](const std::string& before, BookMove move) { addOnce(moves[before], std::move(move)); });
      // A row with an illegal move names nothing, though its earlier moves were still recorded.
      if (key) nameOnce(named, *key, row->eco, row->name, tokens.size());
    }
  }

  // The flat layout: every key once, sorted; each distinct name once.
  std::vector<std::string_view> keys;
  keys.reserve(named.size() + moves.size());
  std::size_t keyBytes = 0;
  for (const auto& [key, entry] : named) keys.push_back(key);
  for (const auto& [key, list] : moves) {
    if (!named.contains(key)) keys.push_back(key);
  }
  std::sort(keys.begin(), keys.end());
  std::size_t moveCount = 0;
  for (std::string_view key : keys) keyBytes += key.size();
  for (const auto& [key, list] : moves) moveCount += list.size();

  OpeningIndex index;
  // A size estimate: every key plus about eight bytes of text per move.
  index.text_.reserve(keyBytes + moveCount * 8);
  index.positions_.reserve(keys.size());
  index.moves_.reserve(moveCount);
  std::map<std::pair<std::string_view, std::string_view>, std::int32_t> nameSlots;
  for (std::string_view key : keys) {
    PositionEntry entry{static_cast<std::uint32_t>(index.text_.size()),
                        static_cast<std::uint32_t>(key.size()),
                        static_cast<std::uint32_t>(index.moves_.size()), 0, -1};
    index.text_.append(key);
    if (auto found = named.find(std::string(key)); found != named.end()) {
      const OpeningName& opening = found->second.opening;
      // Equal (eco, name) pairs share one slot in names_; the views in nameSlots point into named,
      // which lives until the function returns.
      auto [slot, added] = nameSlots.try_emplace({opening.eco, opening.name}, index.names_.size());
      if (added) index.names_.push_back(opening);
      entry.name = slot->second;
      ++index.namedCount_;
    }
    if (auto found = moves.find(std::string(key)); found != moves.end()) {
      for (const BookMove& move : found->second) {
        // With at equal to the end, storeMove appends; a move that does not fit is left out and
        // not counted.
        if (index.storeMove(move, index.moves_.size())) ++entry.moveCount;
      }
    }
    index.positions_.push_back(entry);
  }
  // The names' texts were copied from `named`, whose strings go now; the copies stay.
  return index;
}

std::string_view OpeningIndex::keyOf(const PositionEntry& entry) const {
  return std::string_view(text_).substr(entry.keyStart, entry.keyLength);
}

// Relies on positions_ staying sorted by key text.
const OpeningIndex::PositionEntry* OpeningIndex::find(std::string_view key) const {
  auto found = std::lower_bound(
      positions_.begin(), positions_.end(), key,
      [this](const PositionEntry& entry, std::string_view wanted) { return keyOf(entry) < wanted; });
  if (found == positions_.end() || keyOf(*found) != key) return nullptr;
  return &*found;
}

bool OpeningIndex::storeMove(const BookMove& move, std::size_t at) {
  constexpr std::size_t kLongest = 255;
  // Lengths must fit the one-byte fields; the three texts are appended back to back and read back
  // by moveAt.
  if (move.san.size() > kLongest || move.from.size() > kLongest || move.to.size() > kLongest) return false;
  MoveEntry entry{static_cast<std::uint32_t>(text_.size()), static_cast<std::uint8_t>(move.san.size()),
                  static_cast<std::uint8_t>(move.from.size()), static_cast<std::uint8_t>(move.to.size()),
                  move.promotion.value_or('\0')};
  text_ += move.san;
  text_ += move.from;
  text_ += move.to;
  // Inserting shifts the entries after at, so a caller inserting inside moves_ must raise the
  // later positions' firstMove.
  moves_.insert(moves_.begin() + static_cast<std::ptrdiff_t>(at), entry);
  return true;
}

BookMove OpeningIndex::moveAt(const MoveEntry& move) const {
  std::string_view text = std::string_view(text_).substr(move.textStart);
  BookMove result{std::string(text.substr(0, move.sanLength)),
                  std::string(text.substr(move.sanLength, move.fromLength)),
                  std::string(text.substr(move.sanLength + move.fromLength, move.toLength)), std::nullopt};
  if (move.promotion != '\0') result.promotion = move.promotion;
  return result;
}

void OpeningIndex::addMove(std::string_view fen, BookMove move) {
  const std::string key = positionKey(fen);
  auto at = std::lower_bound(
      positions_.begin(), positions_.end(), std::string_view(key),
      [this](const PositionEntry& entry, std::string_view wanted) { return keyOf(entry) < wanted; });
  if (at == positions_.end() || keyOf(*at) != key) {
    // A new position gets an empty range at the place its key sorts into, starting where the next
    // position's moves start; its key text goes to the end of text_, since only positions_ is kept
    // sorted.
    const auto firstMove = at == positions_.end() ? moves_.size() : at->firstMove;
    PositionEntry entry{static_cast<std::uint32_t>(text_.size()), static_cast<std::uint32_t>(key.size()),
                        static_cast<std::uint32_t>(firstMove), 0, -1};
    text_ += key;
    at = positions_.insert(at, entry);
  }
  for (std::uint32_t i = 0; i < at->moveCount; ++i) {
    const MoveEntry& existing = moves_[at->firstMove + i];
    // A SAN already listed for this position leaves the index unchanged.
    if (std::string_view(text_).substr(existing.textStart, existing.sanLength) == move.san) return;
  }
  if (!storeMove(move, at->firstMove + at->moveCount)) return;
  ++at->moveCount;
  // Every later range moved up by one with the insert in storeMove.
  for (auto later = at + 1; later != positions_.end(); ++later) ++later->firstMove;
}

const OpeningName* OpeningIndex::lookup(std::string_view fen) const {
  const PositionEntry* entry = find(positionKey(fen));
  return entry == nullptr || entry->name < 0 ? nullptr : &names_[static_cast<std::size_t>(entry->name)];
}

const OpeningName* OpeningIndex::lookupPath(std::span<const std::string> fens) const {
  // Searches from the last FEN back, so the deepest named position of the path wins; an empty path
  // gives null.
  for (auto fen = fens.rbegin(); fen != fens.rend(); ++fen) {
    if (const OpeningName* opening = lookup(*fen)) return opening;
  }
  return nullptr;
}

std::vector<BookMove> OpeningIndex::bookMoves(std::string_view fen) const {
  std::vector<BookMove> result;
  const PositionEntry* entry = find(positionKey(fen));
  if (entry == nullptr) return result;
  result.reserve(entry->moveCount);
  for (std::uint32_t i = 0; i < entry->moveCount; ++i) result.push_back(moveAt(moves_[entry->firstMove + i]));
  return result;
}

std::vector<Continuation> OpeningIndex::continuations(std::string_view fen,
                                                      const SanCollator& collator) const {
  std::vector<Continuation> result;
  std::vector<BookMove> moves = bookMoves(fen);
  if (moves.empty()) return result;
  for (BookMove& move : moves) {
    Continuation next{std::move(move), std::nullopt};
    // A FEN the rules refuse has no continuations worth naming; the move itself still shows.
    auto read = chess::readFen(fen, chess::FenReadOptions{.completeFields = true});
    if (const auto* setup = std::get_if<chess::Setup>(&read)) {
      // Each book move is played on a fresh position from the FEN, and the name found after it, if
      // any, goes with the move.
      chess::Position position = chess::Position::fromSetup(*setup);
      if (chess::playText(position, next.move.san, true)) {
        if (const OpeningName* opening = lookup(position.fen())) next.opening = *opening;
      }
    }
    result.push_back(std::move(next));
  }
  // Stable, so moves the collator treats as equal keep their book order.
  std::stable_sort(result.begin(), result.end(), [&collator](const Continuation& a, const Continuation& b) {
    return collator.less(a.move.san, b.move.san);
  });
  return result;
}

}  // namespace quorvel::openings
