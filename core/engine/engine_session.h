#pragma once
// The engine process behind the jobs: which engine runs (the built-in one, in the build the thread count
// asks for, or an executable the user chose, remembered in storage), starting and restarting it, its
// state as the views show it, its limits, and the options the settings give it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/engine/engine_setup.h"
#include "core/ports/key_value_store.h"
#include "core/ports/scheduler.h"
#include "core/seams/game_host.h"
#include "engine/engine_controller.h"
#include "engine/engine_limits.h"

namespace quorvel::core {

struct EngineStatus {
  std::string phase = "loading";  // loading, ready, error
  std::optional<std::string> build;
  std::optional<std::string> fallbackFrom;
  std::optional<std::string> message;
  // The error came after the engine was ready (it crashed or stalled in use), not at its start.
  bool afterStart = false;
};

class EngineSession {
 public:
  static constexpr std::string_view kNoEngineMessage = "nessun motore configurato";

  struct Listener {
    // An engine is about to start, or the engine failed: whatever search ran is gone.
    std::function<void()> lost;
    // The engine is ready for searches.
    std::function<void()> ready;
  };

  // The host, scheduler and storage must outlive this object.
  EngineSession(GameHost& host, Scheduler& scheduler, KeyValueStore& storage, EngineSetup setup,
                Listener listener);
  EngineSession(const EngineSession&) = delete;
  EngineSession& operator=(const EngineSession&) = delete;

  // (Re)starts the engine.
  void start();
  bool ready() const { return engine_ && status_.phase == "ready"; }
  const EngineStatus& status() const { return status_; }
  // The running engine; null before the first start and when none could be started.
  engine::EngineController* engine() const { return engine_.get(); }
  // Rises at every start: a callback of an engine's search checks that its engine is still the one.
  std::uint64_t generation() const { return generation_; }
  engine::EngineLimits limits() const;

  // The name the engine gave itself, for an engine the user chose; none for the built-in one.
  std::optional<std::string> engineName() const;
  bool builtIn() const { return builtIn_; }
  const std::optional<std::string>& chosenPath() const { return chosenPath_; }
  bool mayChooseEngine() const { return static_cast<bool>(setup_.planChosen); }
  bool mayPickExecutable() const { return mayChooseEngine() && static_cast<bool>(setup_.pickExecutable); }
  void chooseBuiltIn();
  bool chooseOther();

  // Gives the engine the settings' options, or restarts it when the thread count asks for the threaded
  // build; true when it restarted.
  bool applyOptions();
  void setChess960(bool chess960);

 private:
  void onError(const std::string& message);
  void rememberChoice(std::optional<std::string> path);
  void sendOptions();
  void emit(std::string_view event);

  GameHost& host_;
  Scheduler& scheduler_;
  KeyValueStore& storage_;
  EngineSetup setup_;
  Listener listener_;
  std::unique_ptr<engine::EngineController> engine_;
  std::uint64_t generation_ = 0;
  bool builtIn_ = true;
  // The built-in engine runs its single-threaded build for one thread; more take the threaded one.
  bool threadedOnRestart_ = false;
  std::optional<std::string> chosenPath_;
  EngineStatus status_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quorvel::core
