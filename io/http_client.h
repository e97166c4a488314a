#pragma once
// Port: HTTP GET with one request header, a time-out, a limit on the answer's size and cancellation. The
// online import is its only user; the host's adapter contacts only the hosts it was configured for.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>

namespace quorvel::io {

using HttpRequestId = std::uint64_t;

struct HttpHeader {
  std::string name;
  std::string value;
};

struct HttpRequest {
  std::string url;
  std::optional<HttpHeader> header;
  std::int64_t timeoutMs = 15000;
  // An answer whose body grows past this many bytes fails with `TooLarge`.
  std::size_t maxBodyBytes = 16 * 1024 * 1024;
};

// Any status the server answered with, including error statuses.
struct HttpResponse {
  int status = 0;
  std::string body;
};

struct HttpFailure {
  // `Refused`: the address (or a redirect) leads outside the hosts the client may contact.
  enum class Kind { TimedOut, Network, TooLarge, Refused };
  Kind kind = Kind::Network;
  // For diagnostics only; user-visible texts are chosen by the caller from `kind`.
  std::string message;
};

using HttpOutcome = std::variant<HttpResponse, HttpFailure>;

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // `onDone` is called exactly once on the logic thread, never before `get` returns, unless the
  // request is cancelled first.
  virtual HttpRequestId get(HttpRequest request, std::function<void(HttpOutcome)> onDone) = 0;
  // Abandons the request at once: its callback is never called. Unknown or finished ids do nothing.
  virtual void cancel(HttpRequestId id) = 0;
};

// One-shot timers on the logic thread, for the import's own time-out.
class Timers {
 public:
  using Id = std::uint64_t;
  virtual ~Timers() = default;
  virtual Id start(std::int64_t delayMs, std::function<void()> task) = 0;
  // Stopping an unknown, finished or stopped timer does nothing.
  virtual void stop(Id id) = 0;
};

}  // namespace quorvel::io
