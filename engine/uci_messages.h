#pragma once
// The UCI lines the program reads and writes, as pure functions. A parser never fails loudly: a line that
// does not match gives no record and the caller ignores it. Engine output is outside input, so every
// parser accepts any bytes.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chess/score.h"

namespace quorvel::engine {

struct RawScore {
  enum class Kind { Cp, Mate };
  enum class Bound { None, Lower, Upper };
  Kind kind = Kind::Cp;
  double value = 0;  // from the side to move's view
  Bound bound = Bound::None;
  bool operator==(const RawScore&) const = default;
};

// One `info` line; a field is present only when the line carried it with a finite value.
struct EngineInfo {
  std::optional<double> depth, seldepth, multipv, nodes, nps, time, hashfull;
  std::optional<RawScore> score;
  std::optional<std::vector<std::string>> pv;
  std::optional<std::string> string;
};

struct BestMove {
  std::optional<std::string> move;  // none for "(none)" and "0000"
  std::optional<std::string> ponder;
  bool operator==(const BestMove&) const = default;
};

struct EngineOption {
  std::string name;
  std::string type;
  std::string defaultValue;
  std::optional<double> min, max;
  std::vector<std::string> vars;
};

std::optional<EngineInfo> parseInfoLine(std::string_view line);
std::optional<BestMove> parseBestMoveLine(std::string_view line);
std::optional<EngineOption> parseOptionLine(std::string_view line);
// The text after "id name", for an engine chosen by the user; none for other lines.
std::optional<std::string> parseIdNameLine(std::string_view line);

// Converts a side-to-move score to White's point of view (`sideToMove` 'w' or 'b').
chess::Score scoreFromSideToMove(const RawScore& raw, char sideToMove);

// Search limits; times in milliseconds.
struct SearchLimits {
  std::optional<long long> depth, nodes, movetime;
  std::optional<double> wtime, btime, winc, binc;
  bool infinite = false;
  bool operator==(const SearchLimits&) const = default;
};

std::string goLine(const SearchLimits& limits);
// "position fen" FEN, or with a start FEN and the moves from it (the list may be empty).
std::string positionLine(std::string_view fen);
std::string positionLine(std::string_view startFen, const std::vector<std::string>& moves);
std::string setOptionLine(std::string_view name, std::string_view value);
// Option values as UCI writes them.
std::string optionValue(bool value);
std::string optionValue(long long value);
// The limits as a small JSON object for job keys: {"depth":12}, {"movetime":1000}, {"infinite":true}.
std::string limitsKey(const SearchLimits& limits);

}  // namespace quorvel::engine
