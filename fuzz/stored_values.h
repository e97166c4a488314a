#pragma once
// What the targets on the core share: an in-memory store holding the input under one key, a game context
// with fixed ids and date, and a page that stays where it is.

#include <memory>
#include <string>
#include <string_view>

#include "core/controller/page_services.h"
#include "game/game_context.h"
#include "support/memory_key_value_store.h"

namespace quorvel::fuzz {

inline testing::MemoryKeyValueStore storeHolding(std::string_view key, std::string_view text) {
  testing::MemoryKeyValueStore store;
  store.put(std::string(key), std::string(text));
  return store;
}

inline game::GameContext fixedContext() {
  auto counter = std::make_shared<int>(0);
  return game::GameContext{[counter] { return "g" + std::to_string(++*counter); },
                           [] { return "2024.03.05"; }};
}

class FixedPage final : public core::PageServices {
 public:
  std::string address() const override { return "quorvel://app/index.html"; }
  void clearFragment() override {}
  void restart() override {}
};

}  // namespace quorvel::fuzz
