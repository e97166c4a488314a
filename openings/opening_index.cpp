#include "openings/opening_index.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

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
    if (from > line.size()) return std::nullopt;
    std::size_t tab = line.find('\t', from);
    std::size_t end = tab == std::string_view::npos ? line.size() : tab;
    fields[k] = line.substr(from, end - from);
    if (fields[k].empty()) return std::nullopt;
    from = tab == std::string_view::npos ? line.size() + 1 : tab + 1;
  }
  return Row{fields[0], fields[1], fields[2]};
}

BookMove bookMoveOf(const chess::Position& position, const chess::Position::PlayedMove& played) {
  std::string uci = position.uciOf(played.move);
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
      auto done = cursor_.playText(tokens[i]);
      if (!done) return std::nullopt;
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
  chess::Position cursor_;
  std::vector<std::string_view> played_;
  std::vector<std::string> keys_;      // keys_[i]: after i tokens
  std::vector<std::string> prefixes_;  // prefixes_[i]: the first i + 1 tokens joined by blanks
  std::unordered_map<std::string, std::string> memo_;
};

}  // namespace

std::string displayText(const OpeningName& opening) {
  return opening.eco + " \u00b7 " + opening.name;
}

OpeningIndex OpeningIndex::parse(std::string_view text) {
  OpeningIndex index;
  IndexBuilder builder;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::optional<Row> row = splitRow(line);
    if (!row || row->eco == "eco") continue;
    std::vector<std::string_view> tokens = sanTokens(row->moves);
    std::optional<std::string> key =
        builder.follow(tokens, [&index](const std::string& before, BookMove move) {
          auto& list = index.moves_[before];
          if (std::none_of(list.begin(), list.end(), [&](const BookMove& m) { return m.san == move.san; })) {
            list.push_back(std::move(move));
          }
        });
    if (key) index.name(*key, row->eco, row->name, tokens.size());
  }
  return index;
}

void OpeningIndex::name(const std::string& key, std::string_view eco, std::string_view name,
                        std::size_t plies) {
  auto found = byKey_.find(key);
  if (found != byKey_.end() && found->second.plies >= plies) return;
  byKey_[key] = Named{OpeningName{std::string(eco), std::string(name)}, plies};
}

void OpeningIndex::addMove(std::string_view fen, BookMove move) {
  auto& list = moves_[positionKey(fen)];
  if (std::none_of(list.begin(), list.end(), [&](const BookMove& m) { return m.san == move.san; })) {
    list.push_back(std::move(move));
  }
}

const OpeningName* OpeningIndex::lookup(std::string_view fen) const {
  auto found = byKey_.find(positionKey(fen));
  return found == byKey_.end() ? nullptr : &found->second.opening;
}

const OpeningName* OpeningIndex::lookupPath(std::span<const std::string> fens) const {
  for (auto fen = fens.rbegin(); fen != fens.rend(); ++fen) {
    if (const OpeningName* opening = lookup(*fen)) return opening;
  }
  return nullptr;
}

std::span<const BookMove> OpeningIndex::bookMoves(std::string_view fen) const {
  auto found = moves_.find(positionKey(fen));
  if (found == moves_.end()) return {};
  return found->second;
}

std::vector<Continuation> OpeningIndex::continuations(std::string_view fen,
                                                      const SanCollator& collator) const {
  std::vector<Continuation> result;
  std::span<const BookMove> moves = bookMoves(fen);
  if (moves.empty()) return result;
  for (const BookMove& move : moves) {
    Continuation next{move, std::nullopt};
    // A FEN the rules refuse has no continuations worth naming; the move itself still shows.
    auto read = chess::readFen(fen, chess::FenReadOptions{.completeFields = true});
    if (const auto* setup = std::get_if<chess::Setup>(&read)) {
      chess::Position position(*setup);
      if (position.playText(move.san, true)) {
        if (const OpeningName* opening = lookup(position.fen())) next.opening = *opening;
      }
    }
    result.push_back(std::move(next));
  }
  std::stable_sort(result.begin(), result.end(), [&collator](const Continuation& a, const Continuation& b) {
    return collator.less(a.move.san, b.move.san);
  });
  return result;
}

}  // namespace quorvel::openings
