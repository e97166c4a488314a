/*
 * Turns a request target into a packed-file key: the query and fragment are cut, escapes are
 * decoded, targets with NUL or ".." segments are rejected, and leading slashes are removed.
 */
#include "host/resources/request_path.h"

namespace quorvel::host {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> percentDecoded(std::string_view text) {
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      decoded += text[i];
      continue;
    }
    // An escape needs two more characters, so a '%' in the last or second-to-last position is
    // malformed. For example "a%4" fails while "a%41" decodes to "aA".
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hexValue(text[i + 1]);
    const int low = hexValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    decoded += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return decoded;
}

// Checks every slash-separated segment, the last one included. "a/../b" and ".." climb, while
// "a/..b" and "." do not.
bool climbs(std::string_view path) {
  while (true) {
    const auto slash = path.find('/');
    if (path.substr(0, slash) == "..") return true;
    if (slash == std::string_view::npos) return false;
    path.remove_prefix(slash + 1);
  }
}

}  // namespace

std::optional<std::string> requestedPath(std::string_view target) {
  // The cut happens before decoding, so an escaped "%3F" stays part of the path.
  target = target.substr(0, target.find_first_of("?#"));
  std::optional<std::string> path = percentDecoded(target);
  if (!path || path->find('\0') != std::string::npos || climbs(*path)) return std::nullopt;
  // "///" and "" both become "", the root, which lookUp maps to the start document.
  const auto firstNonSlash = path->find_first_not_of('/');
  path->erase(0, firstNonSlash == std::string::npos ? path->size() : firstNonSlash);
  return path;
}

}  // namespace quorvel::host
