/*
 * Turns PGN text into games: readGame validates the FEN header, then MovetextReader scans the
 * movetext once, character by character, sending comments and NAGs to the current node, turning
 * parentheses into a stack of return points and playing each move on a single rules position. The
 * result marker in the movetext is preferred over the Result header. readGames and checkGames
 * split the text into games first and stop at the first game that fails.
 */
#include "game/pgn_reader.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "chess/chess960.h"
#include "chess/fen.h"
#include "chess/move_text.h"
#include "chess/notation.h"
#include "chess/position.h"
#include "chess/types.h"
#include "game/pgn_comment.h"
#include "game/pgn_glyphs.h"
#include "game/pgn_utf8.h"
#include "game/position_walk.h"

namespace quorvel::game {

namespace {

constexpr std::string_view kBadFenHeader = "Header FEN non valido: ";
constexpr std::string_view kVariationWithoutMove = "Variante \"(\" senza una mossa precedente.";
constexpr std::string_view kCloseWithoutVariation = "Parentesi \")\" senza variante aperta.";
constexpr std::string_view kUnclosedVariation = "Variante non chiusa: manca una parentesi \")\".";
constexpr std::string_view kTooLong = "partita troppo lunga";
// A move token longer than this is shortened in the message that quotes it.
constexpr std::size_t kMaxQuotedToken = 60;

PgnError error(std::string_view message) {
  return PgnError{std::string(message)};
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

bool isTokenEnd(char c) {
  return isPgnWhiteSpace(c) || c == '{' || c == '}' || c == '(' || c == ')' || c == ';';
}

bool isResultMarker(std::string_view token) {
  return token == "1-0" || token == "0-1" || token == "1/2-1/2" || token == "*";
}

bool allDigits(std::string_view text) {
  for (char c : text) {
    if (!isDigit(c)) return false;
  }
  return true;
}

// The token without a leading move number ("12." or "12..."); the token itself when it has none.
std::string_view withoutMoveNumber(std::string_view token) {
  std::size_t digits = 0;
  while (digits < token.size() && isDigit(token[digits])) ++digits;
  // Digits not followed by a dot leave the token whole: "12" comes back as is and the caller skips
  // it as a bare number, while "12." and "12..." leave nothing.
  if (digits == 0 || digits >= token.size() || token[digits] != '.') return token;
  if (token.substr(digits).starts_with("...")) return token.substr(digits + 3);
  return token.substr(digits + 1);
}

std::string quotedToken(std::string_view token) {
  if (token.size() <= kMaxQuotedToken) return std::string(token);
  // Backs the cut off UTF-8 continuation bytes (10xxxxxx), so the quoted text never ends inside a
  // multi-byte character before the ellipsis.
  std::size_t cut = kMaxQuotedToken;
  while (cut > 0 && (static_cast<unsigned char>(token[cut]) & 0xC0) == 0x80) --cut;
  return std::string(token.substr(0, cut)) + "…";
}

std::string illegalMoveMessage(std::string_view token, const GameNode& current) {
  std::string message = "Mossa non valida o illegale \"" + quotedToken(token) + "\"";
  if (current.isRoot()) {
    message += " all'inizio";
  } else {
    // Names the move the failing token followed, e.g. moveNumber 12, color 'b' and san "Nf6" give
    // " dopo 12... Nf6".
    message += " dopo " + std::to_string(current.moveNumber) + (current.color == 'w' ? "." : "...") + " " +
               current.san;
  }
  return message + ".";
}

void addNagTo(GameNode& node, int nag) {
  // Creates the NAG list on first use, so a node without NAGs keeps none rather than an empty
  // list.
  if (!node.nags) node.nags.emplace();
  addNag(*node.nags, nag);
}

// A move's first comment words that are a category's label and a full stop, on a move holding that
// category's NAG, are the program's mark (see pgn_glyphs.h): the move gets its category back, and the NAG
// and the words go, since the writer writes both from the category. A person's NAG has no such words.
void takeProgramMark(GameNode& node, std::string& text) {
  // Only a move with NAGs, no category yet and no kept comment text can take a mark, so words
  // opening a later comment on the same move stay text.
  if (node.category || node.comment || !node.nags) return;
  for (const CategoryMark& mark : kCategoryMarks) {
    // A mark without a NAG (best, good) is never recognised here, and the label only counts on a
    // move holding that mark's NAG.
    if (!mark.nag || std::find(node.nags->begin(), node.nags->end(), *mark.nag) == node.nags->end()) continue;
    if (!text.starts_with(mark.label)) continue;
    const std::string_view rest = std::string_view(text).substr(mark.label.size());
    // The label must end a sentence: "Errore." or "Errore. ..." match, "Errore grave" does not.
    if (rest != "." && !rest.starts_with(". ")) continue;
    node.category = std::string(mark.category);
    std::erase(*node.nags, *mark.nag);
    // An emptied list goes back to none, like a node that never had NAGs.
    if (node.nags->empty()) node.nags.reset();
    // Drops the label, its dot and the following blank; the min covers a text that is just label
    // and dot. E.g. "Svista. Meglio Cf3" with NAG 4 leaves "Meglio Cf3" and the category blunder.
    text.erase(0, std::min(text.size(), mark.label.size() + 2));
    return;
  }
}

// Reads one movetext into a tree. A single rules position follows the line being read and is only
// rebuilt from a node's FEN when reading jumps (into or out of a variation).
class MovetextReader {
 public:
  // Starts at the root with the position built from the tree's root FEN, so positionNode_ and
  // current_ begin in agreement.
  MovetextReader(MoveTree& tree, bool chess960, std::optional<int> maxPlies)
      : tree_(tree),
        position_(chess::Position::fromWrittenFen(tree.rootFen(), chess960)),
        positionNode_(&tree.root()),
        current_(&tree.root()),
        maxPlies_(maxPlies) {}

  std::optional<PgnError> read(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
      const char c = text[pos];
      if (isPgnWhiteSpace(c)) {
        ++pos;
      } else if (c == '{') {
        // An unclosed "{" takes the rest of the text as its comment; close then equals the size
        // and pos goes one past it, which ends the loop.
        const std::size_t close = std::min(text.find('}', pos + 1), text.size());
        comment(text.substr(pos + 1, close - pos - 1));
        pos = close + 1;
      } else if (c == ';' || (c == '%' && (pos == 0 || text[pos - 1] == '\n'))) {
        pos = std::min(text.find('\n', pos), text.size());
      } else if (c == '(') {
        // A variation replaces the last move read, so one must exist: the reader steps back to
        // that move's parent and stacks the move to return to. After ")" current_ is that move
        // again, so "1. e4 (1. d4) (1. c4) e5" gives two variations of e4.
        if (!moveRead_ || current_->isRoot()) return error(kVariationWithoutMove);
        variations_.push_back(current_);
        current_ = current_->parent();
        ++pos;
      } else if (c == ')') {
        if (variations_.empty()) return error(kCloseWithoutVariation);
        // Returns to the move the variation replaced so the line goes on from it; positionNode_
        // stays behind and play() catches up.
        current_ = variations_.back();
        variations_.pop_back();
        ++pos;
      } else {
        std::size_t end = pos + 1;  // a stray "}" is a token of its own
        while (end < text.size() && !isTokenEnd(text[end])) ++end;
        if (auto failure = token(text.substr(pos, end - pos))) return failure;
        pos = end;
      }
    }
    if (!variations_.empty()) return error(kUnclosedVariation);
    return std::nullopt;
  }

  std::optional<std::string> result() && { return std::move(result_); }

 private:
  void comment(std::string_view body) {
    // A comment while the root is current (before any move, or at the start of a variation of the
    // first move) has no node to hold it and is dropped.
    if (current_->isRoot()) return;
    // Clock and evaluation come from the commands; a later comment on the same move overwrites
    // earlier values.
    if (const auto clock = findClock(body)) current_->clk = *clock;
    if (auto evaluation = findEvaluation(body)) current_->eval = std::move(*evaluation);
    std::string text = commentText(body);
    // The mark is read before the text is kept, so it only counts while the move has no comment
    // yet.
    takeProgramMark(*current_, text);
    if (text.empty()) return;
    // A further comment on the same move is joined with a blank.
    if (current_->comment) {
      *current_->comment += ' ';
      *current_->comment += text;
    } else {
      current_->comment = std::move(text);
    }
  }

  std::optional<PgnError> token(std::string_view token) {
    // A result marker anywhere, even inside a variation, sets the result; the last one read wins.
    if (isResultMarker(token)) {
      result_ = std::string(token);
      return std::nullopt;
    }
    // "$" followed only by digits is a NAG; "$" alone or "$1a" falls through to move reading.
    if (token.size() > 1 && token[0] == '$' && allDigits(token.substr(1))) {
      nag(token.substr(1));
      return std::nullopt;
    }
    const std::string_view unnumbered = withoutMoveNumber(token);
    // A bare move number leaves nothing, and a number without a dot is all digits: both are
    // skipped.
    if (unnumbered.empty() || allDigits(unnumbered)) return std::nullopt;

    // Strips the trailing run of "!" and "?" as the suffix: "Nf3!?" plays "Nf3" and adds NAG 5.
    std::size_t suffixStart = unnumbered.size();
    while (suffixStart > 0 && (unnumbered[suffixStart - 1] == '!' || unnumbered[suffixStart - 1] == '?')) {
      --suffixStart;
    }
    const std::string_view moveText = unnumbered.substr(0, suffixStart);
    const std::string_view suffix = unnumbered.substr(suffixStart);

    auto played = play(moveText);
    // The message quotes the token as written, move number included.
    if (!played) return PgnError{illegalMoveMessage(token, *current_)};
    // addChild returns the existing child for a move already there, so a variation repeating a
    // move merges into it.
    GameNode& node = tree_.addChild(*current_, played->move, std::move(played->san), position_.castling960());
    current_ = &node;
    // The new node is where position_ now stands, since play() just played the move on it.
    positionNode_ = &node;
    moveRead_ = true;
    // The move is already in the tree when the ply limit fails the game; readGame then returns
    // only the error. With a limit of 200 the 201st ply fails.
    if (maxPlies_ && node.ply() > *maxPlies_) return error(kTooLong);
    // An unknown suffix such as "!!!" is ignored while the move still stands.
    if (const auto nag = nagOfSuffix(suffix)) addNagTo(node, *nag);
    return std::nullopt;
  }

  void nag(std::string_view digits) {
    while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
    if (current_->isRoot() || digits.size() > 3) return;
    int value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (value >= 1 && value <= 255) addNagTo(*current_, value);
  }

  // Plays the move text on the position of the current node; none when no legal move matches.
  std::optional<chess::PlayedMove> play(std::string_view moveText) {
    if (moveText.empty()) return std::nullopt;
    // Along a line the position already matches current_; only after a jump into or out of a
    // variation is it brought to current_ through walkPosition.
    if (positionNode_ != current_) {
      walkPosition(position_, *positionNode_, *current_);
      positionNode_ = current_;
    }
    return chess::playText(position_, moveText);
  }

  MoveTree& tree_;
  chess::Position position_;
  const GameNode* positionNode_;  // the node whose position `position_` holds
  GameNode* current_;
  // The moves each open variation replaced, innermost last; ")" returns to the back one.
  std::vector<GameNode*> variations_;
  std::optional<int> maxPlies_;
  std::optional<std::string> result_;
  // Set by the first move read; together with the root check it keeps "(" from opening a variation
  // with no move to replace.
  bool moveRead_ = false;
};

}  // namespace

PgnResult<ReadGame> readGame(RawGame raw, std::optional<int> maxPlies) {
  Headers headers = std::move(raw.headers);
  // The Variant header can switch on Chess960 before the FEN is checked, so the check knows the
  // mode.
  bool chess960 = chess::isChess960Variant(headers.get("Variant").value_or(""));
  std::string rootFen(chess::kStartFen);
  // An empty FEN header counts as absent, and the game starts from kStartFen.
  if (const auto fen = headers.get("FEN"); fen && !fen->empty()) {
    auto checked = chess::checkFen(*fen, chess::FenCheckOptions{.chess960 = chess960});
    if (!checked.ok) return PgnError{std::string(kBadFenHeader) + checked.error};
    rootFen = std::move(checked.fen);
    // When the FEN check reports Chess960 that the header did not declare, the game is read as
    // Chess960 and the Variant header is set to match.
    if (checked.chess960 && !chess960) {
      chess960 = true;
      headers.set("Variant", "Chess960");
    }
  }

  MoveTree tree(rootFen);
  MovetextReader reader(tree, chess960, maxPlies);
  if (auto failure = reader.read(raw.movetext)) return *std::move(failure);
  std::optional<std::string> result = std::move(reader).result();
  // The Result header is used only when the movetext holds no result marker.
  if (!result) result = headers.get("Result");
  return ReadGame{std::move(headers), std::move(tree), std::move(result)};
}

// Reads at most maxGames games but reports the total found: 500 games with maxGames 100 give 100
// games and total 500. Any failing game among those read fails the whole call.
PgnResult<ReadGamesResult> readGames(std::string_view text, std::size_t maxGames,
                                     std::optional<int> maxPlies) {
  std::vector<RawGame> raw = splitGames(text);
  if (raw.empty()) return error(kNoGameMessage);
  ReadGamesResult out;
  out.total = raw.size();
  out.games.reserve(std::min(raw.size(), maxGames));
  for (std::size_t i = 0; i < raw.size() && i < maxGames; ++i) {
    auto game = readGame(std::move(raw[i]), maxPlies);
    if (auto* failure = std::get_if<PgnError>(&game)) return std::move(*failure);
    out.games.push_back(std::get<ReadGame>(std::move(game)));
  }
  return out;
}

// Reads every game only to find the first error and returns how many games the text holds; each
// raw game is moved out and left empty, so its text goes with the call that reads it.
PgnResult<std::size_t> checkGames(std::string_view text) {
  std::vector<RawGame> raw = splitGames(text);
  if (raw.empty()) return error(kNoGameMessage);
  for (RawGame& game : raw) {
    auto read = readGame(std::exchange(game, {}));
    if (auto* failure = std::get_if<PgnError>(&read)) return std::move(*failure);
  }
  return raw.size();
}

}  // namespace quorvel::game
