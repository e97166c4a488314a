// The HTTP adapter against a libsoup server on loopback that answers as the services do (and worse):
// no test reaches the internet.

#include "host/app/soup_http_client.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <functional>
#include <optional>
#include <string>

#include "host/app/glib_scheduler.h"

namespace quorvel::host {
namespace {

// Spins the default main context without blocking until done() holds or the deadline passes. The
// last call to done() lets an outcome that arrived on the final iteration still count. With
// seconds = 5 the deadline lies 5,000,000 µs ahead.
bool spinUntil(const std::function<bool()>& done, int seconds = 5) {
  const gint64 deadline = g_get_monotonic_time() + seconds * G_USEC_PER_SEC;
  while (!done() && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, FALSE);
  return done();
}

class LoopbackServer {
 public:
  LoopbackServer() : server_(soup_server_new(nullptr, nullptr)) {
    // A null path registers the handler for every path. `this` is passed as user data, so the
    // server must be disconnected before this object goes away, which the destructor does.
    soup_server_add_handler(server_, nullptr, &LoopbackServer::handle, this, nullptr);
    GError* error = nullptr;
    soup_server_listen_local(server_, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error);
    if (error != nullptr) {
      ADD_FAILURE() << error->message;
      g_error_free(error);
    }
    GSList* uris = soup_server_get_uris(server_);
    origin_ = "http://127.0.0.1:" + std::to_string(g_uri_get_port(static_cast<GUri*>(uris->data)));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  }
  ~LoopbackServer() {
    // Closing the listening sockets first stops further calls to handle, which holds a raw pointer
    // to this object.
    soup_server_disconnect(server_);
    g_object_unref(server_);
  }
  const std::string& origin() const { return origin_; }
  std::string lastAccept;
  // Counts every request that reached the server, redirect hops included.
  int hits = 0;

 private:
  // Runs on the main context for each request. The answer is chosen by the exact path, so query
  // strings sent by a test do not change the route.
  static void handle(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*, gpointer data) {
    auto* self = static_cast<LoopbackServer*>(data);
    ++self->hits;
    const char* accept = soup_message_headers_get_one(soup_server_message_get_request_headers(msg), "Accept");
    // A request without Accept stores an empty string rather than keeping the previous request's
    // value.
    self->lastAccept = accept != nullptr ? accept : "";
    const std::string p = path;
    // The body is copied into the message, so the local strings may go out of scope when handle
    // returns.
    auto answer = [&](int status, const std::string& type, const std::string& body) {
      soup_server_message_set_status(msg, status, nullptr);
      soup_server_message_set_response(msg, type.c_str(), SOUP_MEMORY_COPY, body.data(), body.size());
    };
    if (p == "/api/games/user/anna") {
      // Two games separated by blank lines. The first test finds "1. d4" only in the second game,
      // so a body cut after the first game would fail.
      answer(200, "application/x-chess-pgn", "[Event \"a\"]\n\n1. e4 *\n\n\n[Event \"b\"]\n\n1. d4 *\n");
    } else if (p == "/pub/player/anna/games/archives") {
      // The archive list points back at this same origin, so a follow-up fetch stays inside the
      // permitted origin.
      answer(200, "application/json",
             "{\"archives\":[\"" + self->origin_ + "/pub/player/anna/games/2026/01\"]}");
    } else if (p == "/api/games/user/nobody") {
      // Error statuses are ordinary responses: the client must hand back 404 or 429 as a response,
      // not as a failure.
      answer(404, "application/json", "{\"error\":\"Not found\"}");
    } else if (p == "/busy") {
      answer(429, "text/plain", "");
    } else if (p == "/silent") {
      soup_server_message_pause(msg);  // never answered
    } else if (p == "/huge") {
      // 50 MB, announced.
      answer(200, "application/x-chess-pgn", std::string(50 * 1024 * 1024, 'x'));
    } else if (p == "/huge-chunked") {
      // No Content-Length is sent. Twenty pieces of 1 MiB (20 MiB in total) arrive in chunked
      // encoding, so the client can only notice the size by counting received bytes.
      soup_server_message_set_status(msg, 200, nullptr);
      SoupMessageHeaders* headers = soup_server_message_get_response_headers(msg);
      soup_message_headers_set_encoding(headers, SOUP_ENCODING_CHUNKED);
      SoupMessageBody* body = soup_server_message_get_response_body(msg);
      const std::string piece(1024 * 1024, 'y');
      for (int i = 0; i < 20; ++i)
        soup_message_body_append(body, SOUP_MEMORY_COPY, piece.data(), piece.size());
      soup_message_body_complete(body);
    } else if (p == "/bad-utf8") {
      // The two bytes after `[White "` sit at offsets 8 and 9, which the first test reads back
      // with substr(8, 2).
      answer(200, "application/x-chess-pgn", "[White \"\xFF\xFE\"]\n\n1. e4 *");
    } else if (p == "/redirect-in") {
      // A relative target on the same server, which the client is expected to follow to the game
      // list.
      soup_server_message_set_redirect(msg, 302, "/api/games/user/anna");
    } else if (p == "/redirect-out") {
      // A target on another host, which the client must refuse to follow.
      soup_server_message_set_redirect(msg, 302, "http://192.0.2.1/steal");
    } else if (p == "/redirect-loop") {
      // Each hop answers with another redirect to itself, so only a limit in the client ends the
      // chain.
      soup_server_message_set_redirect(msg, 302, "/redirect-loop");
    } else {
      answer(404, "text/plain", "");
    }
  }

  SoupServer* server_;
  std::string origin_;
};

// Members are built in declaration order. The server comes first so its origin exists when the
// client receives it, and the scheduler comes after the gate it takes. The client is destroyed
// first.
class SoupHttpClientTest : public ::testing::Test {
 protected:
  // Sends one GET with an Accept header and spins for up to 20 s for the callback. The defaults
  // are a 5000 ms time-out and a 16 MiB limit (16 << 20 = 16,777,216 bytes).
  core::HttpOutcome fetch(const std::string& url, std::int64_t timeoutMs = 5000,
                          std::size_t limit = 16 << 20) {
    std::optional<core::HttpOutcome> outcome;
    client.get(
        core::HttpRequest{url, core::HttpHeader{"Accept", "application/x-chess-pgn"}, timeoutMs, limit},
        [&](core::HttpOutcome o) { outcome = std::move(o); });
    EXPECT_TRUE(spinUntil([&] { return outcome.has_value(); }, 20)) << url;
    // If no outcome arrived, a default HttpFailure is returned so the caller's own checks still
    // run after the failed expectation.
    return outcome.value_or(core::HttpFailure{});
  }
  // -1 marks a failure outcome, which no HTTP status equals, so a failure shows up as a plain
  // mismatch.
  static int status(const core::HttpOutcome& outcome) {
    auto* response = std::get_if<core::HttpResponse>(&outcome);
    return response ? response->status : -1;
  }
  static std::optional<core::HttpFailure::Kind> failure(const core::HttpOutcome& outcome) {
    auto* failed = std::get_if<core::HttpFailure>(&outcome);
    if (!failed) return std::nullopt;
    return failed->kind;
  }

  LoopbackServer server;
  LogicGate gate;
  GlibScheduler scheduler{gate};
  // Only the loopback origin is permitted, so every other address must be refused.
  SoupHttpClient client{{server.origin()}, scheduler};
};

TEST_F(SoupHttpClientTest, AnswersWithStatusBodyAndTheRequestHeader) {
  const auto ok = fetch(server.origin() + "/api/games/user/anna?max=2&clocks=false&evals=false");
  ASSERT_EQ(status(ok), 200);
  EXPECT_NE(std::get<core::HttpResponse>(ok).body.find("1. d4"), std::string::npos);
  EXPECT_EQ(server.lastAccept, "application/x-chess-pgn");
  EXPECT_EQ(status(fetch(server.origin() + "/api/games/user/nobody")), 404);
  EXPECT_EQ(status(fetch(server.origin() + "/busy")), 429);
  // Bytes pass unchanged; reading them as text is the caller's business.
  EXPECT_EQ(std::get<core::HttpResponse>(fetch(server.origin() + "/bad-utf8")).body.substr(8, 2), "\xFF\xFE");
}

TEST_F(SoupHttpClientTest, OnlyTheGivenOriginsAreContacted) {
  // Another host, another scheme and port, and unparsable text must each be refused before any
  // connection is made. The hit count of zero that follows confirms that none of them reached the
  // server.
  EXPECT_EQ(failure(fetch("http://192.0.2.1/api")), core::HttpFailure::Kind::Refused);
  EXPECT_EQ(failure(fetch("https://127.0.0.1:1/x")), core::HttpFailure::Kind::Refused);
  EXPECT_EQ(failure(fetch("not an address")), core::HttpFailure::Kind::Refused);
  EXPECT_EQ(server.hits, 0);
  // A redirect inside the origin is followed to the game list. A redirect leaving the origin, and
  // an endless loop, both end as Refused.
  EXPECT_EQ(status(fetch(server.origin() + "/redirect-in")), 200);
  EXPECT_EQ(failure(fetch(server.origin() + "/redirect-out")), core::HttpFailure::Kind::Refused);
  EXPECT_EQ(failure(fetch(server.origin() + "/redirect-loop")), core::HttpFailure::Kind::Refused);
}

TEST_F(SoupHttpClientTest, OversizedAnswersAreAbandoned) {
  // The 15 s time-out leaves room to start receiving. With a 1 MiB limit, both the announced 50 MB
  // answer and the unannounced 20 MiB answer must end as TooLarge.
  EXPECT_EQ(failure(fetch(server.origin() + "/huge", 15000, 1 << 20)), core::HttpFailure::Kind::TooLarge);
  EXPECT_EQ(failure(fetch(server.origin() + "/huge-chunked", 15000, 1 << 20)),
            core::HttpFailure::Kind::TooLarge);
}

TEST_F(SoupHttpClientTest, ASilentServerTimesOutAndCancelIsFinal) {
  // A 200 ms time-out against the paused path must give TimedOut well inside fetch's 20 s wait.
  EXPECT_EQ(failure(fetch(server.origin() + "/silent", 200)), core::HttpFailure::Kind::TimedOut);
  bool called = false;
  const auto id = client.get(core::HttpRequest{server.origin() + "/api/games/user/anna"},
                             [&](core::HttpOutcome) { called = true; });
  // Cancel comes straight after get, before the main context has run, so the request cannot have
  // completed yet.
  client.cancel(id);
  // The context is then spun for 300 ms (300 * 1000 µs), long enough for a loopback response to
  // arrive. The callback must still not run.
  const gint64 until = g_get_monotonic_time() + 300 * 1000;
  while (g_get_monotonic_time() < until) g_main_context_iteration(nullptr, FALSE);
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace quorvel::host
