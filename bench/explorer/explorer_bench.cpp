// The explorer's index over a large PGN file: reading speed, memory while reading, index size per
// half-move stored, and the time of one position's lookup with the index on disk and out of the page
// cache. Usage: quorvel_explorer_bench FILE.pgn INDEX
//
// The lookup drops the index file's pages from the page cache first (posix_fadvise), so it reads from
// the disk as after a reboot; the figure is the median of five rounds per position. With
// QUORVEL_BENCH_DROP_CACHES=1 (as root) the whole page cache is dropped instead, as
// `echo 3 > /proc/sys/vm/drop_caches` does. `quorvel_explorer_bench --lookups INDEX` only looks up.

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "explorer/explorer_lookup.h"
#include "explorer/pgn_import.h"
#include "explorer/sqlite_handle.h"

namespace {

double cpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void dropFromPageCache(const std::string& path) {
  if (const char* all = std::getenv("QUORVEL_BENCH_DROP_CACHES"); all && std::string(all) == "1") {
    ::sync();
    if (std::FILE* drop = std::fopen("/proc/sys/vm/drop_caches", "w")) {
      std::fputs("3\n", drop);
      std::fclose(drop);
      return;
    }
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  ::fdatasync(fd);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  ::close(fd);
}

std::int64_t countRows(const std::string& path) {
  std::string error;
  auto db = quorvel::explorer::Connection::open(path, false, true, error);
  if (!db) return 0;
  auto rows = db->prepare("SELECT sum(rows) FROM runs");
  return rows && rows->step() ? rows->integer(0) : 0;
}

void lookups(const std::string& index) {
  using namespace quorvel::explorer;
  const std::pair<const char*, const char*> positions[] = {
      {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
      {"1. e4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"},
      {"1. e4 c5 2. Nf3", "rnbqkbnr/pp1ppppp/8/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2"},
      {"1. e4 e5 2. Nf3 Nc6 3. Bb5 a6", "r1bqkbnr/1ppp1ppp/p1n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 0 4"},
  };
  // One lookup first, not timed: the program's own code is then in memory, as in a running window.
  {
    auto opened = ExplorerDb::open(index, false);
    if (auto* db = std::get_if<ExplorerDb>(&opened)) explorerMoves(*db, positions[0].second, std::nullopt);
  }
  for (const auto& [label, fen] : positions) {
    std::vector<double> times;
    std::size_t games = 0;
    for (int round = 0; round < 5; ++round) {
      dropFromPageCache(index);
      const auto start = std::chrono::steady_clock::now();
      auto opened = ExplorerDb::open(index, false);
      auto& db = std::get<ExplorerDb>(opened);
      const auto moves = explorerMoves(db, fen, std::nullopt);
      times.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      games = 0;
      for (const auto& move : moves) games += move.stats.games;
    }
    std::sort(times.begin(), times.end());
    std::printf("explorer lookup, cold cache, %-30s %6zu games: %.2f ms (median of 5, %.2f to %.2f)\n", label,
                games, times[2], times.front(), times.back());
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quorvel::explorer;
  if (argc == 3 && std::string(argv[1]) == "--lookups") {
    lookups(argv[2]);
    return 0;
  }
  if (argc != 3) {
    std::fprintf(stderr, "usage: quorvel_explorer_bench FILE.pgn INDEX | --lookups INDEX\n");
    return 2;
  }
  const std::string pgn = argv[1];
  const std::string index = argv[2];
  ImportProgress progress;
  const auto wallStart = std::chrono::steady_clock::now();
  const double cpuStart = cpuSeconds();
  const auto result = importPgn(pgn, index, "bench", progress);
  const double cpu = cpuSeconds() - cpuStart;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  if (!std::holds_alternative<ImportReport>(result)) {
    std::fprintf(stderr, "import failed: %s\n", std::get<ImportError>(result).detail.c_str());
    return 1;
  }
  const auto& report = std::get<ImportReport>(result);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto bytes = std::filesystem::file_size(index);
  const std::int64_t plies = countRows(index);
  std::printf(
      "explorer import: %zu games (%zu skipped) in %.2f s wall, %.2f s CPU: %.0f games/s wall, %.0f games/s "
      "CPU\n",
      report.games, report.skipped, wall, cpu, report.games / wall, report.games / cpu);
  std::printf("explorer import: peak RSS %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
  std::printf("explorer index: %.1f MB for %lld half-moves stored: %.1f bytes per half-move\n",
              static_cast<double>(bytes) / 1e6, static_cast<long long>(plies),
              static_cast<double>(bytes) / static_cast<double>(plies));

  lookups(index);
  return 0;
}
