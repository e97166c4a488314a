/*
 * Runs the core for the host: it builds the controller and its optional collaborators over the
 * given ports, and gives each open page, keyed by a growing PageId, its own BridgeSession. Texts
 * from a page go to that page's session, while host events go to every page through broadcast. A
 * restart asked for by the controller is posted as a task of its own; it drops all sessions and
 * collaborators, builds a new controller, gives each page a fresh session with its old send
 * function, and sends the reload event. Actions queued through whenReady run when a session
 * reports ready.
 */
#include "host/app/core_runtime.h"

#include <utility>
#include <vector>

#include "core/bridge/protocol_message.h"

namespace quorvel::host {

// The host side the controller calls into: the page address, the clear-fragment event sent to all
// pages, and restart requests.
class CoreRuntime::Services final : public core::PageServices {
 public:
  explicit Services(CoreRuntime& runtime) : runtime_(&runtime) {}
  std::string address() const override { return runtime_->ports_.address; }
  void clearFragment() override {
    runtime_->broadcast(
        core::formatEvent(runtime_->ports_.key, host_event::kClearFragment, core::StoredJson::object()));
  }
  void restart() override {
    // Called from inside the controller, which cannot be replaced while it runs.
    if (runtime_->restartPending_) return;
    runtime_->restartPending_ = true;
    runtime_->ports_.scheduler.post([runtime = runtime_] { runtime->restart(); });
  }

 private:
  CoreRuntime* runtime_;
};

// Keeps `send` beside the session, so that restart can build a new session for the same page.
class CoreRuntime::Page {
 public:
  Page(Send send, std::unique_ptr<core::BridgeSession> session)
      : send(std::move(send)), session(std::move(session)) {}
  Send send;
  std::unique_ptr<core::BridgeSession> session;
};

CoreRuntime::CoreRuntime(RuntimePorts ports)
    : ports_(std::move(ports)), services_(std::make_unique<Services>(*this)), background_(ports_.gate) {
  // A plan without a factory of its own starts its engines through this runtime's logic gate.
  if (ports_.engine.plan && ports_.engine.factory == nullptr) ports_.engine.factory = &engineChannels_;
  core::Confirmation* asker = ports_.nativeQuestions;
  // Without a native dialog the questions go to the pages as broadcast messages. pageQuestions_
  // stays null in the native case, and each session receives that null pointer.
  if (asker == nullptr) {
    pageQuestions_ = std::make_unique<core::PageQuestions>(
        ports_.key, [this](std::string message) { broadcast(message); });
    asker = pageQuestions_.get();
  }
  questions_ = std::make_unique<HoldingConfirmation>(*asker, ports_.gate);
  buildController();
}

// Sessions and the collaborators are built on the controller, so they are destroyed first and
// core_ last.
CoreRuntime::~CoreRuntime() {
  pages_.clear();
  explorer_.reset();
  onlineImport_.reset();
  pictures_.reset();
  core_.reset();
}

// The online import and picture exports need both `http` and `files`, and the explorer needs a
// folder; otherwise they stay null and sessions get null pointers. restart calls this again after
// dropping the old objects.
void CoreRuntime::buildController() {
  core_ =
      std::make_unique<core::AppCore>(core::ControllerPorts{ports_.storage,
                                                            ports_.scheduler,
                                                            *questions_,
                                                            sound_,
                                                            ports_.random,
                                                            *services_,
                                                            gameContext_,
                                                            {},
                                                            core::OpeningsPorts{ports_.files, &background_},
                                                            ports_.fileSaver},
                                      ports_.engine);
  if (ports_.http != nullptr && ports_.files != nullptr) {
    onlineImport_ = std::make_unique<core::OnlineImport>(core_->controller(), *ports_.http, ports_.scheduler);
    pictures_ = std::make_unique<core::PictureExport>(core_->controller(), *ports_.files, ports_.scheduler);
  }
  if (!ports_.explorerFolder.empty()) {
    explorer_ = std::make_unique<core::Explorer>(
        core_->controller(),
        core::ExplorerPorts{ports_.scheduler, background_, ports_.explorerFolder, ports_.pickPgnFile});
  }
}

std::unique_ptr<core::BridgeSession> CoreRuntime::sessionFor(const Send& send) {
  return std::make_unique<core::BridgeSession>(
      core::BridgeSessionPorts{*core_, sound_, pageQuestions_.get(), ports_.key, send,
                               [this] {
                                 // Runs for every ready report from any page. std::exchange
                                 // empties the queue before the actions run, so each queued action
                                 // runs once, and actions queued from now on go through the gate
                                 // because pageWasReady_ is already set.
                                 pageWasReady_ = true;
                                 for (auto& action : std::exchange(waitingForReady_, {}))
                                   action(core_->controller());
                                 if (onReady_) onReady_();
                               },
                               onlineImport_.get(), pictures_.get(), explorer_.get()});
}

CoreRuntime::PageId CoreRuntime::openPage(Send send) {
  const PageId id = nextPage_++;
  auto session = sessionFor(send);
  pages_.emplace(id, std::make_unique<Page>(std::move(send), std::move(session)));
  return id;
}

bool CoreRuntime::receive(PageId page, std::string_view text) {
  auto found = pages_.find(page);
  // An unknown or closed page id is refused with false.
  if (found == pages_.end()) return false;
  // A restart, which replaces the sessions, only ever runs as a task of its own, never inside this call.
  return found->second->session->receive(text);
}

void CoreRuntime::closePage(PageId page) {
  pages_.erase(page);
}

void CoreRuntime::whenReady(std::function<void(core::AppController&)> action) {
  if (pageWasReady_) {
    // Once a page has been ready, the action goes to the gate instead of running inside this call.
    ports_.gate.run([this, action = std::move(action)] { action(core_->controller()); });
  } else {
    waitingForReady_.push_back(std::move(action));
  }
}

void CoreRuntime::saveNow() {
  if (core_) core_->controller().saveNow();
}

void CoreRuntime::broadcast(const std::string& message) {
  std::vector<Send> targets;
  // The send functions are copied first, so a send that opens or closes a page cannot disturb the
  // loop. An exception from one page's send is swallowed, so the other pages still get the
  // message.
  for (const auto& [id, page] : pages_) targets.push_back(page->send);
  for (const Send& send : targets) {
    try {
      send(message);
    } catch (const std::exception&) {
    }
  }
}

void CoreRuntime::restart() {
  restartPending_ = false;
  // Sessions go before the core they were built on; pageWasReady_ is left set, so later whenReady
  // actions still run at once through the gate.
  for (auto& [id, page] : pages_) page->session.reset();
  explorer_.reset();
  onlineImport_.reset();
  pictures_.reset();
  core_.reset();
  buildController();
  for (auto& [id, page] : pages_) page->session = sessionFor(page->send);
  broadcast(core::formatEvent(ports_.key, host_event::kReload, core::StoredJson::object()));
}

}  // namespace quorvel::host
