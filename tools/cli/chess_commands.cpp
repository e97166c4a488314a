// perft, fen-check and san: the rules layer from the command line.

#include <optional>
#include <ostream>

#include "chess/chess960.h"
#include "chess/fen.h"
#include "chess/notation.h"
#include "chess/position.h"
#include "tools/cli/commands.h"

namespace quorvel::cli {

namespace {

// Arguments sorted by splitFlags: positional values keep their order, and only the first
// unrecognised `--` option is kept in `unknown`.
struct Flags {
  Args positional;
  bool chess960 = false;
  bool divide = false;
  std::optional<std::string> unknown;
};

// With allowDivide false, `--divide` is treated as unknown like any other `--` option. A bare `--`
// or a single-dash argument stays positional, and once one unknown option is held, later unknown
// ones fall through to positional.
Flags splitFlags(const Args& args, bool allowDivide) {
  Flags flags;
  for (const std::string& arg : args) {
    if (arg == "--960") {
      flags.chess960 = true;
    } else if (arg == "--divide" && allowDivide) {
      flags.divide = true;
    } else if (arg.size() > 2 && arg.starts_with("--") && !flags.unknown) {
      flags.unknown = arg;
    } else {
      flags.positional.push_back(arg);
    }
  }
  return flags;
}

// Accepts only one or two ASCII digits, so the value is 0 to 99 and cannot overflow: "7" and "07"
// give 7, while "", "-1" and "100" give none.
std::optional<int> parseDepth(const std::string& text) {
  if (text.empty() || text.size() > 2) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

int perftCommand(const Args& args, Streams io) {
  const Flags flags = splitFlags(args, true);
  if (flags.unknown) return usageError(io, "perft", "unknown option " + *flags.unknown);
  if (flags.positional.size() != 2) return usageError(io, "perft", "expected FEN and DEPTH");
  const auto depth = parseDepth(flags.positional[1]);
  if (!depth || *depth > 15) return usageError(io, "perft", "DEPTH must be a whole number from 0 to 15");
  auto read =
      chess::Position::fromFen(flags.positional[0], chess::PositionOptions{.chess960 = flags.chess960});
  if (const auto* error = std::get_if<chess::FenError>(&read)) {
    io.err << "FEN non valida: " << error->message << "\n";
    return 1;
  }
  const auto& position = std::get<chess::Position>(read);
  if (!flags.divide) {
    io.out << position.perft(*depth) << "\n";
    return 0;
  }
  // With --divide, each root move prints its own count, followed by a blank line and the sum of
  // those counts.
  std::uint64_t total = 0;
  for (const auto& [uci, nodes] : position.perftDivide(*depth)) {
    io.out << uci << ": " << nodes << "\n";
    total += nodes;
  }
  io.out << "\n" << total << "\n";
  return 0;
}

int fenCheckCommand(const Args& args, Streams io) {
  const Flags flags = splitFlags(args, false);
  if (flags.unknown) return usageError(io, "fen-check", "unknown option " + *flags.unknown);
  if (flags.positional.size() != 1) return usageError(io, "fen-check", "expected one FEN text (quote it)");
  const chess::FenCheckResult result =
      chess::checkFen(flags.positional[0], chess::FenCheckOptions{.chess960 = flags.chess960});
  if (!result.ok) {
    io.err << result.error << "\n";
    return 1;
  }
  io.out << result.fen << "\nchess960: " << (result.chess960 ? "true" : "false") << "\n";
  return 0;
}

int sanCommand(const Args& args, Streams io) {
  if (args.empty()) return usageError(io, "san", "expected FEN and moves");
  // This parse only serves to report a bad FEN; sanLine gets the FEN text again. No flags are read
  // here, so every argument after the FEN is passed on as a move.
  const auto probe = chess::Position::fromFen(args[0]);
  if (const auto* error = std::get_if<chess::FenError>(&probe)) {
    io.err << "FEN non valida: " << error->message << "\n";
    return 1;
  }
  const std::vector<std::string> moves(args.begin() + 1, args.end());
  // A returned line shorter than the move list is treated below as ending just before the first
  // move that could not be played.
  const auto line = chess::sanLine(args[0], moves, moves.size());
  std::string text;
  for (const auto& entry : line) {
    if (!text.empty()) text += ' ';
    if (!entry.numberLabel.empty()) text += entry.numberLabel + ' ';
    text += entry.san;
  }
  io.out << text << "\n";
  // The valid prefix has already gone to stdout, so for e4 e5 Kxe8 stdout shows the first two
  // moves and stderr names Kxe8.
  if (line.size() < moves.size()) {
    io.err << "Mossa non valida: " << moves[line.size()] << "\n";
    return 1;
  }
  return 0;
}

}  // namespace quorvel::cli
