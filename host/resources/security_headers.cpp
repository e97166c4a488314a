/*
 * Builds the fixed header set: a content-security policy whose connect-src lists the page itself,
 * the two import services and at most one extra source, plus the cross-origin isolation, nosniff
 * and no-cache headers.
 */
#include "host/resources/security_headers.h"

#include <algorithm>
#include <stdexcept>

namespace quorvel::host {
namespace {

bool isSourceCharacter(char c) {
  // Rejecting whitespace, ';', ',' and quotes keeps the extra text a single token, so it cannot
  // end connect-src, start another directive, or open a quoted keyword.
  return c > ' ' && c < 0x7f && c != ';' && c != ',' && c != '\'' && c != '"';
}

}  // namespace

std::string contentSecurityPolicy(std::string_view extraConnectSource) {
  // An empty extra source passes, because all_of over nothing is true, and adds nothing below.
  if (!std::all_of(extraConnectSource.begin(), extraConnectSource.end(), isSourceCharacter)) {
    throw std::invalid_argument("not a single content-security source: " + std::string(extraConnectSource));
  }
  std::string connect = "connect-src 'self' ";
  connect += kLichessOrigin;
  connect += ' ';
  connect += kChessComApiOrigin;
  if (!extraConnectSource.empty()) {
    connect += ' ';
    connect += extraConnectSource;
  }
  // 'wasm-unsafe-eval' lets the page compile WebAssembly without allowing string evaluation, and
  // blob: in worker-src allows workers created from in-page blobs.
  return "default-src 'self'; base-uri 'self'; " + connect +
         "; font-src 'self' data:; form-action 'none'; frame-src 'none'; img-src 'self' data: blob:; "
         "media-src 'self' data: blob:; object-src 'none'; script-src 'self' 'wasm-unsafe-eval'; "
         "style-src 'self' 'unsafe-inline'; worker-src 'self' blob:";
}

std::vector<HeaderField> securityHeaders(std::string_view extraConnectSource) {
  // Called once per AssetServer, so a bad extra source throws from its constructor and never from
  // respond.
  return {
      {"Content-Security-Policy", contentSecurityPolicy(extraConnectSource)},
      {"Cross-Origin-Opener-Policy", "same-origin"},
      {"Cross-Origin-Embedder-Policy", "require-corp"},
      {"Cross-Origin-Resource-Policy", "same-origin"},
      {"X-Content-Type-Options", "nosniff"},
      {"Cache-Control", "no-cache"},
  };
}

}  // namespace quorvel::host
