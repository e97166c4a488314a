#pragma once
// A controller on fake ports with virtual time, a recorder of its events and toasts, and helpers to put
// values into storage before it starts.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/controller/app_controller.h"
#include "core/storage/storage_keys.h"
#include "support/fake_confirmation.h"
#include "support/fake_scheduler.h"
#include "support/memory_key_value_store.h"
#include "support/recording_sound_sink.h"
#include "support/seeded_random_source.h"

namespace quorvel::core {

class FakePage final : public PageServices {
 public:
  std::string address() const override { return currentAddress; }
  void clearFragment() override {
    currentAddress.erase(std::min(currentAddress.find('#'), currentAddress.size()));
    ++fragmentClears;
  }
  void restart() override { ++restarts; }

  std::string currentAddress = "quorvel://app/index.html";
  int fragmentClears = 0;
  int restarts = 0;
};

class ControllerTest : public ::testing::Test {
 protected:
  AppController& start(CollaboratorSeams seams = {}) {
    controller.reset();
    controller = std::make_unique<AppController>(
        ControllerPorts{storage, scheduler, confirmation, sounds, random, page, context(), seams});
    for (std::string_view name :
         {controller_event::kPosition, controller_event::kSettings, controller_event::kFullAnalysis}) {
      controller->events().on(std::string(name), [this, name](const auto&) { events.emplace_back(name); });
    }
    controller->events().on(std::string(controller_event::kToast), [this](const std::optional<Toast>& toast) {
      if (toast) toasts.push_back(*toast);
    });
    return *controller;
  }

  static game::GameContext context() {
    auto counter = std::make_shared<int>(0);
    return game::GameContext{[counter] { return "g" + std::to_string(++*counter); },
                             [] { return "2024.03.05"; }};
  }

  void putSettings(const StoredJson& settings) { storage.put(std::string(kSettingsKey), settings.dump()); }
  void putStored(std::string_view key, std::string text) { storage.put(std::string(key), std::move(text)); }
  std::optional<StoredJson> stored(std::string_view key) const {
    auto found = storage.values().find(key);
    if (found == storage.values().end()) return std::nullopt;
    return StoredJson::parse(found->second);
  }

  // Plays each move as the user; every one must be accepted.
  void userMoves(const std::vector<std::string>& ucis) {
    for (const std::string& uci : ucis) {
      const std::optional<char> promotion = uci.size() > 4 ? std::optional(uci[4]) : std::nullopt;
      ASSERT_TRUE(controller->userMove(uci.substr(0, 2), uci.substr(2, 2), promotion)) << uci;
    }
  }
  std::string header(std::string_view tag) const {
    return controller->state().headers().get(tag).value_or("");
  }
  std::vector<std::string> toastTexts() const {
    std::vector<std::string> texts;
    for (const Toast& toast : toasts) texts.push_back(toast.text);
    return texts;
  }

  testing::FakeScheduler scheduler;
  testing::MemoryKeyValueStore storage;
  testing::FakeConfirmation confirmation{scheduler};
  testing::RecordingSoundSink sounds;
  testing::SeededRandomSource random;
  FakePage page;
  std::unique_ptr<AppController> controller;
  std::vector<std::string> events;
  std::vector<Toast> toasts;
};

}  // namespace quorvel::core
