// Starts an engine through the real channel, waits for "uciok", prints "engine PID" and then waits to be
// killed. The tests kill this program and check that the engine went with it.

#include <glib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/engine_controller.h"
#include "host/engine/process_engine_channel.h"

int main(int argc, char** argv) {
  using namespace quorvel;
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  host::ProcessEngineChannelFactory factory([](std::function<void()> task) { task(); });
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  std::unique_ptr<host::ProcessEngineChannel> channel;
  channel = factory.startProcess(
      arguments, {.onLine =
                      [&](std::string line) {
                        if (line != "uciok") return;
                        std::printf("engine %d\n", static_cast<int>(channel->processId()));
                        std::fflush(stdout);
                      },
                  .onFailure =
                      [&](const engine::ChannelFailure& failure) {
                        const std::string message = engine::EngineController::failureText(failure);
                        std::fprintf(stderr, "%s\n", message.c_str());
                        g_main_loop_quit(loop);
                      }});
  channel->send("uci");
  g_main_loop_run(loop);
  return 1;
}
