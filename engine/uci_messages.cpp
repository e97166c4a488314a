/*
 * Parses what an engine writes (info, bestmove, option and id name lines) and writes what it is
 * sent (position, go and setoption lines), plus a key text for search limits. Parsing splits each
 * line on whitespace into views of the input and skips unknown or malformed words instead of
 * failing. goLine and limitsKey read the same SearchLimits but differ in rounding and in the
 * implicit infinite.
 */
#include "engine/uci_messages.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace quorvel::engine {
namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

// Runs of whitespace collapse, and empty or all-space text gives no tokens.
std::vector<std::string_view> tokens(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && isSpace(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !isSpace(text[i])) ++i;
    if (i > start) out.push_back(text.substr(start, i - start));
  }
  return out;
}

std::optional<double> finiteNumber(std::string_view token) {
  double value = 0;
  const char* end = token.data() + token.size();
  auto [ptr, error] = std::from_chars(token.data(), end, value);
  // ptr != end rejects trailing characters such as "12x", and isfinite rejects "inf" and "nan",
  // which from_chars otherwise accepts.
  if (error != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::string joined(const std::vector<std::string_view>& words, std::size_t from, std::size_t to) {
  std::string text;
  for (std::size_t i = from; i < to; ++i) {
    if (!text.empty()) text += ' ';
    text += words[i];
  }
  return text;
}

// A number written without a fraction, as option values and limits are sent.
std::string wholeNumber(double value) {
  // 2.5 gives "3" and -2.5 gives "-3".
  return std::to_string(static_cast<long long>(std::llround(value)));
}

int clampedInt(double value) {
  constexpr double kLimit = 1e9;
  return static_cast<int>(std::clamp(value, -kLimit, kLimit));
}

}  // namespace

std::optional<EngineInfo> parseInfoLine(std::string_view line) {
  line = trim(line);
  // "info" has to be a word of its own, so "infos" is refused.
  if (line != "info" && !line.starts_with("info ") && !line.starts_with("info\t")) return std::nullopt;
  const std::vector<std::string_view> words = tokens(line);
  EngineInfo info;
  std::size_t i = 1;
  while (i < words.size()) {
    const std::string_view key = words[i];
    // string and pv take the rest of the line, so they end the loop.
    if (key == "string") {
      info.string = joined(words, i + 1, words.size());
      break;
    }
    if (key == "pv") {
      info.pv.emplace(words.begin() + static_cast<std::ptrdiff_t>(i + 1), words.end());
      break;
    }
    std::optional<double>* numeric = nullptr;
    if (key == "depth") numeric = &info.depth;
    if (key == "seldepth") numeric = &info.seldepth;
    if (key == "multipv") numeric = &info.multipv;
    if (key == "nodes") numeric = &info.nodes;
    if (key == "nps") numeric = &info.nps;
    if (key == "time") numeric = &info.time;
    if (key == "hashfull") numeric = &info.hashfull;
    if (numeric != nullptr) {
      if (i + 1 < words.size()) {
        if (auto value = finiteNumber(words[i + 1])) *numeric = value;
      }
      // A key whose value is missing or unparsable still skips two words and keeps any earlier
      // value: "depth x nodes 5" leaves depth unset and reads nodes 5.
      i += 2;
      continue;
    }
    if (key == "score") {
      const bool kindOk = i + 1 < words.size() && (words[i + 1] == "cp" || words[i + 1] == "mate");
      const std::optional<double> value = i + 2 < words.size() ? finiteNumber(words[i + 2]) : std::nullopt;
      if (!kindOk || !value) {
        // Advances only one word, so the following words are read as keys: in "score cp x depth
        // 3", "cp" and "x" are skipped as unknown and depth 3 is still read.
        ++i;
        continue;
      }
      RawScore raw{words[i + 1] == "cp" ? RawScore::Kind::Cp : RawScore::Kind::Mate, *value};
      i += 3;
      // The bound word is optional and is read only right after the value.
      if (i < words.size() && (words[i] == "lowerbound" || words[i] == "upperbound")) {
        raw.bound = words[i] == "lowerbound" ? RawScore::Bound::Lower : RawScore::Bound::Upper;
        ++i;
      }
      info.score = raw;
      continue;
    }
    if (key == "currmove" || key == "currmovenumber" || key == "refutation" || key == "currline" ||
        key == "tbhits" || key == "sbhits" || key == "cpuload") {
      // These keys are skipped together with the single word after them.
      i += 2;
      continue;
    }
    ++i;
  }
  return info;
}

std::optional<BestMove> parseBestMoveLine(std::string_view line) {
  const std::vector<std::string_view> words = tokens(trim(line));
  if (words.size() < 2 || words[0] != "bestmove") return std::nullopt;
  // Accepts exactly "bestmove M" or "bestmove M ponder P"; other forms give none.
  if (words.size() != 2 && !(words.size() == 4 && words[2] == "ponder")) return std::nullopt;
  BestMove best;
  // "(none)" and "0000" are still parsed but leave move empty.
  if (words[1] != "(none)" && words[1] != "0000") best.move = std::string(words[1]);
  if (words.size() == 4) best.ponder = std::string(words[3]);
  return best;
}

std::optional<EngineOption> parseOptionLine(std::string_view line) {
  line = trim(line);
  const std::vector<std::string_view> words = tokens(line);
  // Needs at least "option name N type T". Since typeAt starts at 3, the name always has at least
  // one word: "option name Skill Level type spin default 20 min 0 max 20" gives the name "Skill
  // Level" and the type "spin".
  if (words.size() < 5 || words[0] != "option" || words[1] != "name") return std::nullopt;
  // The name runs up to the first "type" word that follows it; it may contain spaces.
  std::size_t typeAt = 3;
  while (typeAt < words.size() && words[typeAt] != "type") ++typeAt;
  if (typeAt + 1 >= words.size()) return std::nullopt;
  EngineOption option;
  option.name = joined(words, 2, typeAt);
  option.type = std::string(words[typeAt + 1]);
  for (std::size_t i = typeAt + 2; i < words.size(); ++i) {
    const std::string_view key = words[i];
    if (key == "default") {
      std::size_t end = i + 1;
      while (end < words.size() && words[end] != "min" && words[end] != "max" && words[end] != "var") ++end;
      option.defaultValue = joined(words, i + 1, end);
      i = end - 1;
    } else if ((key == "min" || key == "max") && i + 1 < words.size()) {
      (key == "min" ? option.min : option.max) = finiteNumber(words[i + 1]);
      ++i;
    } else if (key == "var" && i + 1 < words.size()) {
      // Each var is appended in order, and duplicates are kept.
      option.vars.emplace_back(words[i + 1]);
      ++i;
    }
  }
  return option;
}

std::optional<std::string> parseIdNameLine(std::string_view line) {
  const std::vector<std::string_view> words = tokens(trim(line));
  if (words.size() < 3 || words[0] != "id" || words[1] != "name") return std::nullopt;
  return joined(words, 2, words.size());
}

// Engines score from the side to move; for black the sign flips to white's view, so cp 35 with
// black to move becomes -35 and mate 3 becomes mateIn(-3). Mate 0 has no sign to flip, so the side
// passed is the opponent of the side to move.
chess::Score scoreFromSideToMove(const RawScore& raw, char sideToMove) {
  const int sign = sideToMove == 'b' ? -1 : 1;
  const int value = clampedInt(std::trunc(raw.value));
  if (raw.kind == RawScore::Kind::Cp) return chess::Score::centipawns(sign * value);
  if (value == 0) return chess::Score::mateIn(0, sideToMove == 'b' ? 'w' : 'b');
  return chess::Score::mateIn(sign * value);
}

std::string goLine(const SearchLimits& limits) {
  std::string line = "go";
  auto add = [&line](std::string_view key, const std::string& value) {
    line += ' ';
    line += key;
    line += ' ';
    line += value;
  };
  if (limits.depth) add("depth", std::to_string(*limits.depth));
  if (limits.nodes) add("nodes", std::to_string(*limits.nodes));
  if (limits.movetime) add("movetime", std::to_string(*limits.movetime));
  // Clock times are rounded and sent as at least 1 ms, so 0.4 gives "1"; increments may be 0.
  if (limits.wtime) add("wtime", wholeNumber(std::max(1.0, std::round(*limits.wtime))));
  if (limits.btime) add("btime", wholeNumber(std::max(1.0, std::round(*limits.btime))));
  if (limits.winc) add("winc", wholeNumber(std::max(0.0, std::round(*limits.winc))));
  if (limits.binc) add("binc", wholeNumber(std::max(0.0, std::round(*limits.binc))));
  // A go with no bound at all becomes "go infinite", the same case searchDeadline treats as
  // unbounded.
  if (limits.infinite || line == "go") line += " infinite";
  return line;
}

std::string positionLine(std::string_view fen) {
  return "position fen " + std::string(fen);
}

std::string positionLine(std::string_view startFen, const std::vector<std::string>& moves) {
  // An empty move vector still leaves the line ending in " moves"; the SearchPosition overload
  // uses the one-argument form in that case.
  std::string line = "position fen " + std::string(startFen) + " moves";
  for (const std::string& move : moves) line += ' ' + move;
  return std::string(trim(line));
}

std::string setOptionLine(std::string_view name, std::string_view value) {
  return "setoption name " + std::string(name) + " value " + std::string(value);
}

std::string optionValue(bool value) {
  return value ? "true" : "false";
}

std::string optionValue(long long value) {
  return std::to_string(value);
}

// Writes a JSON object with the keys in a fixed order, so equal limits give equal text: depth 20
// with movetime 1000 gives {"depth":20,"movetime":1000}. Values are only rounded here, unlike in
// goLine, and empty limits give "{}" with no implicit infinite.
std::string limitsKey(const SearchLimits& limits) {
  std::string json;
  auto add = [&json](std::string_view key, const std::string& value) {
    json += json.empty() ? "{" : ",";
    json += '"';
    json += key;
    json += "\":";
    json += value;
  };
  if (limits.depth) add("depth", std::to_string(*limits.depth));
  if (limits.nodes) add("nodes", std::to_string(*limits.nodes));
  if (limits.movetime) add("movetime", std::to_string(*limits.movetime));
  if (limits.wtime) add("wtime", wholeNumber(*limits.wtime));
  if (limits.btime) add("btime", wholeNumber(*limits.btime));
  if (limits.winc) add("winc", wholeNumber(*limits.winc));
  if (limits.binc) add("binc", wholeNumber(*limits.binc));
  if (limits.infinite) add("infinite", "true");
  return json.empty() ? "{}" : json + "}";
}

}  // namespace quorvel::engine
