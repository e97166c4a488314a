/*
 * Builds the per-port run-key cookie and finds a named cookie in a request's Cookie header.
 */
#include "host/app/run_key_cookie.h"

namespace quorvel::host {
namespace {

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

std::string runKeyCookieName(int port) {
  // Port 8080 gives quorvel-key-8080.
  return "quorvel-key-" + std::to_string(port);
}

std::string runKeyCookie(int port, std::string_view key) {
  return runKeyCookieName(port) + "=" + std::string(key) + "; Path=/; HttpOnly; SameSite=Strict";
}

std::optional<std::string_view> cookieValue(std::string_view header, std::string_view name) {
  // Pairs split on ';' are trimmed of spaces and tabs, a pair without '=' is skipped, and the
  // first matching name wins. So "a=1; quorvel-key-8080 = k1 " gives k1, a view into header that
  // must outlive it.
  while (!header.empty()) {
    const std::size_t end = header.find(';');
    const std::string_view pair = trimmed(header.substr(0, end));
    header = end == std::string_view::npos ? std::string_view{} : header.substr(end + 1);
    const std::size_t equals = pair.find('=');
    if (equals != std::string_view::npos && trimmed(pair.substr(0, equals)) == name) {
      return trimmed(pair.substr(equals + 1));
    }
  }
  return std::nullopt;
}

}  // namespace quorvel::host
