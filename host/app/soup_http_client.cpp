/*
 * Fetches over HTTP GET through libsoup, only from a fixed list of origins, and delivers every
 * outcome as a task on the core scheduler. `get` records a Transfer in the shared state, arms a
 * timeout and sends. `answered` follows redirects itself, checking each target against the allowed
 * origins; `readMore` and `pieceRead` then pull the body in 64 KiB pieces up to the request's size
 * limit. Every ending, success or failure, goes through `Shared::finish`, which drops the transfer
 * and posts its callback. Async callbacks hold transfers only weakly, so erasing one from
 * `transfers` silences them.
 */
#include "host/app/soup_http_client.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <utility>

namespace quorvel::host {
namespace {

// A sixth redirect for one request is refused.
constexpr int kMaxRedirects = 5;
constexpr gsize kReadPiece = 64 * 1024;

struct Origin {
  std::string scheme;
  std::string host;
  int port = -1;
  bool operator==(const Origin&) const = default;
};

// ASCII only, whatever the locale.
std::string lowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
  return text;
}

Origin originOf(GUri* uri) {
  const std::string scheme = lowerCase(g_uri_get_scheme(uri) ? g_uri_get_scheme(uri) : "");
  int port = g_uri_get_port(uri);
  // Only http and https get a default; any other scheme without a port keeps -1.
  if (port == -1) port = scheme == "https" ? 443 : scheme == "http" ? 80 : -1;
  return {scheme, lowerCase(g_uri_get_host(uri) ? g_uri_get_host(uri) : ""), port};
}

// Scheme normalization may drop a default port, which originOf fills back in; an address that does
// not parse gives null.
GUri* parseUri(const std::string& text) {
  return g_uri_parse(text.c_str(), static_cast<GUriFlags>(G_URI_FLAGS_ENCODED | G_URI_FLAGS_SCHEME_NORMALIZE),
                     nullptr);
}

}  // namespace

std::vector<std::string> onlineImportOrigins() {
  return {"https://lichess.org", "https://api.chess.com"};
}

// Owned by the client; tasks posted to the scheduler hold it weakly, so a delivery after the
// client is gone does nothing.
struct SoupHttpClient::Shared : std::enable_shared_from_this<Shared> {
  core::Scheduler* scheduler;
  std::vector<Origin> origins;
  SoupSession* session = nullptr;
  core::HttpRequestId nextId = 1;
  // Holds the only owning references to unfinished transfers; erasing one destroys it and cancels
  // its I/O.
  std::map<core::HttpRequestId, std::shared_ptr<Transfer>> transfers;
  // Finished, with the outcome posted to the logic thread but not delivered yet.
  std::map<core::HttpRequestId, std::function<void(core::HttpOutcome)>> waiting;

  bool allowed(GUri* uri) const {
    return std::find(origins.begin(), origins.end(), originOf(uri)) != origins.end();
  }
  void finish(core::HttpRequestId id, core::HttpOutcome outcome);
};

// One request from `get` to its outcome across every redirect: each hop replaces `message` but
// keeps the cancellable, timeout and redirect count.
struct SoupHttpClient::Transfer {
  core::HttpRequestId id = 0;
  core::HttpRequest request;
  std::function<void(core::HttpOutcome)> onDone;
  std::weak_ptr<Shared> shared;
  // One cancellable serves every send and read, so cancelling it in the destructor stops whichever
  // operation is pending.
  GCancellable* cancellable = g_cancellable_new();
  SoupMessage* message = nullptr;
  GInputStream* body = nullptr;
  guint timeout = 0;
  int redirects = 0;
  int status = 0;
  std::string bytes;

  ~Transfer() {
    if (timeout != 0) g_source_remove(timeout);
    g_cancellable_cancel(cancellable);
    if (body != nullptr) g_object_unref(body);
    if (message != nullptr) g_object_unref(message);
    g_object_unref(cancellable);
  }
};

namespace {

using Transfer = SoupHttpClient::Transfer;
using Shared = SoupHttpClient::Shared;

// Async callbacks hold the transfer weakly: a cancelled or finished transfer is simply gone.
struct Handle {
  std::weak_ptr<Transfer> transfer;
};

// A new Handle per async call; the callback takes it back with `take`, so each is freed exactly
// once.
gpointer handleFor(const std::shared_ptr<Transfer>& transfer) {
  return std::make_unique<Handle>(Handle{transfer}).release();
}

std::shared_ptr<Transfer> take(gpointer data) {
  std::unique_ptr<Handle> handle(static_cast<Handle*>(data));
  return handle->transfer.lock();
}

// Once the client is gone there is nobody to deliver to, and the failure is dropped.
void fail(Transfer& transfer, core::HttpFailure::Kind kind, std::string message) {
  if (auto shared = transfer.shared.lock())
    shared->finish(transfer.id, core::HttpFailure{kind, std::move(message)});
}

void send(const std::shared_ptr<Transfer>& transfer, GUri* uri);

void readMore(const std::shared_ptr<Transfer>& transfer);

void pieceRead(GObject* source, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  // Finished before the transfer is looked up, so the piece and any error are released even when
  // the transfer is gone.
  GBytes* piece = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, &error);
  auto transfer = take(data);
  if (!transfer) {
    if (piece != nullptr) g_bytes_unref(piece);
    if (error != nullptr) g_error_free(error);
    return;
  }
  if (piece == nullptr) {
    const std::string message = error != nullptr ? error->message : "read failed";
    if (error != nullptr) g_error_free(error);
    fail(*transfer, core::HttpFailure::Kind::Network, message);
    return;
  }
  gsize size = 0;
  const auto* bytes = static_cast<const char*>(g_bytes_get_data(piece, &size));
  // A zero-length piece marks the end of the stream: the status and the collected body are
  // delivered.
  if (size == 0) {
    g_bytes_unref(piece);
    if (auto shared = transfer->shared.lock()) {
      shared->finish(transfer->id, core::HttpResponse{transfer->status, std::move(transfer->bytes)});
    }
    return;
  }
  // Checked before appending: with a 1000-byte limit, 900 bytes held and a 200-byte piece, the
  // transfer fails without growing past the limit.
  if (transfer->bytes.size() + size > transfer->request.maxBodyBytes) {
    g_bytes_unref(piece);
    fail(*transfer, core::HttpFailure::Kind::TooLarge, "answer too large");
    return;
  }
  transfer->bytes.append(bytes, size);
  g_bytes_unref(piece);
  readMore(transfer);
}

void readMore(const std::shared_ptr<Transfer>& transfer) {
  g_input_stream_read_bytes_async(transfer->body, kReadPiece, G_PRIORITY_DEFAULT, transfer->cancellable,
                                  &pieceRead, handleFor(transfer));
}

void answered(GObject* source, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  GInputStream* body = soup_session_send_finish(SOUP_SESSION(source), result, &error);
  auto transfer = take(data);
  if (!transfer) {
    if (body != nullptr) g_object_unref(body);
    if (error != nullptr) g_error_free(error);
    return;
  }
  if (body == nullptr) {
    const std::string message = error != nullptr ? error->message : "request failed";
    if (error != nullptr) g_error_free(error);
    fail(*transfer, core::HttpFailure::Kind::Network, message);
    return;
  }
  const guint status = soup_message_get_status(transfer->message);
  if (SOUP_STATUS_IS_REDIRECTION(status)) {
    g_object_unref(body);
    const char* location =
        soup_message_headers_get_one(soup_message_get_response_headers(transfer->message), "Location");
    GUri* next = location != nullptr ? g_uri_parse_relative(soup_message_get_uri(transfer->message), location,
                                                            G_URI_FLAGS_ENCODED, nullptr)
                                     : nullptr;
    auto shared = transfer->shared.lock();
    // Refused when Location is missing or does not parse, leads off the allowed origins, or would
    // be the sixth hop.
    if (next == nullptr || !shared || !shared->allowed(next) || ++transfer->redirects > kMaxRedirects) {
      if (next != nullptr) g_uri_unref(next);
      fail(*transfer, core::HttpFailure::Kind::Refused, "redirect refused");
      return;
    }
    send(transfer, next);
    g_uri_unref(next);
    return;
  }
  const goffset length =
      soup_message_headers_get_content_length(soup_message_get_response_headers(transfer->message));
  // An announced length over the limit fails before any byte is read; 0, also what libsoup reports
  // without the header, leaves it to the per-piece check.
  if (length > 0 && static_cast<std::size_t>(length) > transfer->request.maxBodyBytes) {
    g_object_unref(body);
    fail(*transfer, core::HttpFailure::Kind::TooLarge, "answer too large");
    return;
  }
  transfer->status = static_cast<int>(status);
  // Kept for the reads; the Transfer destructor releases it.
  transfer->body = body;
  readMore(transfer);
}

void send(const std::shared_ptr<Transfer>& transfer, GUri* uri) {
  auto shared = transfer->shared.lock();
  if (!shared) return;
  // A redirect replaces the previous message, released here.
  if (transfer->message != nullptr) g_object_unref(transfer->message);
  transfer->message = soup_message_new_from_uri(SOUP_METHOD_GET, uri);
  // Redirects are followed here, where their target can be checked.
  soup_message_add_flags(transfer->message, SOUP_MESSAGE_NO_REDIRECT);
  if (const auto& header = transfer->request.header) {
    soup_message_headers_replace(soup_message_get_request_headers(transfer->message), header->name.c_str(),
                                 header->value.c_str());
  }
  soup_session_send_async(shared->session, transfer->message, G_PRIORITY_DEFAULT, transfer->cancellable,
                          &answered, handleFor(transfer));
}

gboolean timedOut(gpointer data) {
  // Not taken: the timeout source owns this handle, and freeHandle frees it when the source goes.
  auto* handle = static_cast<Handle*>(data);
  if (auto transfer = handle->transfer.lock()) {
    // Cleared first so the Transfer destructor, run when finish drops it, does not remove this
    // source again.
    transfer->timeout = 0;
    fail(*transfer, core::HttpFailure::Kind::TimedOut, "no answer in time");
  }
  return G_SOURCE_REMOVE;
}

void freeHandle(gpointer data) {
  std::unique_ptr<Handle> owned(static_cast<Handle*>(data));
}

}  // namespace

// An id no longer in `transfers` is already finished or cancelled, so a timeout racing a read
// delivers only once.
void SoupHttpClient::Shared::finish(core::HttpRequestId id, core::HttpOutcome outcome) {
  auto found = transfers.find(id);
  if (found == transfers.end()) return;
  std::shared_ptr<Transfer> transfer = std::move(found->second);
  transfers.erase(found);
  // Moved to `waiting` so cancel can still withdraw the callback until the posted task runs.
  waiting.emplace(id, std::move(transfer->onDone));
  // Delivered as an event of the logic thread; a cancel before it runs still silences it.
  scheduler->post([weak = weak_from_this(), id, outcome = std::move(outcome)]() mutable {
    auto self = weak.lock();
    if (!self) return;
    auto callback = self->waiting.find(id);
    if (callback == self->waiting.end()) return;
    auto onDone = std::move(callback->second);
    self->waiting.erase(callback);
    if (onDone) onDone(std::move(outcome));
  });
}

// Origins that do not parse are skipped; with none left, every request is refused.
SoupHttpClient::SoupHttpClient(std::vector<std::string> origins, core::Scheduler& scheduler)
    : shared_(std::make_shared<Shared>()) {
  shared_->scheduler = &scheduler;
  for (const std::string& origin : origins) {
    if (GUri* uri = parseUri(origin)) {
      shared_->origins.push_back(originOf(uri));
      g_uri_unref(uri);
    }
  }
  // Session timeout 0 leaves timing to each transfer's own timeout source.
  shared_->session = soup_session_new_with_options("user-agent", "quorvel-gui", "timeout", 0, nullptr);
}

// Transfers are destroyed, cancelling their I/O, before the session goes; tasks still posted find
// `waiting` empty.
SoupHttpClient::~SoupHttpClient() {
  shared_->transfers.clear();
  shared_->waiting.clear();
  g_object_unref(shared_->session);
}

core::HttpRequestId SoupHttpClient::get(core::HttpRequest request,
                                        std::function<void(core::HttpOutcome)> onDone) {
  const core::HttpRequestId id = shared_->nextId++;
  auto transfer = std::make_shared<Transfer>();
  transfer->id = id;
  transfer->onDone = std::move(onDone);
  transfer->shared = shared_;
  transfer->request = std::move(request);
  // Registered before the address is checked, so a refused address also ends through finish and is
  // delivered later by the scheduler, not from inside get.
  shared_->transfers.emplace(id, transfer);
  GUri* uri = parseUri(transfer->request.url);
  if (uri == nullptr || !shared_->allowed(uri)) {
    if (uri != nullptr) g_uri_unref(uri);
    shared_->finish(id, core::HttpFailure{core::HttpFailure::Kind::Refused, "address not allowed"});
    return id;
  }
  // Clamped to 1 ms through 10 minutes: 0 becomes 1, 900000 becomes 600000.
  const auto timeoutMs = static_cast<guint>(std::clamp<std::int64_t>(transfer->request.timeoutMs, 1, 600000));
  transfer->timeout =
      g_timeout_add_full(G_PRIORITY_DEFAULT, timeoutMs, &timedOut, handleFor(transfer), &freeHandle);
  send(transfer, uri);
  g_uri_unref(uri);
  return id;
}

void SoupHttpClient::cancel(core::HttpRequestId id) {
  // Dropping the transfer cancels its I/O; an outcome already posted finds its callback gone.
  shared_->transfers.erase(id);
  shared_->waiting.erase(id);
}

}  // namespace quorvel::host
