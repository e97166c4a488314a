#pragma once
// A game context with predictable ids and date, and a recorder of `change` events.

#include <string>
#include <vector>

#include "game/game_state.h"

namespace quorvel::game::testing {

inline GameContext fixedContext() {
  auto counter = std::make_shared<int>(0);
  return GameContext{[counter] { return "g-" + std::to_string(++*counter); }, [] { return "2024.03.05"; }};
}

struct ChangeLog {
  explicit ChangeLog(GameState& game) {
    game.events().on(std::string(GameState::kChangeEvent),
                     [this](ChangeKind kind) { kinds.push_back(kind); });
  }
  std::vector<ChangeKind> take() { return std::exchange(kinds, {}); }
  std::vector<ChangeKind> kinds;
};

}  // namespace quorvel::game::testing
