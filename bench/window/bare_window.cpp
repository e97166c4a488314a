// The start-up benchmark's baseline: GTK 3 with one web view showing a two-line page, drawn in software
// as the program's window is (the same environment and settings), timed the same way: from the process
// start to the first frame of the page, printed as "pronto in N ms". Knows nothing of the program.
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

constexpr const char* kPage =
    R"(<!doctype html><meta charset="utf-8"><body style="background:#12141a;color:#ddd">
<p>Prima riga</p><p>Seconda riga</p>
<script>requestAnimationFrame(() => setTimeout(() => window.webkit.messageHandlers.ready.postMessage('')));</script>)";

long long processAgeMs() {
  gchar* stat = nullptr;
  if (!g_file_get_contents("/proc/self/stat", &stat, nullptr, nullptr)) return -1;
  const char* rest = std::strrchr(stat, ')');
  unsigned long long startTicks = 0;
  if (rest != nullptr) {
    gchar** fields = g_strsplit(rest + 2, " ", 0);
    if (g_strv_length(fields) > 19) startTicks = g_ascii_strtoull(fields[19], nullptr, 10);
    g_strfreev(fields);
  }
  g_free(stat);
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return (now.tv_sec * 1000LL + now.tv_nsec / 1000000) -
         static_cast<long long>(startTicks) * 1000 / sysconf(_SC_CLK_TCK);
}

void ready(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer) {
  std::printf("pronto in %lld ms\n", processAgeMs());
  std::fflush(stdout);
  gtk_main_quit();
}

}  // namespace

int main() {
  g_setenv("GDK_GL", "disable", FALSE);
  g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
  g_setenv("WEBKIT_WEB_RENDER_DEVICE_FILE",
           g_file_test("/dev/dri/renderD128", G_FILE_TEST_EXISTS) ? "/dev/dri/renderD128" : "/dev/null",
           FALSE);
  if (g_getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr)
    g_setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", TRUE);
  if (!gtk_init_check(nullptr, nullptr)) return 1;
  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  g_signal_connect(content, "script-message-received::ready", G_CALLBACK(&ready), nullptr);
  webkit_user_content_manager_register_script_message_handler(content, "ready");
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "user-content-manager", content, "settings", settings, nullptr));
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 860);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  gtk_widget_show_all(window);
  webkit_web_view_load_html(view, kPage, "about:blank");
  gtk_main();
  return 0;
}
