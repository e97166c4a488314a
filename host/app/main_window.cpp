/*
 * Builds the main window around a WebKit view that shows only the packed files under a private
 * scheme, and links the page to the core runtime. Requests on the scheme are answered from
 * `ports_.files`. String messages from the page go to the runtime through the logic gate, except
 * `openUrl`, which opens an allowed address in the browser. Replies come back as scripts run in
 * the view. Callbacks gathers the GTK and WebKit handlers, all given `this`. `show` follows
 * construction: it sets the runtime, opens a page session and loads the start address; each
 * committed load opens a new session.
 */
#include "host/app/main_window.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "core/bridge/protocol_message.h"
#include "core/storage/storage_keys.h"
#include "core/storage/stored_value.h"
#include "host/app/page_scripts.h"
#include "host/resources/external_url.h"

namespace quorvel::host {
namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 860;
constexpr int kMinWidth = 420;
constexpr int kMinHeight = 600;
constexpr double kZoomStep = 1.1;

bool isOwnPage(const char* uri) {
  // Compared with a trailing slash, so an address that only shares the origin's leading text, with
  // more characters before the slash, is not counted as own.
  return uri != nullptr && std::string_view(uri).starts_with(std::string(kPageOrigin) + "/");
}

// The request target (path and query) of an address of the private scheme; none for another host.
std::optional<std::string> targetOf(const char* uri) {
  // Parsed with G_URI_FLAGS_ENCODED, so the path and query keep their percent escapes for the file
  // server.
  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_ENCODED, nullptr);
  if (parsed == nullptr) return std::nullopt;
  std::optional<std::string> target;
  const char* host = g_uri_get_host(parsed);
  // Only the host `app` is served; a path "/index.html" with query "a=1" gives the target
  // "/index.html?a=1".
  if (host != nullptr && std::string_view(host) == "app") {
    target = g_uri_get_path(parsed);
    if (const char* query = g_uri_get_query(parsed)) *target += std::string("?") + query;
  }
  g_uri_unref(parsed);
  return target;
}

void enableFeature(WebKitSettings* settings, std::string_view identifier) {
  WebKitFeatureList* features = webkit_settings_get_all_features();
  // Every feature with a matching identifier is enabled; an unknown identifier changes nothing.
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    if (identifier == webkit_feature_get_identifier(feature))
      webkit_settings_set_feature_enabled(settings, feature, TRUE);
  }
  webkit_feature_list_unref(features);
}

void setIcon(GtkWindow* window, core::Resources& resources) {
  const std::optional<core::Resource> icon = resources.find("icons/icon-192.png");
  // A missing or undecodable icon leaves the window without one rather than failing.
  if (!icon) return;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  const bool written = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(icon->bytes.data()),
                                               icon->bytes.size(), nullptr);
  // Closed in every case: a loader must be closed before it is released.
  const bool closed = gdk_pixbuf_loader_close(loader, nullptr);
  if (written && closed) {
    if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader)) gtk_window_set_icon(window, pixbuf);
  }
  g_object_unref(loader);
}

// Opens an allowed address in the user's browser; the text is the page's `openUrl` request.
bool openExternal(std::string_view text, std::string_view key, const std::vector<std::string>& ownVariables) {
  // Parsed without exceptions: invalid JSON gives a discarded value, which is not an object.
  const core::StoredJson request = core::StoredJson::parse(text.begin(), text.end(), nullptr, false);
  if (!request.is_object()) return false;
  const auto givenKey = request.find("k");
  const auto url = request.find("url");
  // The request needs the page's key under "k" and an allowed address under "url"; any missing or
  // mistyped field refuses it.
  if (givenKey == request.end() || !givenKey->is_string() ||
      !core::sameKey(givenKey->get<std::string>(), key) || url == request.end() || !url->is_string() ||
      !isAllowedExternalUrl(url->get<std::string>())) {
    return false;
  }
  GAppLaunchContext* launch = g_app_launch_context_new();
  // The program's own environment variables are removed for the launched browser.
  for (const std::string& name : ownVariables) g_app_launch_context_unsetenv(launch, name.c_str());
  const bool opened =
      g_app_info_launch_default_for_uri(url->get<std::string>().c_str(), launch, nullptr) != FALSE;
  g_object_unref(launch);
  return opened;
}

}  // namespace

struct MainWindow::Callbacks {
  // Answers each request on the private scheme with the file server's status, type, headers and
  // body; an address whose host is not `app` fails as not found.
  static void serveRequest(WebKitURISchemeRequest* request, gpointer data) {
    auto& self = *static_cast<MainWindow*>(data);
    const std::optional<std::string> target = targetOf(webkit_uri_scheme_request_get_uri(request));
    if (!target) {
      GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such host");
      webkit_uri_scheme_request_finish_error(request, error);
      g_error_free(error);
      return;
    }
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    // A request without a method is treated as GET.
    const AssetResponse answer = self.ports_.files.respond(method != nullptr ? method : "GET", *target);
    // The bodies live as long as the packed files, which outlive the window.
    GInputStream* stream = g_memory_input_stream_new_from_data(
        answer.body.data(), static_cast<gssize>(answer.body.size()), nullptr);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(answer.body.size()));
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(answer.status), nullptr);
    webkit_uri_scheme_response_set_content_type(response, answer.contentType.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    // Without the header as well, the engine sniffs scripts and style sheets and may refuse them.
    soup_message_headers_replace(headers, "Content-Type", answer.contentType.c_str());
    for (const HeaderField& field : answer.headers) {
      soup_message_headers_replace(headers, field.name.c_str(), field.value.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
  }

  // Takes a message from the page only while a runtime is set, the view shows an own page and the
  // value is a string. The reply tells the page whether it was accepted: queued for the runtime,
  // or, for `openUrl`, the browser opened.
  static gboolean pageMessage(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                              gpointer data) {
    auto& self = *static_cast<MainWindow*>(data);
    bool accepted = false;
    if (self.runtime_ != nullptr && isOwnPage(webkit_web_view_get_uri(self.view_)) &&
        jsc_value_is_string(value)) {
      char* raw = jsc_value_to_string(value);
      std::string text = raw != nullptr ? raw : "";
      g_free(raw);
      // Matched by its exact leading text, so only an `openUrl` message written with `t` first is
      // handled here; any other form goes to the runtime.
      if (text.starts_with(R"({"t":"openUrl")")) {
        accepted = openExternal(text, self.ports_.key, self.ports_.ownVariables);
      } else {
        accepted = true;
        // Waits behind an open question like every other event.
        self.ports_.gate.run([runtime = self.runtime_, page = self.page_, text = std::move(text)] {
          runtime->receive(page, text);
        });
      }
    }
    JSCValue* result = jsc_value_new_boolean(jsc_value_get_context(value), accepted);
    webkit_script_message_reply_return_value(reply, result);
    g_object_unref(result);
    // TRUE stops other handlers; the reply has already been given.
    return TRUE;
  }

  // The page only ever shows the packed files: every other navigation (a dropped file, a link the page
  // did not handle, a download: the core saves files itself) is refused, and no second window is opened.
  static gboolean decidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                               gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    // Other decisions, such as responses, keep WebKit's default handling.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (isOwnPage(uri)) {
      webkit_policy_decision_use(decision);
    } else {
      webkit_policy_decision_ignore(decision);
    }
    return TRUE;
  }

  // The web view's own menu only where text is edited.
  static gboolean contextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult* hit,
                              gpointer) {
    // Returning TRUE suppresses the menu; FALSE lets WebKit show it.
    return webkit_hit_test_result_context_is_editable(hit) ? FALSE : TRUE;
  }

  static gboolean zoomKeys(GtkWidget*, GdkEventKey* event, gpointer data) {
    auto& self = *static_cast<MainWindow*>(data);
    // Only Ctrl combinations count. Each step multiplies or divides by 1.1, so two steps in from
    // 1.0 give 1.21, and Ctrl+0 returns to 1.0.
    if ((event->state & GDK_CONTROL_MASK) == 0) return FALSE;
    const double zoom = webkit_web_view_get_zoom_level(self.view_);
    switch (event->keyval) {
      case GDK_KEY_plus:
      case GDK_KEY_equal:
      case GDK_KEY_KP_Add:
        webkit_web_view_set_zoom_level(self.view_, zoom * kZoomStep);
        return TRUE;
      case GDK_KEY_minus:
      case GDK_KEY_KP_Subtract:
        webkit_web_view_set_zoom_level(self.view_, zoom / kZoomStep);
        return TRUE;
      case GDK_KEY_0:
      case GDK_KEY_KP_0:
        webkit_web_view_set_zoom_level(self.view_, 1.0);
        return TRUE;
      default:
        return FALSE;
    }
  }

  // Each document gets a session of its own: replies meant for the page before a reload must not
  // reach the one after it, whose call numbers start again.
  static void loadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto& self = *static_cast<MainWindow*>(data);
    // Skipped until `show` has set the runtime.
    if (event == WEBKIT_LOAD_COMMITTED && self.runtime_ != nullptr) self.openPage();
  }

  // A crashed page (out of memory, say) is loaded again rather than leaving a blank window.
  static void pageCrashed(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer) {
    // A termination asked for through the API is left alone; any other reason reloads the start
    // address.
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
    std::fprintf(stderr, "quorvel-gui: the page's process ended; loading the page again\n");
    webkit_web_view_load_uri(view, kStartAddress);
  }

  static void destroyed(GtkWidget*, gpointer data) {
    auto& self = *static_cast<MainWindow*>(data);
    // Cleared first, so the destructor and `send` do not touch destroyed widgets.
    self.window_ = nullptr;
    self.view_ = nullptr;
    if (self.onDestroyed_) self.onDestroyed_();
  }

  static gboolean closing(GtkWidget*, GdkEvent*, gpointer data) {
    auto& self = *static_cast<MainWindow*>(data);
    // The place is stored before `onClose_`; FALSE lets GTK go on to destroy the window.
    self.rememberPlace();
    if (self.onClose_) self.onClose_();
    return FALSE;
  }

  // The size and position are followed while the window is neither maximized nor full screen, so that a
  // maximized window comes back maximized over its ordinary size.
  static gboolean configured(GtkWidget* widget, GdkEvent*, gpointer data) {
    auto& self = *static_cast<MainWindow*>(data);
    if (!self.place_.maximized) {
      GtkWindow* window = GTK_WINDOW(widget);
      gtk_window_get_position(window, &self.place_.frame.x, &self.place_.frame.y);
      gtk_window_get_size(window, &self.place_.frame.width, &self.place_.frame.height);
    }
    return FALSE;
  }

  static gboolean stateChanged(GtkWidget*, GdkEventWindowState* event, gpointer data) {
    auto& self = *static_cast<MainWindow*>(data);
    // Full screen counts as maximized, so neither state overwrites the remembered frame.
    self.place_.maximized =
        (event->new_window_state & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN)) != 0;
    return FALSE;
  }
};

MainWindow::MainWindow(WindowPorts ports) : ports_(std::move(ports)) {
  // The page keeps nothing in the web view's own storage: the core stores everything.
  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  // The handler receives `this` with no destroy notify, so the window object must outlive every
  // request on the scheme.
  webkit_web_context_register_uri_scheme(context, kPrivateScheme, &Callbacks::serveRequest, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Marked secure and CORS-enabled, so the page on the private scheme is treated as a secure
  // origin and can fetch from itself.
  webkit_security_manager_register_uri_scheme_as_secure(security, kPrivateScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kPrivateScheme);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  const char* ownPages[] = {"qvgui://app/*", nullptr};
  for (const std::string& source : {bridgeScript(ports_.key, "linux"), linkInterceptionScript()}) {
    WebKitUserScript* script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, ownPages, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
  }
  // The signal is connected before the handler is registered, with the handler's name as the
  // signal detail.
  g_signal_connect(content,
                   (std::string("script-message-with-reply-received::") + kMessageHandlerName).c_str(),
                   G_CALLBACK(&Callbacks::pageMessage), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kMessageHandlerName,
                                                                         nullptr);

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
  // Developer tools and console output are on only when QUORVEL_DEVTOOLS or QUORVEL_CONSOLE is
  // set, whatever its value.
  webkit_settings_set_enable_developer_extras(settings, std::getenv("QUORVEL_DEVTOOLS") != nullptr);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings,
                                                              std::getenv("QUORVEL_CONSOLE") != nullptr);
  enableFeature(settings, "RequestIdleCallback");
  // Drawn in software unless asked: the board needs no GPU, the first frame comes about 90 ms sooner, and
  // no graphics driver can leave the window blank. QUORVEL_GPU=1 lets the web view use the GPU.
  if (std::getenv("QUORVEL_GPU") == nullptr) {
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }

  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                       content, "settings", settings, nullptr));
  // The view holds its own references, so ours are dropped here.
  g_object_unref(settings);
  g_object_unref(content);
  g_object_unref(context);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(&Callbacks::decidePolicy), this);
  g_signal_connect(view_, "context-menu", G_CALLBACK(&Callbacks::contextMenu), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(&Callbacks::loadChanged), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(&Callbacks::pageCrashed), this);

  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window_, "Quorvel GUI");
  // Placed before the view is added and the window shown, so the default size and position apply
  // on first display.
  placeWindow();
  gtk_window_set_role(window_, "main");
  setIcon(window_, ports_.resources);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  g_signal_connect(window_, "key-press-event", G_CALLBACK(&Callbacks::zoomKeys), this);
  g_signal_connect(window_, "delete-event", G_CALLBACK(&Callbacks::closing), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(&Callbacks::configured), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(&Callbacks::stateChanged), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(&Callbacks::destroyed), this);
}

MainWindow::~MainWindow() {
  // Closes the session first, so the runtime stops addressing this window.
  if (runtime_ != nullptr) runtime_->closePage(page_);
  if (window_ != nullptr) {
    // Ended without the window being closed (a signal, the session ending).
    rememberPlace();
    gtk_widget_destroy(GTK_WIDGET(window_));
  }
}

void MainWindow::placeWindow() {
  std::optional<WindowPlace> remembered;
  // With nothing stored, the window opens from the defaults alone.
  if (const std::optional<std::string> text = ports_.storage.read(core::kWindowPlaceKey)) {
    remembered = readWindowPlace(*text);
  }
  // The monitor the window was on, else the primary one.
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = nullptr;
  if (remembered) {
    const Rect& frame = remembered->frame;
    // The monitor under the remembered frame's centre: a frame at x 100 with width 800 is looked
    // up at x 500.
    monitor =
        gdk_display_get_monitor_at_point(display, frame.x + frame.width / 2, frame.y + frame.height / 2);
  }
  if (monitor == nullptr) monitor = gdk_display_get_primary_monitor(display);
  if (monitor == nullptr && gdk_display_get_n_monitors(display) > 0)
    monitor = gdk_display_get_monitor(display, 0);
  // Without any monitor, the work area is taken as 1280 by 860 at the origin.
  GdkRectangle area{0, 0, kWidth, kHeight};
  if (monitor != nullptr) gdk_monitor_get_workarea(monitor, &area);
  place_ = openingPlace(remembered, Rect{area.x, area.y, area.width, area.height},
                        WindowLimits{kWidth, kHeight, kMinWidth, kMinHeight});
  GdkGeometry limits{};
  // The minimum never exceeds the work area, so on a 400-pixel-wide screen the minimum width is
  // 400, not 420.
  limits.min_width = std::min(kMinWidth, area.width);
  limits.min_height = std::min(kMinHeight, area.height);
  gtk_window_set_geometry_hints(window_, nullptr, &limits, GDK_HINT_MIN_SIZE);
  gtk_window_set_default_size(window_, place_.frame.width, place_.frame.height);
  gtk_window_move(window_, place_.frame.x, place_.frame.y);
  if (place_.maximized) gtk_window_maximize(window_);
}

void MainWindow::rememberPlace() {
  // A place never measured, with zero size, is not stored over a good one.
  if (place_.frame.width > 0 && place_.frame.height > 0) {
    ports_.storage.write(core::kWindowPlaceKey, windowPlaceText(place_));
  }
}

void MainWindow::setPageBackground(const char* colour) {
  GdkRGBA rgba{};
  // An unparsable colour, or a window already destroyed, changes nothing.
  if (view_ != nullptr && gdk_rgba_parse(&rgba, colour)) webkit_web_view_set_background_color(view_, &rgba);
}

void MainWindow::openPage() {
  // Closes the previous session first; a page of 0 means none is open yet.
  if (page_ != 0) runtime_->closePage(page_);
  // The sender captures `this`; the destructor closes the session before the window goes.
  page_ = runtime_->openPage([this](std::string message) { send(message); });
}

void MainWindow::show(CoreRuntime& runtime) {
  runtime_ = &runtime;
  openPage();
  gtk_widget_show_all(GTK_WIDGET(window_));
  gtk_window_present(window_);
  gtk_widget_grab_focus(GTK_WIDGET(view_));
  // Loaded last: the window, runtime and session are in place before the page can send anything.
  webkit_web_view_load_uri(view_, kStartAddress);
}

void MainWindow::send(const std::string& message) {
  // Messages for a destroyed window are dropped.
  if (view_ == nullptr) return;
  const std::string script = deliveryScript(message);
  // The script's result is not awaited; the core gets no word of whether delivery succeeded.
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
}

}  // namespace quorvel::host
