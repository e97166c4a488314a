#pragma once
// What a game state needs from the world outside the rules: new game ids and today's date.
// Injected so tests can fix them and so no id counter lives in global state.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace quorvel::game {

struct GameContext {
  std::function<std::string()> newGameId;
  std::function<std::string()> today;  // local date as YYYY.MM.DD
};

// Game ids: "g", the time in milliseconds in base 36, a per-generator counter in base 36 (0 first),
// then four random base-36 characters.
class GameIdGenerator {
 public:
  using NowMs = std::function<std::int64_t()>;
  using RandomBits = std::function<std::uint32_t()>;

  GameIdGenerator(NowMs now, RandomBits random) : now_(std::move(now)), random_(std::move(random)) {}
  std::string next();

 private:
  NowMs now_;
  RandomBits random_;
  std::uint64_t counter_ = 0;
};

std::string toBase36(std::uint64_t value);
// YYYY.MM.DD with zero-padded month and day.
std::string formatPgnDate(int year, int month, int day);

// The real clock, local time zone and a seeded random engine; the id counter starts at 0 for each
// context made, so a program makes one and shares it.
GameContext systemGameContext();

}  // namespace quorvel::game
