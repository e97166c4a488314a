// Heap held by the archive once read: stores an archive of GAMES games from a PGN file (repeated as often
// as needed) in a scratch data folder, reads it back as the program does at start-up, and prints the heap
// in use before and after, per game (glibc's count of allocated bytes, and the private memory of the
// process from smaps_rollup).
// Usage: quorvel_archive_memory PGN_FILE GAMES

#include <malloc.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <variant>

#include "core/stores/archive_store.h"
#include "game/game_context.h"
#include "game/pgn_reader.h"
#include "host/storage/file_key_value_store.h"

namespace {

double privateKb() {
  std::ifstream rollup("/proc/self/smaps_rollup");
  double total = 0;
  for (std::string key; rollup >> key;) {
    double kb = 0;
    if (key == "Private_Clean:" || key == "Private_Dirty:") {
      rollup >> kb;
      total += kb;
    }
    rollup.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  }
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quorvel;
  if (argc != 3) {
    std::fprintf(stderr, "usage: quorvel_archive_memory PGN_FILE GAMES\n");
    return 2;
  }
  const std::size_t wanted = std::stoul(argv[2]);
  const auto folder =
      std::filesystem::temp_directory_path() / ("quorvel-archive-memory-" + std::to_string(getpid()));
  const auto dataFolder = folder / "quorvel-gui";
  {
    std::ifstream file(argv[1], std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto read = game::readGames(text, std::numeric_limits<std::size_t>::max());
    if (!std::holds_alternative<game::ReadGamesResult>(read)) return 1;
    const auto& games = std::get<game::ReadGamesResult>(read).games;
    host::FileKeyValueStore store(dataFolder, std::uint64_t{1} << 31);
    std::int64_t now = 1'700'000'000'000;
    core::ArchiveStore archive(
        store, [&now] { return now++; }, game::systemGameContext());
    for (int round = 0; archive.list().size() < wanted; ++round) {
      const std::size_t take = std::min(games.size(), wanted - archive.list().size());
      if (archive.upsertGames(std::span(games.data(), take), "r" + std::to_string(round) + "-") == 0)
        return 1;
    }
  }
  malloc_trim(0);
  const std::size_t heapBefore = mallinfo2().uordblks;
  const double privateBefore = privateKb();
  std::size_t games = 0;
  std::size_t textBytes = 0;
  {
    host::FileKeyValueStore store(dataFolder, std::uint64_t{1} << 31);
    const std::clock_t readStart = std::clock();
    auto archive = std::make_unique<core::ArchiveStore>(
        store, [] { return std::int64_t{0}; }, game::systemGameContext());
    const double readMs = double(std::clock() - readStart) * 1000 / CLOCKS_PER_SEC;
    malloc_trim(0);
    const std::size_t heapAfter = mallinfo2().uordblks;
    const double privateAfter = privateKb();
    games = archive->list().size();
    for (const core::ArchiveEntry& entry : archive->list()) textBytes += entry.game.text().size();
    std::printf("%zu games, stored game text %.0f bytes each\n", games, double(textBytes) / games);
    std::printf("heap in use: %.0f bytes a game\n", double(heapAfter - heapBefore) / games);
    std::printf("private memory: %.2f MB per 1,000 games\n",
                (privateAfter - privateBefore) / 1024 / games * 1000);
    // What every change to the archive writes: each entry's text once more.
    const std::clock_t writeStart = std::clock();
    std::size_t written = 0;
    for (const core::ArchiveEntry& entry : archive->list())
      written += core::archiveEntryText(entry).value_or("").size();
    const double writeMs = double(std::clock() - writeStart) * 1000 / CLOCKS_PER_SEC;
    std::printf("CPU: %.1f ms to read the archive, %.1f ms to write its %zu bytes of text\n", readMs, writeMs,
                written);
  }
  std::filesystem::remove_all(folder);
  return 0;
}
