/*
 * Reads a game's main line into an IndexedGame. indexGame scans PGN movetext one character at a
 * time, passing over comments, variations, NAGs, move numbers and result markers, and hands each
 * remaining move token to a GameWalker; indexMoves hands it a ready list of move texts. The walker
 * keeps one position, records for each half-move the hash before the move and its code, and turns
 * the first failure into a GameRefused. Helpers convert results and dates between text and their
 * stored numbers.
 */
#include "explorer/indexed_game.h"

#include <charconv>
#include <optional>

#include "chess/move_text.h"
#include "chess/position.h"
#include "game/pgn_comment.h"

namespace quorvel::explorer {

namespace {

// PGN's delimiters of a move token.
constexpr bool endsToken(char c) {
  return game::isPgnWhiteSpace(c) || c == '{' || c == '}' || c == '(' || c == ')' || c == ';' || c == '$';
}

bool isResultToken(std::string_view token) {
  return token == "1-0" || token == "0-1" || token == "1/2-1/2" || token == "*";
}

// "12." and "12..." are move numbers; "12.e4" is a move number glued to a move (the move is returned).
std::string_view withoutMoveNumber(std::string_view token) {
  std::size_t digits = 0;
  while (digits < token.size() && token[digits] >= '0' && token[digits] <= '9') ++digits;
  // Only a run of digits followed by a dot is a move number; "e4" and a bare "12" come back
  // unchanged. For "12...Nf6", digits is 2, dots runs to 5, and "Nf6" is returned.
  if (digits == 0 || digits == token.size() || token[digits] != '.') return token;
  std::size_t dots = digits;
  while (dots < token.size() && token[dots] == '.') ++dots;
  return token.substr(dots);
}

// The start position, read from its FEN once rather than once per game.
const chess::Position& startPosition() {
  // A function-local static is built on the first call, and C++ makes that first build happen once
  // even across threads.
  static const chess::Position start;
  return start;
}

class GameWalker {
 public:
  GameWalker(const GameHeaders& headers, std::size_t maxPlies)
      : maxPlies_(maxPlies), position_(startPosition()) {
    game_.white = headers.white.empty() ? "?" : std::string(headers.white);
    game_.black = headers.black.empty() ? "?" : std::string(headers.black);
    game_.event = std::string(headers.event);
    game_.date = dateNumber(headers.date);
    // The header's result comes first; a result marker in the movetext only fills it in when this
    // left it Unknown.
    game_.result = resultFromText(headers.result);
  }

  std::optional<GameRefused> start(const GameHeaders& headers) {
    // An absent Variant tag, "Standard" and "standard" all count as standard chess; any other
    // variant is refused before a move is read.
    if (!headers.variant.empty() && headers.variant != "Standard" && headers.variant != "standard") {
      return GameRefused{"variante non gestita (" + std::string(headers.variant) + ")"};
    }
    // With no FEN tag the walker keeps the start position it was built with.
    if (headers.fen.empty()) return std::nullopt;
    auto read = chess::Position::fromFen(headers.fen);
    auto* position = std::get_if<chess::Position>(&read);
    if (position == nullptr) return GameRefused{"posizione iniziale non valida"};
    position_ = std::move(*position);
    return std::nullopt;
  }

  std::optional<GameRefused> play(std::string_view text) {
    // The hash is taken before playing, as each ply entry names the position the move was played
    // in.
    const std::uint64_t hash = position_.hash();
    const auto played = chess::playText(position_, text);
    // The count goes up before the check, so a failing first move is reported as half-move 1.
    ++ply_;
    if (!played) {
      return GameRefused{"mossa non valida «" + std::string(text) + "» alla semimossa " +
                         std::to_string(ply_)};
    }
    // Half-moves past maxPlies_ are still played, so a later illegal move still refuses the game,
    // but they are not kept.
    if (game_.plies.size() < maxPlies_) game_.plies.push_back({hash, encodeMove(played->move)});
    return std::nullopt;
  }

  void resultMarker(std::string_view token) {
    if (game_.result == GameResult::Unknown) game_.result = resultFromText(token);
  }

  IndexedGame take() { return std::move(game_); }

 private:
  std::size_t maxPlies_;
  chess::Position position_;
  IndexedGame game_;
  std::size_t ply_ = 0;
};

}  // namespace

GameResult resultFromText(std::string_view text) {
  if (text == "1-0") return GameResult::WhiteWins;
  if (text == "0-1") return GameResult::BlackWins;
  if (text == "1/2-1/2") return GameResult::Draw;
  return GameResult::Unknown;
}

std::string_view resultText(GameResult result) {
  switch (result) {
    case GameResult::WhiteWins:
      return "1-0";
    case GameResult::BlackWins:
      return "0-1";
    case GameResult::Draw:
      return "1/2-1/2";
    case GameResult::Unknown:
      break;
  }
  return "*";
}

std::uint32_t dateNumber(std::string_view text) {
  auto part = [&](std::size_t at, std::size_t length, std::uint32_t max) -> std::uint32_t {
    if (text.size() < at + length) return 0;
    std::uint32_t value = 0;
    const char* begin = text.data() + at;
    const auto [end, error] = std::from_chars(begin, begin + length, value);
    if (error != std::errc() || end != begin + length || value > max) return 0;
    return value;
  };
  const std::uint32_t year = part(0, 4, 9999);
  if (year == 0) return 0;
  const std::uint32_t month = part(5, 2, 12);
  // The day is read only under a known month, so a day written after an unknown month is dropped.
  const std::uint32_t day = month == 0 ? 0 : part(8, 2, 31);
  // "2025.05.01" gives 2025 * 10000 + 5 * 100 + 1 = 20250501.
  return year * 10000 + month * 100 + day;
}

std::string dateText(std::uint32_t number) {
  if (number == 0) return {};
  auto two = [](std::uint32_t value) {
    return std::string{static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
  };
  std::string text = std::to_string(number / 10000);
  while (text.size() < 4) text.insert(text.begin(), '0');
  const std::uint32_t month = number / 100 % 100;
  const std::uint32_t day = number % 100;
  if (month) text += "." + two(month);
  if (month && day) text += "." + two(day);
  return text;
}

std::variant<IndexedGame, GameRefused> indexGame(const GameHeaders& headers, std::string_view movetext,
                                                 std::size_t maxPlies) {
  GameWalker walker(headers, maxPlies);
  if (auto refused = walker.start(headers)) return *refused;
  int depth = 0;  // of variations
  std::size_t i = 0;
  const std::size_t n = movetext.size();
  while (i < n) {
    const char c = movetext[i];
    if (game::isPgnWhiteSpace(c)) {
      ++i;
    } else if (c == '{') {
      // Comments do not nest, so the first '}' closes one; a comment never closed refuses the
      // game.
      const std::size_t close = movetext.find('}', i);
      if (close == std::string_view::npos) return GameRefused{"commento non chiuso"};
      i = close + 1;
    } else if (c == ';') {
      const std::size_t lineEnd = movetext.find('\n', i);
      // A ';' comment runs to the end of its line, or to the end of the text when no newline
      // follows.
      i = lineEnd == std::string_view::npos ? n : lineEnd + 1;
    } else if (c == '(') {
      ++depth;
      ++i;
    } else if (c == ')') {
      if (depth == 0) return GameRefused{"parentesi chiusa senza variante"};
      --depth;
      ++i;
    } else if (c == '}') {
      return GameRefused{"parentesi graffa chiusa senza commento"};
    } else {
      std::size_t end = i + 1;
      while (end < n && !endsToken(movetext[end])) ++end;
      const std::string_view token = movetext.substr(i, end - i);
      i = end;
      // Tokens inside variations and NAGs such as "$1" are still cut out, so scanning moves past
      // them, but they never reach the walker.
      if (depth > 0 || c == '$') continue;
      if (isResultToken(token)) {
        walker.resultMarker(token);
        continue;
      }
      const std::string_view move = withoutMoveNumber(token);
      // A token that was only a move number, such as "12." or "12...", leaves nothing or only dots
      // and is passed over.
      if (move.empty() || move.find_first_not_of('.') == std::string_view::npos) continue;
      if (move.size() <= 2 && (move[0] == '!' || move[0] == '?')) continue;  // a glyph written apart
      if (auto refused = walker.play(move)) return *refused;
    }
  }
  if (depth > 0) return GameRefused{"variante non chiusa"};
  return walker.take();
}

std::variant<IndexedGame, GameRefused> indexMoves(const GameHeaders& headers,
                                                  const std::vector<std::string>& moves,
                                                  std::size_t maxPlies) {
  GameWalker walker(headers, maxPlies);
  if (auto refused = walker.start(headers)) return *refused;
  // Moves are played in order, and the first that fails refuses the whole game, as in indexGame.
  for (const std::string& move : moves) {
    if (auto refused = walker.play(move)) return *refused;
  }
  return walker.take();
}

}  // namespace quorvel::explorer
