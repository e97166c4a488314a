#pragma once
// Port: HTTP GET with one request header, a time-out and cancellation.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>

namespace quorvel::core {

using HttpRequestId = std::uint64_t;

struct HttpHeader {
  std::string name;
  std::string value;
};

struct HttpRequest {
  std::string url;
  std::optional<HttpHeader> header;
  std::int64_t timeoutMs = 15000;
};

// Any status the server answered with, including error statuses.
struct HttpResponse {
  int status = 0;
  std::string body;
};

struct HttpFailure {
  enum class Kind { TimedOut, Network };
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

}  // namespace quorvel::core
