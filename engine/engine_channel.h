#pragma once
// Port: a conversation with an engine process in UCI text lines. The factory starts the engine from
// an argument vector (the program and its arguments, never a shell command line).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::engine {

// Why a channel ended: its engine could not be started, or its process failed (exited, was killed or
// closed its output). `detail` says how, in Italian, for the user; it may be empty.
struct ChannelFailure {
  enum class Kind : std::uint8_t { StartFailed, ProcessFailed };
  Kind kind = Kind::ProcessFailed;
  std::string detail;
  bool operator==(const ChannelFailure&) const = default;
};

struct EngineChannelHandlers {
  // Each output line of the engine, without its line end, in order, on the logic thread.
  std::function<void(std::string line)> onLine;
  // The engine could not be started, exited or stopped answering. Called at most once, on the logic
  // thread; no line follows it.
  std::function<void(ChannelFailure failure)> onFailure;
};

class EngineChannel {
 public:
  // Destroying a channel terminates the engine.
  virtual ~EngineChannel() = default;
  // Sends one command line; the channel adds the line end. Lines sent while the engine is still
  // starting are held and delivered in order; lines sent after a failure or termination are dropped.
  virtual void send(std::string_view line) = 0;
  // Ends the engine at once. No handler is called afterwards.
  virtual void terminate() = 0;
};

class EngineChannelFactory {
 public:
  virtual ~EngineChannelFactory() = default;
  // `arguments[0]` names the program. Never fails here: a start that fails is reported through
  // `handlers.onFailure` later, on the logic thread, never before `start` returns.
  virtual std::unique_ptr<EngineChannel> start(const std::vector<std::string>& arguments,
                                               EngineChannelHandlers handlers) = 0;
};

}  // namespace quorvel::engine
