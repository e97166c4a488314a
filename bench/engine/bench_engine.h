#pragma once
// One engine process on the GLib loop, spoken to through our own process channel with every line handed to
// the logic thread through the logic gate, as in the program. For the engine benchmarks.

#include <glib.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine_controller.h"
#include "host/app/logic_gate.h"
#include "host/engine/process_engine_channel.h"

namespace quorvel::bench {

inline std::string stockfish(const std::string& name) {
  return std::string(QUORVEL_SOURCE_DIR) + "/node_modules/stockfish/bin/" + name;
}

class Engine {
 public:
  explicit Engine(const std::vector<std::string>& arguments)
      : factory_([this](std::function<void()> task) { gate_.run(std::move(task)); }) {
    channel_ = factory_.startProcess(arguments, {.onLine = [this](std::string line) { onLine(line); },
                                                 .onFailure =
                                                     [this](const engine::ChannelFailure& failure) {
                                                       failure_ =
                                                           engine::EngineController::failureText(failure);
                                                     }});
    send("uci");
    waitFor("uciok");
  }

  void send(const std::string& line) { channel_->send(line); }

  // Runs the loop until a line starting with `prefix` arrives; returns it.
  std::string waitFor(const std::string& prefix) {
    awaited_ = prefix;
    found_.clear();
    const gint64 deadline = g_get_monotonic_time() + 120 * G_USEC_PER_SEC;
    while (found_.empty() && failure_.empty() && g_get_monotonic_time() < deadline) {
      g_main_context_iteration(nullptr, TRUE);
    }
    awaited_.clear();
    return found_;
  }

  void ready() {
    send("isready");
    waitFor("readyok");
  }

  std::int64_t lastNodes() const { return lastNodes_; }
  gint64 foundAt() const { return foundAt_; }
  const std::string& failure() const { return failure_; }

 private:
  void onLine(const std::string& line) {
    if (line.rfind("info ", 0) == 0) {
      const auto at = line.find(" nodes ");
      if (at != std::string::npos) lastNodes_ = std::stoll(line.substr(at + 7));
    }
    if (!awaited_.empty() && found_.empty() && line.rfind(awaited_, 0) == 0) {
      found_ = line;
      foundAt_ = g_get_monotonic_time();
    }
  }

  host::LogicGate gate_;
  host::ProcessEngineChannelFactory factory_;
  std::unique_ptr<host::ProcessEngineChannel> channel_;
  std::string awaited_, found_, failure_;
  gint64 foundAt_ = 0;
  std::int64_t lastNodes_ = 0;
};

}  // namespace quorvel::bench
