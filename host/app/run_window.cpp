#include <glib-unix.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <csignal>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "host/app/core_runtime.h"
#include "host/app/engine_setup_for_host.h"
#include "host/app/executable_chooser.h"
#include "host/app/glib_scheduler.h"
#include "host/app/gtk_confirmation.h"
#include "host/app/gtk_file_saver.h"
#include "host/app/main_window.h"
#include "host/app/memory_release.h"
#include "host/app/opened_files.h"
#include "host/app/pgn_file_chooser.h"
#include "host/app/run_modes.h"
#include "host/app/soup_http_client.h"
#include "host/app/system_random.h"
#include "host/resources/asset_server.h"
#include "host/storage/file_key_value_store.h"

namespace quorvel::host {
namespace {

constexpr const char* kNoBusAddress = "disabled:";

// Without a session bus GLib would try to start one, which costs time and serves nobody.
bool sessionBusAvailable() {
  const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address != nullptr && *address != '\0') return std::strcmp(address, kNoBusAddress) != 0;
  const char* runtimeDir = g_getenv("XDG_RUNTIME_DIR");
  if (runtimeDir == nullptr || *runtimeDir == '\0') return false;
  gchar* socket = g_build_filename(runtimeDir, "bus", nullptr);
  const bool exists = g_file_test(socket, G_FILE_TEST_EXISTS);
  g_free(socket);
  return exists;
}

// The first DRM render node, which is what the web view itself falls back to when the GL display names
// none; "/dev/null" on a machine without one, where the page draws without a device either way.
std::string firstRenderNode() {
  std::string first;
  if (GDir* folder = g_dir_open("/dev/dri", 0, nullptr)) {
    while (const char* name = g_dir_read_name(folder)) {
      const std::string path = std::string("/dev/dri/") + name;
      if (g_str_has_prefix(name, "renderD") && (first.empty() || path < first)) first = path;
    }
    g_dir_close(folder);
  }
  return first.empty() ? "/dev/null" : first;
}

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
using OwnedApplication = std::unique_ptr<GApplication, GObjectUnref>;

// What a second start hands over reaches this window and its runtime.
struct HandoverTarget {
  GtkWindow* window;
  CoreRuntime* runtime;
  LogicGate* gate;
};

// A second start's command line: its link or files are opened here, and the window comes to the front.
int openHandedOver(GApplication*, GApplicationCommandLine* remote, gpointer data) {
  const auto* target = static_cast<HandoverTarget*>(data);
  gchar** argv = g_application_command_line_get_arguments(remote, nullptr);
  std::vector<std::string> arguments;
  for (gchar** argument = argv; argument != nullptr && *argument != nullptr; ++argument) {
    if (argument != argv) arguments.emplace_back(*argument);
  }
  g_strfreev(argv);
  auto parsed = parseCommandLine(arguments);
  if (auto* error = std::get_if<CommandLineError>(&parsed)) {
    g_application_command_line_printerr(remote, "quorvel-gui: %s\n", error->message.c_str());
    return 2;
  }
  const char* folder = g_application_command_line_get_cwd(remote);
  target->gate->run([target, options = std::get<CommandLine>(std::move(parsed)),
                     folder = std::filesystem::path(folder != nullptr ? folder : "/")] {
    openFromCommandLine(*target->runtime, options, folder);
  });
  gtk_window_present(target->window);
  return 0;
}

// The application's name on the session bus, so that a second start can bring this window to the front
// and hand it what it was asked to open. None without a bus, or when another program already holds the
// name (a window on another data folder).
OwnedApplication registerApplication(HandoverTarget& target) {
  if (!sessionBusAvailable()) return nullptr;
  OwnedApplication application(g_application_new(kApplicationId, G_APPLICATION_HANDLES_COMMAND_LINE));
  if (!g_application_register(application.get(), nullptr, nullptr) ||
      g_application_get_is_remote(application.get())) {
    return nullptr;
  }
  g_signal_connect(application.get(), "activate", G_CALLBACK(+[](GApplication*, gpointer window) {
                     gtk_window_present(GTK_WINDOW(window));
                   }),
                   target.window);
  g_signal_connect(application.get(), "command-line", G_CALLBACK(&openHandedOver), &target);
  return application;
}

// Milliseconds since the process was started, exec and library loading included.
long long processAgeMs() {
  gchar* stat = nullptr;
  if (!g_file_get_contents("/proc/self/stat", &stat, nullptr, nullptr)) return -1;
  // The fields after the command name, which is in parentheses and may hold spaces.
  const char* rest = std::strrchr(stat, ')');
  unsigned long long startTicks = 0;
  bool found = false;
  if (rest != nullptr) {
    gchar** fields = g_strsplit(rest + 2, " ", 0);
    // Field 22 of the whole line is the 20th after the name.
    if (g_strv_length(fields) > 19) {
      startTicks = g_ascii_strtoull(fields[19], nullptr, 10);
      found = true;
    }
    g_strfreev(fields);
  }
  g_free(stat);
  timespec now{};
  if (!found || clock_gettime(CLOCK_BOOTTIME, &now) != 0) return -1;
  const long long ticksPerSecond = sysconf(_SC_CLK_TCK);
  return (now.tv_sec * 1000LL + now.tv_nsec / 1000000) -
         static_cast<long long>(startTicks) * 1000 / ticksPerSecond;
}

}  // namespace

std::optional<int> handToRunningWindow(int argc, char** argv) {
  if (!sessionBusAvailable()) return std::nullopt;
  OwnedApplication application(g_application_new(kApplicationId, G_APPLICATION_HANDLES_COMMAND_LINE));
  if (!g_application_register(application.get(), nullptr, nullptr) ||
      !g_application_get_is_remote(application.get())) {
    return std::nullopt;
  }
  // Sends the arguments and the working folder, and returns the window's answer.
  return g_application_run(application.get(), argc, argv);
}

int runWindow(StartupConfig& config, const CommandLine& options) {
  keepFreedMemoryShort();
  // The window draws in software (see MainWindow); without this GDK still loads and sets up the GL driver
  // at start, a quarter of a second on a machine without a GPU.
  std::vector<std::string> ownVariables;
  const auto setOwn = [&ownVariables](const char* name, const std::string& value) {
    if (g_getenv(name) != nullptr) return;  // the user's own choice stands
    g_setenv(name, value.c_str(), TRUE);
    ownVariables.emplace_back(name);
  };
  if (g_getenv("QUORVEL_GPU") == nullptr) {
    setOwn("GDK_GL", "disable");
    // The web view would still open a GL display in this process, only to learn which GPU the page may
    // share buffers with: that loads the graphics driver (with llvmpipe, LLVM itself: some 50 MB resident)
    // for nothing, since the page then hands over its software-drawn frames in shared memory anyway.
    // Frames drawn in software go the classic way, and a render device named up front spares the probe.
    setOwn("WEBKIT_DISABLE_DMABUF_RENDERER", "1");
    setOwn("WEBKIT_WEB_RENDER_DEVICE_FILE", firstRenderNode());
    // The web view then says at every start that it draws without the GPU, which is what was asked for.
    g_log_set_handler(
        nullptr, G_LOG_LEVEL_WARNING,
        +[](const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer) {
          if (g_strstr_len(message, -1, "Disabled hardware acceleration") != nullptr) return;
          g_log_default_handler(domain, level, message, nullptr);
        },
        nullptr);
  }
  // Without a session bus GTK and the web view would each try to start one (dbus-launch) at start-up,
  // which is slow and leaves a bus daemon behind; an address that fails at once spares that.
  if (!sessionBusAvailable()) g_setenv("DBUS_SESSION_BUS_ADDRESS", kNoBusAddress, TRUE);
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

  auto window = std::make_unique<MainWindow>(
      WindowPorts{gate, storage, files, *config.files, config.key, ownVariables});
  GtkConfirmation asker(window->window());
  core::EngineSetup engine = engineSetupForHost();
  if (engine.planChosen) engine.pickExecutable = executableChooser(window->window(), gate);
  GtkFileSaver saver(window->window(), gate);
  auto runtime = std::make_unique<CoreRuntime>(
      RuntimePorts{storage, scheduler, gate, random, &asker, config.key, std::string(kPageOrigin) + "/",
                   std::move(engine), config.files.get(), &http, &saver,
                   (config.storageFolder / "explorer").string(), pgnFileChooser(window->window(), gate)});
  openFromCommandLine(*runtime, options, ".");

  HandoverTarget handover{window->window(), runtime.get(), &gate};
  OwnedApplication application = options.smoke ? nullptr : registerApplication(handover);
  window->setPageBackground(runtime->controller().settings().get().theme == core::Theme::Light ? "#eceff4"
                                                                                               : "#12141a");
  int status = 0;
  window->onClose([&runtime] { runtime->saveNow(); });
  window->onDestroyed([] {
    if (gtk_main_level() > 0) gtk_main_quit();
  });
  runtime->onPageReady([&status, smoke = options.smoke] {
    if (smoke) {
      std::printf("Quorvel GUI: pronto in %lld ms\n", static_cast<long long>(processAgeMs()));
      std::fflush(stdout);
      status = 0;
      gtk_main_quit();
      return;
    }
    // What start-up read and built only to get here (the stored values as text and as parsed trees, the
    // first view state) has been freed by now; given back once the first frames are drawn.
    g_idle_add_full(
        G_PRIORITY_LOW,
        +[](gpointer) -> gboolean {
          releaseFreedMemory();
          return G_SOURCE_REMOVE;
        },
        nullptr, nullptr);
  });
  guint smokeTimeout = 0;
  if (options.smoke) {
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
  application.reset();
  // The window's page belongs to the runtime: the window goes first.
  window.reset();
  runtime.reset();
  return status;
}

}  // namespace quorvel::host
