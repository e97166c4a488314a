#pragma once
// A whole application controller on the storage a fault test hands it (the real file store, usually),
// with fake ports for everything else, and helpers to play games through it.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/assembly/app_core.h"
#include "support/fake_confirmation.h"
#include "support/fake_scheduler.h"
#include "support/recording_sound_sink.h"
#include "support/seeded_random_source.h"

namespace quorvel::faults {

class QuietPage final : public core::PageServices {
 public:
  std::string address() const override { return "quorvel://app/index.html"; }
  void clearFragment() override {}
  void restart() override {}
};

// Game ids `prefix`1, `prefix`2, ...
inline game::GameContext numberedGames(std::string prefix) {
  auto counter = std::make_shared<int>(0);
  return game::GameContext{[prefix, counter] { return prefix + std::to_string(++*counter); },
                           [] { return "2026.12.14"; }};
}

// Fool's mate and the scholar's mate: short games that end, so the controller archives them.
inline const std::vector<std::vector<std::string>>& matingGames() {
  static const std::vector<std::vector<std::string>> games = {
      {"f2f3", "e7e5", "g2g4", "d8h4"},
      {"e2e4", "e7e5", "f1c4", "b8c6", "d1h5", "g8f6", "h5f7"},
  };
  return games;
}

class ControllerOnStorage {
 public:
  ControllerOnStorage(core::KeyValueStore& storage, game::GameContext context) {
    core = std::make_unique<core::AppCore>(
        core::ControllerPorts{storage, scheduler, confirmation, sounds, random, page, std::move(context)});
    controller = &core->controller();
    controller->events().on(std::string(core::controller_event::kToast),
                            [this](const std::optional<core::Toast>& toast) {
                              if (toast) toasts.push_back(toast->text);
                            });
  }

  core::AppController& app() { return *controller; }

  // Plays the moves (both sides, in mode `two`); false at the first one refused.
  bool play(const std::vector<std::string>& ucis, std::int64_t msBetween = 0) {
    for (const std::string& uci : ucis) {
      const std::optional<char> promotion = uci.size() > 4 ? std::optional(uci[4]) : std::nullopt;
      if (!controller->userMove(uci.substr(0, 2), uci.substr(2, 2), promotion)) return false;
      if (msBetween > 0) scheduler.advance(msBetween);
    }
    return true;
  }

  // The toasts shown since the last call.
  std::vector<std::string> takeToasts() { return std::exchange(toasts, {}); }

  testing::FakeScheduler scheduler;
  testing::FakeConfirmation confirmation{scheduler};
  testing::RecordingSoundSink sounds;
  testing::SeededRandomSource random;
  QuietPage page;
  std::vector<std::string> toasts;
  std::unique_ptr<core::AppCore> core;
  core::AppController* controller = nullptr;
};

}  // namespace quorvel::faults
