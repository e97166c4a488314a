#include "core/bridge/bridge_session.h"

#include <array>
#include <exception>
#include <utility>
#include <variant>

#include "core/explorer/explorer.h"
#include "core/export/picture_export.h"
#include "core/online/online_import.h"

namespace quorvel::core {
namespace {

// Calls beyond this many, made while the user is being asked, are refused rather than kept.
constexpr std::size_t kMaxWaitingCalls = 256;

constexpr std::array<std::string_view, 11> kControllerEvents = {
    controller_event::kPosition, controller_event::kEngine,   controller_event::kAnalysis,
    controller_event::kEvals,    controller_event::kReview,   controller_event::kFullAnalysis,
    controller_event::kTraining, controller_event::kSettings, controller_event::kClock,
    controller_event::kOpenings, controller_event::kToast};

}  // namespace

BridgeSession::BridgeSession(BridgeSessionPorts ports)
    : controller_(&ports.core.controller()),
      questions_(ports.questions),
      key_(std::move(ports.key)),
      send_(std::move(ports.send)),
      onReady_(std::move(ports.onReady)),
      viewState_(ports.core, ports.sound),
      commands_(ports.core,
                CommandHooks{[this, alive = std::weak_ptr<bool>(alive_)](ImportProgress progress) {
                               // The reading job may outlive the session.
                               if (!alive.lock()) return;
                               viewState_.noteImportProgress(progress);
                               sendPendingChanges(bridge_event::kImport);
                             },
                             [this](bool hidden) { setHidden(hidden); }}) {
  for (std::string_view name : kControllerEvents) {
    subscriptions_.push_back(controller_->events().on(
        std::string(name),
        [this, name](const std::optional<Toast>& toast) {
          sendEvent(name, viewState_.forEvent(name, toast));
        },
        this));
  }
  if (ports.onlineImport != nullptr && ports.pictures != nullptr) {
    commands_.addOnlineCommands(*ports.onlineImport, *ports.pictures);
    viewState_.attachExports(*ports.onlineImport, *ports.pictures);
    const auto forward = [this](std::string_view part) {
      return [this, part](const auto&) {
        StoredJson parts = viewState_.pendingChanges();
        parts[std::string(part)] = viewState_.exportPart(part);
        sendEvent(part, parts);
      };
    };
    subscriptions_.push_back(ports.onlineImport->events().on(std::string(OnlineImport::kChangeEvent),
                                                             forward(view_part::kOnlineImport), this));
    subscriptions_.push_back(ports.pictures->events().on(std::string(PictureExport::kChangeEvent),
                                                         forward(view_part::kPictureExport), this));
  }
  if (ports.explorer != nullptr) {
    commands_.addExplorerCommands(*ports.explorer);
    viewState_.attachExplorer(*ports.explorer);
    subscriptions_.push_back(ports.explorer->events().on(
        std::string(Explorer::kChangeEvent),
        [this](const auto&) {
          StoredJson parts = viewState_.pendingChanges();
          parts[std::string(view_part::kExplorer)] = viewState_.exportPart(view_part::kExplorer);
          sendEvent(view_part::kExplorer, parts);
        },
        this));
  }
  // Whoever settled the question, the calls waiting behind it may run now.
  if (questions_ != nullptr) settledListener_ = questions_->onSettled([this] { drainWaitingCalls(); });
}

BridgeSession::~BridgeSession() {
  if (questions_ != nullptr) questions_->removeListener(settledListener_);
  for (auto& unsubscribe : subscriptions_) unsubscribe();
  // Last: what the controller does when no page is left visible reaches the other pages only.
  if (visibilityPage_) controller_->removePage(*visibilityPage_);
}

void BridgeSession::connect() {
  greeted_ = true;
  sendEvent(bridge_event::kSnapshot, viewState_.snapshot());
  // A page that reloaded while asked must be asked again, or its calls would wait for good.
  if (questions_ == nullptr) return;
  try {
    questions_->resendOpen();
  } catch (const std::exception&) {
  }
}

bool BridgeSession::receive(std::string_view text) {
  IncomingMessage message = parseIncoming(text, key_);
  if (auto* refused = std::get_if<RefusedMessage>(&message)) {
    if (refused->replyId) deliver(formatErrorReply(key_, *refused->replyId, refused->reason));
    return false;
  }
  if (auto* answer = std::get_if<AnswerMessage>(&message)) {
    if (questions_ == nullptr) return false;
    bool settled = false;
    try {
      settled = questions_->answer(answer->id, answer->value);
      if (settled) sendPendingChanges(bridge_event::kChanged);
    } catch (const std::exception&) {
      // Only an open question's callback can fail: it is settled either way, and what failed after it
      // must not reach the transport.
      settled = true;
    }
    if (!settled) return false;
    drainWaitingCalls();
    return true;
  }
  if (const auto* hello = std::get_if<HelloMessage>(&message)) {
    // A page that does not say is taken as visible when it first connects.
    if (hello->hidden || !visibilityPage_) setHidden(hello->hidden.value_or(false));
    connect();
    return true;
  }
  auto& call = std::get<CallMessage>(message);
  if (call.op == "ready") {
    deliver(formatReply(key_, call.id, StoredJson()));
    // The page has drawn: a good moment for the work left for idle time.
    controller_->pageDrawn();
    if (onReady_) onReady_();
    return true;
  }
  if (questionOpen()) {
    if (waiting_.size() >= kMaxWaitingCalls) {
      deliver(formatErrorReply(key_, call.id, "too many calls waiting for the user's answer"));
    } else {
      waiting_.push_back(std::move(call));
    }
  } else {
    handleCall(std::move(call));
  }
  return true;
}

void BridgeSession::handleCall(CallMessage call) {
  const std::int64_t id = call.id;
  auto dispatched = std::make_shared<bool>(false);
  try {
    commands_.dispatch(call.op, call.args,
                       [this, alive = std::weak_ptr<bool>(alive_), id, dispatched](CommandResult result) {
                         if (!alive.lock()) return;
                         if (auto* value = std::get_if<StoredJson>(&result)) {
                           deliver(formatReply(key_, id, *value));
                         } else {
                           deliver(formatErrorReply(key_, id, std::get<CommandError>(result).message));
                         }
                         // A late reply may come after the last event of its operation (an import
                         // that finished), so what changed goes with it.
                         if (*dispatched) sendPendingChanges(bridge_event::kChanged);
                       });
    *dispatched = true;
    sendPendingChanges(bridge_event::kChanged);
  } catch (const std::exception&) {
    // The call has had its reply (the table always replies); the changes go with the next event.
  }
}

void BridgeSession::drainWaitingCalls() {
  while (!waiting_.empty() && !questionOpen()) {
    CallMessage call = std::move(waiting_.front());
    waiting_.pop_front();
    handleCall(std::move(call));
  }
}

void BridgeSession::sendEvent(std::string_view name, const StoredJson& parts) {
  // A page hears of changes once it has said hello; its snapshot then holds everything before.
  if (!greeted_) return;
  deliver(formatEvent(key_, name, parts));
}

void BridgeSession::deliver(std::string message) {
  // A failing transport must not stop the controller halfway through its reaction to a change.
  try {
    send_(std::move(message));
  } catch (const std::exception&) {
  }
}

void BridgeSession::setHidden(bool hidden) {
  if (visibilityPage_) {
    controller_->onVisibilityChange(*visibilityPage_, hidden);
  } else {
    visibilityPage_ = controller_->addPage(hidden);
  }
}

void BridgeSession::sendPendingChanges(std::string_view eventName) {
  StoredJson parts = viewState_.pendingChanges();
  if (!parts.empty()) sendEvent(eventName, parts);
}

}  // namespace quorvel::core
