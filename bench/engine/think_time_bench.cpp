// The engine's think times against a clock, as the program asks for its moves: the engine plays Black at
// "Livello" 10 against a White that answers at once from a shallow search and is charged a fixed human
// time per move. For each control (3+2, 1+0) the first 20 replies are timed twice: with the move-time
// bound the program sends beside the clock times, and with the clock times alone, as before.
// Usage: quorvel_think_time_bench [MOVES]   (prints one JSON line per run)

#include <glib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_engine.h"
#include "chess/types.h"
#include "engine/time_control.h"
#include "engine/uci_messages.h"

namespace {

using quorvel::bench::Engine;
using quorvel::bench::stockfish;

constexpr int kSkill = 10;

struct Run {
  const char* control;
  std::int64_t baseMs, incMs, humanMs;
  bool bounded;
};

std::string bestMoveOf(const std::string& line) {
  const std::size_t start = line.find(' ');
  if (start == std::string::npos) return {};
  const std::size_t end = line.find(' ', start + 1);
  return line.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
}

void play(const Run& run, int replies) {
  Engine engine({QUORVEL_NODE_PATH, stockfish("stockfish-19-lite.js")});
  engine.send("ucinewgame");
  engine.ready();
  std::vector<std::string> moves;
  std::int64_t white = run.baseMs, black = run.baseMs;
  std::vector<double> thinks;
  for (int reply = 0; reply < replies; ++reply) {
    // White, at once and at full strength.
    engine.send("setoption name Skill Level value 20");
    engine.send(quorvel::engine::positionLine(quorvel::chess::kStartFen, moves));
    engine.send("go depth 1");
    const std::string white_move = bestMoveOf(engine.waitFor("bestmove"));
    if (white_move.empty() || white_move == "(none)") break;
    moves.push_back(white_move);
    if (reply > 0) white = white - run.humanMs + run.incMs;

    // Black, as the program asks for it.
    engine.send("setoption name Skill Level value " + std::to_string(kSkill));
    engine.send(quorvel::engine::positionLine(quorvel::chess::kStartFen, moves));
    quorvel::engine::SearchLimits go{.wtime = static_cast<double>(white),
                                     .btime = static_cast<double>(black),
                                     .winc = static_cast<double>(run.incMs),
                                     .binc = static_cast<double>(run.incMs)};
    if (run.bounded) go.movetime = quorvel::engine::moveTimeBound(black, run.incMs, true);
    const gint64 started = g_get_monotonic_time();
    engine.send(quorvel::engine::goLine(go));
    const std::string black_move = bestMoveOf(engine.waitFor("bestmove"));
    const double thought = static_cast<double>(engine.foundAt() - started) / 1000.0;
    if (black_move.empty() || black_move == "(none)") break;
    moves.push_back(black_move);
    thinks.push_back(thought);
    black = black - static_cast<std::int64_t>(thought) + run.incMs;
  }
  std::vector<double> sorted = thinks;
  std::sort(sorted.begin(), sorted.end());
  double total = 0;
  std::string list;
  for (const double ms : thinks) {
    total += ms;
    list += (list.empty() ? "" : ",") + std::to_string(static_cast<long long>(ms));
  }
  std::printf(
      "{\"control\":\"%s\",\"skill\":%d,\"moveTimeBound\":%s,\"replies\":%zu,\"firstMs\":%.0f,\"medianMs\":%."
      "0f,"
      "\"maxMs\":%.0f,\"totalS\":%.1f,\"clockLeftS\":%.1f,\"thinkMs\":[%s]}\n",
      run.control, kSkill, run.bounded ? "true" : "false", thinks.size(), thinks.empty() ? 0 : thinks.front(),
      sorted.empty() ? 0 : sorted[sorted.size() / 2], sorted.empty() ? 0 : sorted.back(), total / 1000.0,
      static_cast<double>(black) / 1000.0, list.c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const int replies = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  const Run runs[] = {
      {"3+2", 180000, 2000, 3000, true},
      {"3+2", 180000, 2000, 3000, false},
      {"1+0", 60000, 0, 1500, true},
      {"1+0", 60000, 0, 1500, false},
  };
  for (const Run& run : runs) play(run, replies);
  return 0;
}
