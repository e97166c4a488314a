#include "game/pgn_writer.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "chess/chess960.h"
#include "chess/types.h"
#include "game/pgn_comment.h"
#include "game/pgn_glyphs.h"
#include "game/pgn_tag_pair.h"

namespace quorvel::game {

namespace {

constexpr std::size_t kLineWidth = 80;
constexpr std::array<std::string_view, 7> kSevenTagRoster = {"Event", "Site",  "Date",  "Round",
                                                             "White", "Black", "Result"};

bool isRosterTag(std::string_view tag) {
  return std::find(kSevenTagRoster.begin(), kSevenTagRoster.end(), tag) != kSevenTagRoster.end();
}

// One header line. A tag name or value that the reader could not take back (a line break in the
// value, a character outside letters, digits and underscores in the name) is made readable.
void appendHeaderLine(std::string& out, std::string_view tag, std::string_view value) {
  out += '[';
  for (char c : tag) out += isTagNameCharacter(c) ? c : '_';
  out += " \"";
  for (char c : value) {
    if (c == '\\' || c == '"') out += '\\';
    out += (c == '\n' || c == '\r') ? ' ' : c;
  }
  out += "\"]\n";
}

// The movetext ends with the result, so anything but a termination marker (a "0-0" from an imported
// header, say) is written as "*": the text must read again.
std::string resultMarker(std::string_view result) {
  return result == "1-0" || result == "0-1" || result == "1/2-1/2" ? std::string(result) : "*";
}

Headers exportHeaders(const MoveTree& tree, const Headers& headers, std::optional<std::string_view> result) {
  Headers out = headers;
  out.set("Result", resultMarker(result ? *result : headers.get("Result").value_or("*")));
  const bool chess960 = chess::isChess960Variant(headers.get("Variant").value_or(""));
  if (tree.rootFen() != chess::kStartFen || chess960) {
    out.set("SetUp", "1");
    out.set("FEN", tree.rootFen());
  } else {
    out.erase("SetUp");
    out.erase("FEN");
  }
  return out;
}

void appendHeaders(std::string& out, const Headers& headers) {
  for (std::string_view tag : kSevenTagRoster) {
    if (const auto value = headers.get(tag)) appendHeaderLine(out, tag, *value);
  }
  for (const auto& [tag, value] : headers) {
    if (!isRosterTag(tag) && !tag.empty()) appendHeaderLine(out, tag, value);
  }
}

// Builds the movetext as one line of tokens joined by blanks (none after "(" and before ")").
class MovetextBuilder {
 public:
  void move(const GameNode& node) {
    if (node.color == 'w') {
      separate();
      text_ += std::to_string(node.moveNumber) + ". " + node.san;
    } else if (numberForced_) {
      separate();
      text_ += std::to_string(node.moveNumber) + "... " + node.san;
    } else {
      word(node.san);
    }
    numberForced_ = false;
  }

  void annotations(const GameNode& node) {
    const std::vector<int> noNags;
    const std::vector<int>& nags = node.nags ? *node.nags : noNags;
    for (int nag : nags) word("$" + std::to_string(nag));
    std::string comment;
    const auto add = [&comment](std::string_view text) {
      if (!comment.empty()) comment += ' ';
      comment += text;
    };
    if (node.clk) add("[%clk " + formatClock(*node.clk) + "]");
    if (node.eval) {
      if (const auto command = formatEval(node.eval->score)) add(*command);
    }
    if (node.category && std::none_of(nags.begin(), nags.end(), isMoveQualityNag)) {
      const CategoryMark* mark = categoryMark(*node.category);
      if (mark && mark->nag) {
        word("$" + std::to_string(*mark->nag));
        add(std::string(mark->label) + ".");
      }
    }
    if (node.comment) {
      // A brace would end the comment early; it becomes a blank, not nothing. The reader takes every
      // "[%" in a comment for a command, and the text holds none it took (it may hold the start of one
      // that a closing brace cut short, joined with the next comment's text): "[%" is written "[ %", so
      // that nothing in the text reads back as a command.
      std::string cleaned;
      for (char c : *node.comment) {
        if (c == '%' && !cleaned.empty() && cleaned.back() == '[') cleaned += ' ';
        cleaned += c == '{' || c == '}' ? ' ' : c;
      }
      // Whitespace is collapsed too: a line break inside a comment could otherwise start a line that
      // the reader takes for a header or an escape line.
      cleaned = collapseWhiteSpace(cleaned);
      if (!cleaned.empty()) comment += (comment.empty() ? "" : " ") + cleaned;
    }
    if (!comment.empty()) {
      word("{" + comment + "}");
      numberForced_ = true;
    }
  }

  void openVariation() {
    separate();
    text_ += '(';
    afterOpen_ = true;
    numberForced_ = true;
  }

  void closeVariation() {
    text_ += ')';
    numberForced_ = true;
  }

  void word(std::string_view token) {
    separate();
    text_ += token;
  }

  std::string take() { return std::move(text_); }

 private:
  void separate() {
    if (!text_.empty() && !afterOpen_) text_ += ' ';
    afterOpen_ = false;
  }

  std::string text_;
  bool numberForced_ = true;
  bool afterOpen_ = false;
};

// Depth-first over the lines of the tree with an explicit stack: a node's move and annotations, then
// (for a first child) its siblings as variations, then the node's own continuation.
std::string movetextOf(const MoveTree& tree) {
  struct Step {
    enum class Kind { Line, Open, Close } kind;
    const GameNode* node = nullptr;
  };
  MovetextBuilder builder;
  std::vector<Step> stack;
  if (!tree.root().children().empty()) stack.push_back({Step::Kind::Line, tree.root().children().front()});
  while (!stack.empty()) {
    const Step step = stack.back();
    stack.pop_back();
    if (step.kind == Step::Kind::Open) {
      builder.openVariation();
      continue;
    }
    if (step.kind == Step::Kind::Close) {
      builder.closeVariation();
      continue;
    }
    const GameNode& node = *step.node;
    builder.move(node);
    builder.annotations(node);
    if (!node.children().empty()) stack.push_back({Step::Kind::Line, node.children().front()});
    const auto& siblings = node.parent()->children();
    if (siblings.front() == &node) {
      for (std::size_t i = siblings.size(); i-- > 1;) {
        stack.push_back({Step::Kind::Close, nullptr});
        stack.push_back({Step::Kind::Line, siblings[i]});
        stack.push_back({Step::Kind::Open, nullptr});
      }
    }
  }
  return builder.take();
}

// Greedy fill: a word goes to a new line when it would make the current one longer than the width.
// A line is never ended where it would read as a header line (comment words such as [Event "x"]),
// since the reader would split the game there.
void appendWrapped(std::string& out, std::string_view text) {
  std::size_t lineStart = out.size();
  std::size_t lineLength = 0;
  std::size_t pos = 0;
  while (true) {
    const std::size_t end = std::min(text.find(' ', pos), text.size());
    const std::string_view word = text.substr(pos, end - pos);
    if (lineLength > 0 && lineLength + 1 + word.size() > kLineWidth &&
        !parseTagPairLine(std::string_view(out).substr(lineStart))) {
      out += '\n';
      lineStart = out.size();
      lineLength = 0;
    }
    if (lineLength > 0) {
      out += ' ';
      ++lineLength;
    }
    out += word;
    lineLength += word.size();
    if (end == text.size()) break;
    pos = end + 1;
  }
  out += '\n';
}

}  // namespace

std::string writePgn(const MoveTree& tree, const Headers& headers, std::optional<std::string_view> result) {
  const Headers exported = exportHeaders(tree, headers, result);
  std::string movetext = movetextOf(tree);
  if (!movetext.empty()) movetext += ' ';
  movetext += exported.get("Result").value_or("*");

  std::string out;
  appendHeaders(out, exported);
  out += '\n';
  appendWrapped(out, movetext);
  return out;
}

}  // namespace quorvel::game
