/*
 * Serves the packed interface over HTTP on the IPv4 loopback address and carries the page protocol
 * over WebSockets at the bridge path, for a CoreRuntime attached after listening. `listen` checks
 * the options, binds the socket and reads back the real port. `attach` then adds four handlers: an
 * early check of Host, path, Origin and run key; a file handler backed by the AssetServer; and a
 * WebSocket handler. Each accepted socket is paired with a runtime page in `sockets`. Text flows
 * from the connection into the runtime, and back through the page's send callback.
 */
#include "host/app/serve_server.h"

#include <gio/gio.h>
#include <libsoup/soup.h>

#include <map>
#include <string_view>
#include <utility>

#include "core/bridge/protocol_message.h"
#include "host/app/run_key_cookie.h"

namespace quorvel::host {
namespace {

// A text that is not the key is refused the same way whatever it holds.
bool hasRunKey(GHashTable* query, const std::string& key) {
  if (query == nullptr) return false;
  const auto* given = static_cast<const char*>(g_hash_table_lookup(query, "k"));
  return given != nullptr && core::sameKey(given, key);
}

std::string_view headerValue(SoupServerMessage* msg, const char* name) {
  const char* value = soup_message_headers_get_one(soup_server_message_get_request_headers(msg), name);
  return value == nullptr ? std::string_view{} : std::string_view(value);
}

// Sets the status with libsoup's default reason phrase and an empty static body; from the early
// handler this answers the request before the normal handlers run.
void refuse(SoupServerMessage* msg, guint status) {
  soup_server_message_set_status(msg, status, nullptr);
  soup_server_message_set_response(msg, "text/plain; charset=utf-8", SOUP_MEMORY_STATIC, "", 0);
}

}  // namespace

struct ServeServer::Impl {
  // One accepted WebSocket: the runtime page it feeds and the two signal handler ids that must be
  // disconnected before the connection's reference is dropped.
  struct Socket {
    SoupWebsocketConnection* connection = nullptr;
    CoreRuntime::PageId page = 0;
    gulong messageHandler = 0;
    gulong closedHandler = 0;
  };

  SoupServer* server = nullptr;
  int port = 0;
  CoreRuntime* runtime = nullptr;
  const AssetServer* files = nullptr;
  // Keyed by connection because the signal callbacks receive only the connection; each entry owns
  // the one reference taken in openSocket.
  std::map<SoupWebsocketConnection*, Socket> sockets;

  // Handlers are disconnected first, so no message or closed signal reaches this Impl once it is
  // gone; then the page is closed and the connection released.
  ~Impl() {
    for (auto& [connection, socket] : sockets) {
      g_signal_handler_disconnect(connection, socket.messageHandler);
      g_signal_handler_disconnect(connection, socket.closedHandler);
      if (runtime != nullptr) runtime->closePage(socket.page);
      if (soup_websocket_connection_get_state(connection) == SOUP_WEBSOCKET_STATE_OPEN) {
        soup_websocket_connection_close(connection, SOUP_WEBSOCKET_CLOSE_GOING_AWAY, nullptr);
      }
      g_object_unref(connection);
    }
    if (server != nullptr) {
      soup_server_disconnect(server);
      g_object_unref(server);
    }
  }

  // The run's key in the request's query or, for a page opened without one, in the run's cookie.
  static bool namesKey(GHashTable* query) { return query != nullptr && g_hash_table_contains(query, "k"); }
  bool keyInQuery(GHashTable* query) const { return runtime != nullptr && hasRunKey(query, runtime->key()); }
  // The cookie's name comes from runKeyCookieName with the port; a missing Cookie header gives an
  // empty view and no value.
  bool keyInCookie(SoupServerMessage* msg) const {
    const std::optional<std::string_view> given =
        cookieValue(headerValue(msg, "Cookie"), runKeyCookieName(port));
    return runtime != nullptr && given && core::sameKey(*given, runtime->key());
  }

  bool ownHost(std::string_view host) const {
    const std::string port = ":" + std::to_string(this->port);
    return host == "127.0.0.1" + port || host == "localhost" + port;
  }

  // Before anything else of a request is looked at: the Host must be this server's (a page of another
  // site whose name was made to resolve to 127.0.0.1 sends its own name), and the bridge takes only the
  // page's own sockets at its exact path.
  static void early(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable* query, gpointer data) {
    auto& self = *static_cast<Impl*>(data);
    const std::string_view host = headerValue(msg, "Host");
    if (!self.ownHost(host)) return refuse(msg, SOUP_STATUS_FORBIDDEN);
    const std::string_view requested = path == nullptr ? std::string_view{} : std::string_view(path);
    // Paths outside the bridge prefix pass on to serveFile after the Host check; "/bridgex" or
    // "/bridge/a" share the prefix but differ, so they get 404 here.
    if (!requested.starts_with(kBridgePath)) return;
    if (requested != kBridgePath) return refuse(msg, SOUP_STATUS_NOT_FOUND);
    // The expected Origin is built from the Host already accepted, so a page loaded through either
    // loopback name matches its own origin.
    const std::string origin = "http://" + std::string(host);
    // A "k" in the query decides alone, even when it is wrong; only a request without any "k"
    // falls back to the cookie.
    const bool keyed = namesKey(query) ? self.keyInQuery(query) : self.keyInCookie(msg);
    if (headerValue(msg, "Origin") != origin || !keyed) {
      refuse(msg, SOUP_STATUS_FORBIDDEN);
    }
  }

  static void serveFile(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable* query,
                        gpointer data) {
    auto& self = *static_cast<Impl*>(data);
    const std::string_view method = soup_server_message_get_method(msg);
    // The bridge path serves only WebSocket upgrades; a plain request that got past the early
    // check ends here with 400.
    if (std::string_view(path) == kBridgePath) return refuse(msg, SOUP_STATUS_BAD_REQUEST);
    // The query is joined back onto the path so the asset server sees the whole target, e.g.
    // "/a?b=c".
    std::string target = path;
    if (const char* query = g_uri_get_query(soup_server_message_get_uri(msg))) {
      target += "?";
      target += query;
    }
    if (self.files == nullptr) return refuse(msg, SOUP_STATUS_SERVICE_UNAVAILABLE);
    const AssetResponse answer = self.files->respond(method, target);
    SoupMessageHeaders* headers = soup_server_message_get_response_headers(msg);
    for (const HeaderField& field : answer.headers) {
      // With replace, a header name the asset server lists twice ends with its last value.
      soup_message_headers_replace(headers, field.name.c_str(), field.value.c_str());
    }
    // Opened with the key: later pages of this browser (a copied share link) get in by the cookie.
    if (self.keyInQuery(query)) {
      soup_message_headers_append(headers, "Set-Cookie",
                                  runKeyCookie(self.port, self.runtime->key()).c_str());
    }
    soup_server_message_set_status(msg, static_cast<guint>(answer.status), nullptr);
    // Copied because `answer` is a local destroyed when this handler returns.
    soup_server_message_set_response(msg, answer.contentType.c_str(), SOUP_MEMORY_COPY, answer.body.data(),
                                     answer.body.size());
    // A HEAD answer tells the length the GET answer would have.
    if (method == "HEAD") {
      // The GET answer for the same target is built only to measure its body.
      soup_message_headers_set_content_length(
          headers, static_cast<goffset>(self.files->respond("GET", target).body.size()));
    }
  }

  static void openSocket(SoupServer*, SoupServerMessage* msg, const char*,
                         SoupWebsocketConnection* connection, gpointer data) {
    auto& self = *static_cast<Impl*>(data);
    // Without a runtime there is no page to own the socket; the connection is then neither
    // referenced nor tracked.
    if (self.runtime == nullptr) return;
    // A page let in by the cookie learns the key its messages must carry, before anything else.
    const char* rawQuery = g_uri_get_query(soup_server_message_get_uri(msg));
    // The decoded table is owned here and released at once; only whether "k" is present matters,
    // since early already checked its value or the cookie.
    GHashTable* query = rawQuery != nullptr ? soup_form_decode(rawQuery) : nullptr;
    const bool byCookie = !namesKey(query);
    if (query != nullptr) g_hash_table_unref(query);
    if (byCookie) {
      soup_websocket_connection_send_text(connection, core::formatKeyMessage(self.runtime->key()).c_str());
    }
    // A whole PGN collection may come as one message. A larger one reaches the core, which refuses it,
    // instead of closing the connection.
    soup_websocket_connection_set_max_incoming_payload_size(connection, core::kMaxMessageBytes + (1 << 20));
    // This reference keeps the connection alive while it is in `sockets`; onClosed or ~Impl
    // releases it.
    g_object_ref(connection);
    Socket socket;
    socket.connection = connection;
    // The send callback checks the connection's state, so output for a socket that is closing is
    // dropped rather than sent.
    socket.page = self.runtime->openPage([connection](std::string message) {
      if (soup_websocket_connection_get_state(connection) == SOUP_WEBSOCKET_STATE_OPEN) {
        soup_websocket_connection_send_text(connection, message.c_str());
      }
    });
    socket.messageHandler = g_signal_connect(connection, "message", G_CALLBACK(&Impl::onMessage), data);
    socket.closedHandler = g_signal_connect(connection, "closed", G_CALLBACK(&Impl::onClosed), data);
    self.sockets.emplace(connection, socket);
  }

  static void onMessage(SoupWebsocketConnection* connection, gint type, GBytes* message, gpointer data) {
    auto& self = *static_cast<Impl*>(data);
    auto found = self.sockets.find(connection);
    // Binary frames, and frames from connections no longer tracked, are ignored.
    if (found == self.sockets.end() || type != SOUP_WEBSOCKET_DATA_TEXT) return;
    gsize size = 0;
    const auto* bytes = static_cast<const char*>(g_bytes_get_data(message, &size));
    self.runtime->receive(found->second.page, std::string_view(bytes == nullptr ? "" : bytes, size));
  }

  static void onClosed(SoupWebsocketConnection* connection, gpointer data) {
    auto& self = *static_cast<Impl*>(data);
    auto found = self.sockets.find(connection);
    if (found == self.sockets.end()) return;
    // Copied before erase, because the map entry holding it is gone afterwards.
    const Socket socket = found->second;
    self.sockets.erase(found);
    g_signal_handler_disconnect(connection, socket.messageHandler);
    g_signal_handler_disconnect(connection, socket.closedHandler);
    self.runtime->closePage(socket.page);
    g_object_unref(connection);
  }
};

bool isLoopbackBindAddress(std::string_view address) {
  return address == "127.0.0.1" || address == "localhost";
}

ServeServer::Started ServeServer::listen(const ServeOptions& options) {
  if (!isLoopbackBindAddress(options.bindAddress)) {
    return Error{"serve mode listens on the loopback interface only (127.0.0.1), not on " +
                 options.bindAddress};
  }
  // Port 0 passes, so the system picks a free port.
  if (options.port < 0 || options.port > 65535)
    return Error{"port out of range: " + std::to_string(options.port)};
  auto serve = std::make_unique<ServeServer>(Token{});
  serve->impl_ = std::make_unique<Impl>();
  Impl& impl = *serve->impl_;
  impl.server = soup_server_new("server-header", "quorvel-gui", nullptr);
  GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  // IPv4 loopback whichever accepted name bindAddress holds.
  GSocketAddress* address = g_inet_socket_address_new(loopback, static_cast<guint16>(options.port));
  g_object_unref(loopback);
  GError* error = nullptr;
  const gboolean listening =
      soup_server_listen(impl.server, address, static_cast<SoupServerListenOptions>(0), &error);
  g_object_unref(address);
  if (!listening) {
    Error failure{std::string("cannot listen on 127.0.0.1:") + std::to_string(options.port) + ": " +
                  (error != nullptr ? error->message : "unknown error")};
    g_clear_error(&error);
    return failure;
  }
  // With port 0 the real port is known only after listening; it is read from the first URI the
  // server reports, and stays 0 if it reports none.
  GSList* uris = soup_server_get_uris(impl.server);
  if (uris != nullptr) impl.port = g_uri_get_port(static_cast<GUri*>(uris->data));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  // ownHost and the cookie name read impl.port, and origin() and pageAddress() read port_; both
  // hold the same value.
  serve->port_ = impl.port;
  return serve;
}

ServeServer::ServeServer(Token) {}
ServeServer::~ServeServer() = default;

void ServeServer::attach(CoreRuntime& runtime, const AssetServer& files) {
  Impl& impl = *impl_;
  impl.runtime = &runtime;
  impl.files = &files;
  // Registered for all paths and again for the bridge path, so bridge requests meet the same Host,
  // Origin and key check whichever handler libsoup picks.
  soup_server_add_early_handler(impl.server, nullptr, &Impl::early, &impl, nullptr);
  soup_server_add_early_handler(impl.server, std::string(kBridgePath).c_str(), &Impl::early, &impl, nullptr);
  soup_server_add_handler(impl.server, nullptr, &Impl::serveFile, &impl, nullptr);
  soup_server_add_websocket_handler(impl.server, std::string(kBridgePath).c_str(), nullptr, nullptr,
                                    &Impl::openSocket, &impl, nullptr);
}

std::string ServeServer::origin() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/";
}

std::string ServeServer::socketOrigin() const {
  return "ws://127.0.0.1:" + std::to_string(port_);
}

// Before attach there is no key, and the address ends with an empty "?k=".
std::string ServeServer::pageAddress() const {
  return origin() + "?k=" + (impl_->runtime != nullptr ? impl_->runtime->key() : std::string());
}

}  // namespace quorvel::host
