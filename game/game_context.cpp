/*
 * Builds game ids from the clock, a counter and random base-36 characters, and formats today's
 * local date for PGN. systemGameContext keeps the generator behind a shared pointer, so every copy
 * of the returned context draws from one counter.
 */
#include "game/game_context.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <random>

namespace quorvel::game {

std::string toBase36(std::uint64_t value) {
  constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string text;
  // Uses do-while so that zero still yields "0"; digits go in at the front, e.g. 71 = 1·36 + 35
  // gives "1z".
  do {
    text.insert(text.begin(), kDigits[value % 36]);
    value /= 36;
  } while (value != 0);
  return text;
}

std::string GameIdGenerator::next() {
  const std::int64_t now = now_();
  // A clock before the epoch counts as 0; the time and counter pieces have no fixed width.
  std::string id = "g" + toBase36(now < 0 ? 0 : static_cast<std::uint64_t>(now)) + toBase36(counter_++);
  for (int i = 0; i < 4; ++i) id += toBase36(random_() % 36);
  return id;
}

std::string formatPgnDate(int year, int month, int day) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d.%02d.%02d", year, month, day);
  return text;
}

GameContext systemGameContext() {
  auto now = [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
  };
  auto engine = std::make_shared<std::mt19937>(std::random_device{}());
  auto generator =
      std::make_shared<GameIdGenerator>(now, [engine] { return static_cast<std::uint32_t>((*engine)()); });
  return GameContext{
      [generator] { return generator->next(); },
      [] {
        const std::time_t seconds = std::time(nullptr);
        std::tm local{};
        localtime_r(&seconds, &local);
        return formatPgnDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
      },
  };
}

}  // namespace quorvel::game
