/*
 * Builds an AppCore over in-memory fakes for storage, scheduler, confirmation dialog, sounds,
 * random draws and the page, so tests drive the controller with virtual time and scripted answers.
 * start() rebuilds the core and subscribes to its position, settings, fullAnalysis, openings and
 * toast events, recording the event names in events and the toasts in toasts. The fakes are
 * fixture members that outlive each core, so values put into storage beforehand are what the next
 * core reads, and a later start() sees what the earlier core wrote. RecordingSeams stands in for
 * the engine, clock, review and training collaborators with one object, so one log shows the order
 * of calls across them.
 */
#pragma once
// A controller on fake ports with virtual time, a recorder of its events and toasts, and helpers to put
// values into storage before it starts.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/assembly/app_core.h"
#include "core/storage/storage_keys.h"
#include "support/fake_confirmation.h"
#include "support/fake_scheduler.h"
#include "support/memory_key_value_store.h"
#include "support/recording_sound_sink.h"
#include "support/seeded_random_source.h"

namespace quorvel::core {

// Lets gtest show a Toast as "kind: text" in failure messages instead of raw bytes.
inline void PrintTo(const Toast& toast, std::ostream* out) {
  *out << toastKindName(toast.kind) << ": " << toast.text;
}

class FakePage final : public PageServices {
 public:
  std::string address() const override { return currentAddress; }
  void clearFragment() override {
    // Without a '#', find gives npos and min clamps it to size, so erase removes nothing; "x#old"
    // becomes "x".
    currentAddress.erase(std::min(currentAddress.find('#'), currentAddress.size()));
    ++fragmentClears;
  }
  void restart() override { ++restarts; }

  std::string currentAddress = "quorvel://app/index.html";
  int fragmentClears = 0;
  int restarts = 0;
};

// Stands in for the engine jobs, clock, review and training: logs each call in one list and answers the
// questions the controller asks with the values the test sets.
class RecordingSeams final : public EngineSeam, public ClockSeam, public ReviewSeam, public TrainingSeam {
 public:
  // All four seam pointers name this one object, so calls to any of them land in the same log in
  // the order they happened.
  CollaboratorSeams all() { return CollaboratorSeams{this, this, this, this}; }

  void setChess960(bool chess960) override {
    log.push_back(chess960 ? "engine.chess960" : "engine.standard");
  }
  void newGame() override { log.push_back("engine.newGame"); }
  void applyOptions() override { log.push_back("engine.applyOptions"); }
  void sync() override { log.push_back("engine.sync"); }
  // Fixed answers: the engine is never down and has no analysis moves to offer.
  bool down() const override { return false; }
  std::vector<std::string> analysisFirstMoves() const override { return {}; }
  void pageDrawn() override {}

  void restoreSaved(const StoredJson& saved) override { log.push_back("clock.restore " + saved.dump()); }
  void create() override { log.push_back("clock.create"); }
  void onMove() override { log.push_back("clock.onMove"); }
  void onGameOver() override { log.push_back("clock.onGameOver"); }
  void restoreFromTree() override { log.push_back("clock.restoreFromTree"); }
  void onSettingsChange() override { log.push_back("clock.onSettingsChange"); }
  // The clock and review answers come from the public fields below, which a test sets before
  // acting.
  bool flagged() const override { return clockFlagged; }
  std::optional<StoredJson> savedForm() const override { return clockRecord; }

  void classifyCurrent() override { log.push_back("review.classify"); }
  void forgetReviewed() override { log.push_back("review.forget"); }
  void resetFullAnalysis() override { log.push_back("review.resetFull"); }
  void refreshSummary() override { log.push_back("review.refreshSummary"); }
  bool fullReviewRunning() const override { return reviewRunning; }

  bool active() const override { return trainingActive; }
  void stop() override {
    log.push_back("training.stop");
    // Clearing the flag makes later active() calls report that training has stopped.
    trainingActive = false;
  }

  // Returns the log so far and leaves it empty, so each check sees only the calls since the
  // previous take.
  std::vector<std::string> take() { return std::exchange(log, {}); }

  std::vector<std::string> log;
  bool clockFlagged = false;
  bool reviewRunning = false;
  bool trainingActive = false;
  std::optional<StoredJson> clockRecord;
};

class ControllerTest : public ::testing::Test {
 protected:
  // The core over `ports`, replacing the one before.
  AppController& build(ControllerPorts ports, EngineSetup engine = {}, CollaboratorSeams replaced = {}) {
    // The old core and its controller are gone before the new one is built, and controller never
    // points into a destroyed core.
    dropCore();
    core = std::make_unique<AppCore>(std::move(ports), std::move(engine), replaced);
    controller = &core->controller();
    return *controller;
  }
  void dropCore() {
    controller = nullptr;
    core.reset();
  }

  AppController& start(CollaboratorSeams seams = {}) {
    build(
        ControllerPorts{storage, scheduler, confirmation, sounds, random, page, context(), {}, openingsPorts},
        {}, seams);
    for (std::string_view name : {controller_event::kPosition, controller_event::kSettings,
                                  controller_event::kFullAnalysis, controller_event::kOpenings}) {
      // The name is a view of a controller_event constant, captured by value and recorded as the
      // event's name.
      controller->events().on(std::string(name), [this, name](const auto&) { events.emplace_back(name); });
    }
    controller->events().on(std::string(controller_event::kToast), [this](const std::optional<Toast>& toast) {
      // A toast event without a toast is ignored.
      if (toast) toasts.push_back(*toast);
    });
    return *controller;
  }

  static game::GameContext context() {
    // The counter is shared by copies of the id generator, so the ids of one context run g1, g2
    // and so on without repeating.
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
      // A fifth character, as in "e7e8q", is the promotion piece; the first four characters give
      // the from and to squares.
      const std::optional<char> promotion = uci.size() > 4 ? std::optional(uci[4]) : std::nullopt;
      // An ASSERT failing here leaves only this helper, not the calling test, which carries on
      // after a refused move.
      ASSERT_TRUE(controller->userMove(uci.substr(0, 2), uci.substr(2, 2), promotion)) << uci;
    }
  }
  std::string header(std::string_view tag) const {
    // A missing header reads as an empty string.
    return controller->game().headers().get(tag).value_or("");
  }
  std::vector<std::string> toastTexts() const {
    std::vector<std::string> texts;
    for (const Toast& toast : toasts) texts.push_back(toast.text);
    return texts;
  }

  testing::FakeScheduler scheduler;
  testing::MemoryKeyValueStore storage;
  // Built from scheduler, which is declared above it and so is constructed first.
  testing::FakeConfirmation confirmation{scheduler};
  testing::RecordingSoundSink sounds;
  testing::SeededRandomSource random;
  FakePage page;
  // None by default: the controller runs without the opening list.
  OpeningsPorts openingsPorts;
  // Declared after the fakes, so on teardown the core is destroyed before the ports it was given.
  std::unique_ptr<AppCore> core;
  // The core's controller; null without a core.
  AppController* controller = nullptr;
  std::vector<std::string> events;
  std::vector<Toast> toasts;
};

}  // namespace quorvel::core
