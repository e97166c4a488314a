/*
 * Runs serve mode. It opens the listening socket and builds the core runtime over a file store, a
 * scheduler and an HTTP client. It then runs a GLib main loop until SIGINT, SIGTERM or SIGHUP
 * arrives. On the way out the data is saved before the server and the runtime are torn down.
 */
#include <glib-unix.h>
#include <glib.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <variant>

#include "host/app/core_runtime.h"
#include "host/app/engine_setup_for_host.h"
#include "host/app/glib_scheduler.h"
#include "host/app/opened_files.h"
#include "host/app/run_modes.h"
#include "host/app/serve_server.h"
#include "host/app/soup_http_client.h"
#include "host/app/system_random.h"
#include "host/resources/asset_server.h"
#include "host/storage/file_key_value_store.h"

namespace quorvel::host {
namespace {

gboolean stopLoop(gpointer loop) {
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
  // Continuing is harmless, because the sources are removed once the loop returns.
  return G_SOURCE_CONTINUE;
}

}  // namespace

int runServe(StartupConfig& config, const CommandLine& options) {
  ServeServer::Started started = ServeServer::listen(ServeOptions{options.bind, options.port});
  // A failed listen prints its message and exits with status 2 before anything else is built.
  if (auto* failure = std::get_if<ServeServer::Error>(&started)) {
    std::fprintf(stderr, "quorvel-gui: %s\n", failure->message.c_str());
    return 2;
  }
  std::unique_ptr<ServeServer> server = std::move(std::get<std::unique_ptr<ServeServer>>(started));

  LogicGate gate(glibDefer());
  GlibScheduler scheduler(gate);
  FileKeyValueStore storage(config.storageFolder, config.storageQuotaBytes);
  SystemRandom random;
  SoupHttpClient http(onlineImportOrigins(), scheduler);
  // Assets are served under the socket's origin, while the runtime is given the server's origin.
  const AssetServer files(*config.files, server->socketOrigin());
  auto runtime = std::make_unique<CoreRuntime>(RuntimePorts{
      storage, scheduler, gate, random, nullptr, config.key, server->origin(), engineSetupForHost(),
      config.files.get(), &http, nullptr, (config.storageFolder / "explorer").string()});
  // Any files are read now, with relative paths taken from the current working folder.
  openFromCommandLine(*runtime, options, ".");
  server->attach(*runtime, files);

  std::printf("Quorvel GUI: apri %s\n", server->pageAddress().c_str());
  std::fflush(stdout);

  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  const guint signalSources[] = {g_unix_signal_add(SIGINT, &stopLoop, loop),
                                 g_unix_signal_add(SIGTERM, &stopLoop, loop),
                                 g_unix_signal_add(SIGHUP, &stopLoop, loop)};
  g_main_loop_run(loop);
  for (const guint source : signalSources) g_source_remove(source);
  g_main_loop_unref(loop);

  // The data is saved while the runtime and its store are still whole.
  runtime->saveNow();
  // The sockets' pages belong to the runtime: the server goes first.
  server.reset();
  runtime.reset();
  return 0;
}

}  // namespace quorvel::host
