#pragma once
// A scripted engine behind the engine channel port. Every started channel is kept as a ScriptedEngine
// that outlives the channel, so a test can see what was sent and whether the engine was terminated.
// `emit` and `fail` deliver at once, standing in for the logic thread handling the engine's output;
// scripted replies to sent lines are posted to the scheduler, as a real engine answers later.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/engine_channel.h"
#include "game/scheduler.h"

namespace quorvel::testing {

class ScriptedEngine {
 public:
  ScriptedEngine(std::vector<std::string> arguments, engine::EngineChannelHandlers handlers)
      : arguments_(std::move(arguments)), handlers_(std::move(handlers)) {}

  const std::vector<std::string>& arguments() const { return arguments_; }
  const std::vector<std::string>& sent() const { return sent_; }
  bool terminated() const { return terminated_; }
  bool failed() const { return failed_; }
  bool alive() const { return !terminated_ && !failed_; }

  // Delivers one output line now; nothing happens after termination or failure.
  void emit(std::string line) {
    if (alive() && handlers_.onLine) handlers_.onLine(std::move(line));
  }
  // The process failed, as `detail` says.
  void fail(std::string detail) {
    if (!alive()) return;
    failed_ = true;
    if (handlers_.onFailure) {
      handlers_.onFailure(
          engine::ChannelFailure{engine::ChannelFailure::Kind::ProcessFailed, std::move(detail)});
    }
  }

  void recordSent(std::string_view line) {
    if (alive()) sent_.emplace_back(line);
  }
  void markTerminated() { terminated_ = true; }

 private:
  std::vector<std::string> arguments_;
  engine::EngineChannelHandlers handlers_;
  std::vector<std::string> sent_;
  bool terminated_ = false;
  bool failed_ = false;
};

// Output lines the engine answers to one sent line (possibly none).
using EngineReplies = std::function<std::vector<std::string>(std::string_view line)>;

class ScriptedEngineChannelFactory final : public engine::EngineChannelFactory {
 public:
  explicit ScriptedEngineChannelFactory(game::Scheduler& scheduler) : scheduler_(scheduler) {}

  std::unique_ptr<engine::EngineChannel> start(const std::vector<std::string>& arguments,
                                               engine::EngineChannelHandlers handlers) override {
    auto engine = std::make_shared<ScriptedEngine>(arguments, std::move(handlers));
    engines_.push_back(engine);
    if (startFailure_) {
      scheduler_.post(
          [engine, message = *std::exchange(startFailure_, std::nullopt)] { engine->fail(message); });
    }
    return std::make_unique<Channel>(engine, scheduler_, replies_);
  }

  void setReplies(EngineReplies replies) { replies_ = std::move(replies); }
  // The next start reports this failure (posted, as a real start failure arrives later).
  void failNextStart(std::string message) { startFailure_ = std::move(message); }

  const std::vector<std::shared_ptr<ScriptedEngine>>& engines() const { return engines_; }
  std::shared_ptr<ScriptedEngine> last() const { return engines_.empty() ? nullptr : engines_.back(); }

 private:
  class Channel final : public engine::EngineChannel {
   public:
    Channel(std::shared_ptr<ScriptedEngine> engine, game::Scheduler& scheduler, EngineReplies replies)
        : engine_(std::move(engine)), scheduler_(scheduler), replies_(std::move(replies)) {}
    ~Channel() override { terminate(); }

    void send(std::string_view line) override {
      if (!engine_->alive()) return;
      engine_->recordSent(line);
      if (!replies_) return;
      for (std::string& reply : replies_(line)) {
        scheduler_.post(
            [engine = engine_, reply = std::move(reply)]() mutable { engine->emit(std::move(reply)); });
      }
    }
    void terminate() override { engine_->markTerminated(); }

   private:
    std::shared_ptr<ScriptedEngine> engine_;
    game::Scheduler& scheduler_;
    EngineReplies replies_;
  };

  game::Scheduler& scheduler_;
  EngineReplies replies_;
  std::optional<std::string> startFailure_;
  std::vector<std::shared_ptr<ScriptedEngine>> engines_;
};

}  // namespace quorvel::testing
