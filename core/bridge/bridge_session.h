#pragma once
// One page connected to the core: forwards every controller event with its view-state parts, runs the
// page's calls through the command table and sends their replies, and settles confirmation questions the
// page answers. While a question the page was asked is open, its further calls wait in order, as they
// would behind a modal dialog (up to a limit; further calls get an error reply). Transports only carry
// the texts.

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/assembly/app_core.h"
#include "core/bridge/command_table.h"
#include "core/bridge/latest_sound.h"
#include "core/bridge/page_questions.h"
#include "core/bridge/protocol_message.h"
#include "core/bridge/view_state.h"

namespace quorvel::core {

struct BridgeSessionPorts {
  AppCore& core;
  // The controller's sound sink.
  const LatestSound& sound;
  // The controller's confirmation port when the page answers the questions; null when the host asks
  // with its own dialogs.
  PageQuestions* questions = nullptr;
  std::string key;
  std::function<void(std::string message)> send;
  // The page has drawn the view state it was sent on connecting (its `ready` call).
  std::function<void()> onReady = {};
  // The online import box and the picture exports, when the program has them (both or neither).
  OnlineImport* onlineImport = nullptr;
  PictureExport* pictures = nullptr;
  // The opening explorer, when the program has it.
  Explorer* explorer = nullptr;
};

class BridgeSession {
 public:
  // Everything in `ports` must outlive the session.
  explicit BridgeSession(BridgeSessionPorts ports);
  BridgeSession(const BridgeSession&) = delete;
  BridgeSession& operator=(const BridgeSession&) = delete;
  ~BridgeSession();

  // Sends the whole view state, for a page that just loaded, and asks the open questions again.
  void connect();
  // False when the message was refused (no key, a wrong key, malformed); a refused call whose key and id
  // could be read still gets an error reply.
  bool receive(std::string_view text);

 private:
  void handleCall(CallMessage call);
  void drainWaitingCalls();
  bool questionOpen() const { return questions_ != nullptr && questions_->openCount() > 0; }
  void sendEvent(std::string_view name, const StoredJson& parts);
  // Sends one message; a transport that throws loses the message, nothing more.
  void deliver(std::string message);
  void sendPendingChanges(std::string_view eventName);
  // This page's visibility; it counts for the controller from its first report on.
  void setHidden(bool hidden);

  AppController* controller_;
  PageQuestions* questions_;
  std::string key_;
  std::function<void(std::string)> send_;
  std::function<void()> onReady_;
  // Replies and import progress of jobs still running when the session ends find it gone. Declared
  // before the command table, whose hooks hold it.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  bool greeted_ = false;
  std::optional<PageVisibility::Page> visibilityPage_;
  ViewState viewState_;
  CommandTable commands_;
  std::deque<CallMessage> waiting_;
  std::vector<game::EventChannel<>::Remover> subscriptions_;
  PageQuestions::ListenerId settledListener_ = 0;
};

}  // namespace quorvel::core
