#include <glib-unix.h>
#include <gtk/gtk.h>

#include <csignal>

#include <cstdio>
#include <memory>

#include "host/app/core_runtime.h"
#include "host/app/glib_scheduler.h"
#include "host/app/gtk_confirmation.h"
#include "host/app/main_window.h"
#include "host/app/run_modes.h"
#include "host/app/soup_http_client.h"
#include "host/app/system_random.h"
#include "host/resources/asset_server.h"
#include "host/storage/file_key_value_store.h"

namespace quorvel::host {

int runWindow(StartupConfig& config, const CommandLine& options) {
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "errore all'avvio di Quorvel GUI: cannot open the display\n");
    return kStartFailureStatus;
  }
  g_set_prgname(kApplicationId);
  g_set_application_name("Quorvel GUI");

  LogicGate gate(glibDefer());
  GlibScheduler scheduler(gate);
  FileKeyValueStore storage(config.storageFolder, config.storageQuotaBytes);
  SystemRandom random;
  SoupHttpClient http(onlineImportOrigins(), scheduler);
  const AssetServer files(*config.files);

  auto window = std::make_unique<MainWindow>(WindowPorts{gate, files, *config.files, config.key});
  GtkConfirmation asker(window->window());
  auto runtime =
      std::make_unique<CoreRuntime>(RuntimePorts{storage, scheduler, gate, random, &asker, config.key,
                                                 std::string(kPageOrigin) + "/", &http, config.files.get()});

  window->setPageBackground(runtime->controller().settings().get().theme == "light" ? "#eceff4" : "#12141a");
  int status = 0;
  window->onClose([&runtime] { runtime->saveNow(); });
  window->onDestroyed([] {
    if (gtk_main_level() > 0) gtk_main_quit();
  });
  guint smokeTimeout = 0;
  if (options.smoke) {
    runtime->onPageReady([&status] {
      std::printf("ready %lld\n", static_cast<long long>(g_get_monotonic_time() / 1000));
      std::fflush(stdout);
      status = 0;
      gtk_main_quit();
    });
    smokeTimeout = g_timeout_add(
        static_cast<guint>(options.smokeTimeoutMs),
        +[](gpointer data) -> gboolean {
          std::fprintf(stderr, "quorvel-gui: the page did not report ready in time\n");
          *static_cast<int*>(data) = 1;
          gtk_main_quit();
          return G_SOURCE_REMOVE;
        },
        &status);
  }
  // Stopped by the session ending or by kill: the game is saved below, as on closing the window.
  auto quit = +[](gpointer) -> gboolean {
    if (gtk_main_level() > 0) gtk_main_quit();
    return G_SOURCE_CONTINUE;
  };
  const guint signalSources[] = {g_unix_signal_add(SIGINT, quit, nullptr),
                                 g_unix_signal_add(SIGTERM, quit, nullptr),
                                 g_unix_signal_add(SIGHUP, quit, nullptr)};
  window->show(*runtime);
  gtk_main();
  for (const guint source : signalSources) g_source_remove(source);
  if (smokeTimeout != 0 && status == 0) g_source_remove(smokeTimeout);
  runtime->saveNow();
  // The window's page belongs to the runtime: the window goes first.
  window.reset();
  runtime.reset();
  return status;
}

}  // namespace quorvel::host
