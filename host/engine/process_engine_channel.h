#pragma once
// The engine channel over a child process: the engine is started from an argument vector (never a
// shell) and spoken to over its standard streams, all on the GLib main loop without blocking it.
// Output lines reach the logic thread one event each, in order; standard error is drained; a start
// failure, an exit or a fatal signal is reported once, in Italian. The engine dies with the program,
// also when the program is killed.

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/ports/engine_channel.h"

namespace quorvel::host {

// Runs one event on the logic thread. Called from the GLib main loop; the program passes its logic gate's
// `run`, so engine events wait behind an open question like every other event.
using LogicDispatch = std::function<void(std::function<void()>)>;

struct ProcessChannelLimits {
  // A longer output line is dropped up to its line end; memory never grows past this.
  std::size_t maxLineBytes = 64 * 1024;
  // Between the polite SIGTERM and the SIGKILL of `terminate`.
  std::chrono::milliseconds killGrace{500};
  // How long an exit waits for the rest of the output, or a closed output for the exit.
  std::chrono::milliseconds settleTime{1000};
};

class ProcessEngineChannel final : public core::EngineChannel {
 public:
  struct State;

  explicit ProcessEngineChannel(std::shared_ptr<State> state) : state_(std::move(state)) {}
  ProcessEngineChannel(const ProcessEngineChannel&) = delete;
  ProcessEngineChannel& operator=(const ProcessEngineChannel&) = delete;
  ~ProcessEngineChannel() override;

  void send(std::string_view line) override;
  void terminate() override;

  // The engine's process id; 0 when it could not be started.
  pid_t processId() const;

 private:
  std::shared_ptr<State> state_;
};

class ProcessEngineChannelFactory final : public core::EngineChannelFactory {
 public:
  explicit ProcessEngineChannelFactory(LogicDispatch dispatch, ProcessChannelLimits limits = {})
      : dispatch_(std::move(dispatch)), limits_(limits) {}

  std::unique_ptr<core::EngineChannel> start(const std::vector<std::string>& arguments,
                                             core::EngineChannelHandlers handlers) override;
  // The same, with the concrete type (tests and benchmarks read the process id).
  std::unique_ptr<ProcessEngineChannel> startProcess(const std::vector<std::string>& arguments,
                                                     core::EngineChannelHandlers handlers);

  // Processes started here and not reaped yet. The main loop reaps each one as it exits; a terminated
  // channel's process exits within the kill grace. A program that stops its loop early runs the main
  // context until this is 0, so that no engine is left a zombie and its CPU time counts as the program's.
  std::size_t unreapedProcesses() const { return *unreaped_; }

 private:
  LogicDispatch dispatch_;
  ProcessChannelLimits limits_;
  std::shared_ptr<std::size_t> unreaped_ = std::make_shared<std::size_t>(0);
};

}  // namespace quorvel::host
