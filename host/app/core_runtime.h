#pragma once
// The core as the program runs it: the controller and its collaborators over the real ports, and one bridge
// session per connected page (the window's web view, or each browser tab in serve mode). Also rebuilds
// everything from storage when the user erased all data, and tells the pages to reload.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/assembly/app_core.h"
#include "core/bridge/bridge_session.h"
#include "core/bridge/latest_sound.h"
#include "core/bridge/page_questions.h"
#include "core/explorer/explorer.h"
#include "core/export/picture_export.h"
#include "core/online/online_import.h"
#include "core/ports/confirmation.h"
#include "core/ports/file_saver.h"
#include "core/ports/http_client.h"
#include "core/ports/key_value_store.h"
#include "core/ports/random_source.h"
#include "core/ports/resources.h"
#include "core/ports/scheduler.h"
#include "game/game_context.h"
#include "host/app/holding_confirmation.h"
#include "host/app/logic_gate.h"
#include "host/app/thread_background_work.h"
#include "host/engine/process_engine_channel.h"

namespace quorvel::host {

// Events the host itself sends to the pages.
namespace host_event {
// The controller dropped the share fragment: the page removes it from its address.
inline constexpr std::string_view kClearFragment = "clearFragment";
// Everything was rebuilt from storage: the page starts over.
inline constexpr std::string_view kReload = "reload";
}  // namespace host_event

struct RuntimePorts {
  core::KeyValueStore& storage;
  core::Scheduler& scheduler;
  LogicGate& gate;
  core::RandomSource& random;
  // The native question dialog; null when the pages ask the user themselves (serve mode).
  core::Confirmation* nativeQuestions = nullptr;
  std::string key;
  // The page's address without a fragment, the base of share links.
  std::string address;
  // The engine: its channel factory and launch plan. Without a factory the engine shows as not available.
  core::EngineSetup engine = {};
  // The packed files (the opening list, the piece drawings of the exported pictures); null runs without
  // openings and picture exports.
  core::Resources* files = nullptr;
  // For the online import; without it (or without `files`) the program has neither the import box nor the
  // picture exports.
  core::HttpClient* http = nullptr;
  // Saves the files the user exports (the window's save dialog); null where the pages download them.
  core::FileSaver* fileSaver = nullptr;
  // The opening explorer's folder in the data folder; empty runs without the explorer.
  std::string explorerFolder = {};
  // The window's file chooser for a PGN database; null in serve mode, where the browser uploads it.
  std::function<void(std::function<void(std::optional<std::string>)>)> pickPgnFile = {};
};

class CoreRuntime {
 public:
  using PageId = std::uint64_t;
  using Send = std::function<void(std::string message)>;

  // Everything in `ports` must outlive the runtime.
  explicit CoreRuntime(RuntimePorts ports);
  CoreRuntime(const CoreRuntime&) = delete;
  CoreRuntime& operator=(const CoreRuntime&) = delete;
  ~CoreRuntime();

  // A page that will send and receive protocol texts; it says hello for its first view state.
  PageId openPage(Send send);
  // False when the message was refused (wrong key, malformed, unknown page).
  bool receive(PageId page, std::string_view text);
  void closePage(PageId page);

  // Called once each time a page reports that it drew its first view state.
  void onPageReady(std::function<void()> listener) { onReady_ = std::move(listener); }
  // Runs `action` on the controller once a page has reported ready, or at once when one already has (what
  // the command line asks to open: a share link, PGN files). Called from the event loop.
  void whenReady(std::function<void(core::AppController&)> action);
  // Writes the game in progress now (the window closes, the process is told to stop).
  void saveNow();

  const std::string& key() const { return ports_.key; }
  // Starts engine processes whose lines reach the core through the logic gate.
  core::EngineChannelFactory& engineChannels() { return engineChannels_; }
  core::AppController& controller() { return core_->controller(); }

 private:
  class Page;
  class Services;

  void buildController();
  std::unique_ptr<core::BridgeSession> sessionFor(const Send& send);
  void broadcast(const std::string& message);
  void restart();

  RuntimePorts ports_;
  ProcessEngineChannelFactory engineChannels_{
      [gate = &ports_.gate](std::function<void()> task) { gate->run(std::move(task)); }};
  std::unique_ptr<Services> services_;
  std::unique_ptr<core::PageQuestions> pageQuestions_;
  std::unique_ptr<HoldingConfirmation> questions_;
  ThreadBackgroundWork background_;
  game::GameContext gameContext_ = game::systemGameContext();
  core::LatestSound sound_;
  std::unique_ptr<core::AppCore> core_;
  std::unique_ptr<core::OnlineImport> onlineImport_;
  std::unique_ptr<core::PictureExport> pictures_;
  std::unique_ptr<core::Explorer> explorer_;
  std::map<PageId, std::unique_ptr<Page>> pages_;
  PageId nextPage_ = 1;
  std::function<void()> onReady_;
  bool restartPending_ = false;
  bool pageWasReady_ = false;
  std::vector<std::function<void(core::AppController&)>> waitingForReady_;
};

}  // namespace quorvel::host
