/*
 * Decides whether an address may be opened outside the program by checking its characters, scheme,
 * authority, port and host in that order.
 */
#include "host/resources/external_url.h"

#include <algorithm>
#include <cctype>

namespace quorvel::host {
namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

bool isPlainCharacter(char c) {
  // Refuses space, control bytes, DEL, backslash and every byte at or above 0x80, whether char is
  // signed or not.
  return c > ' ' && c < 0x7f && c != '\\';
}

}  // namespace

bool isAllowedExternalUrl(std::string_view url) {
  if (!std::all_of(url.begin(), url.end(), isPlainCharacter)) return false;
  constexpr std::string_view kScheme = "https://";
  if (url.size() < kScheme.size() || !equalsIgnoringCase(url.substr(0, kScheme.size()), kScheme))
    return false;
  const std::string_view rest = url.substr(kScheme.size());
  const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (authority.find('@') != std::string_view::npos) return false;

  std::string_view host = authority;
  if (const auto colon = authority.find(':'); colon != std::string_view::npos) {
    if (authority.substr(colon + 1) != "443") return false;
    host = authority.substr(0, colon);
  }
  return std::any_of(kExternalLinkHosts.begin(), kExternalLinkHosts.end(),
                     [&](std::string_view allowed) { return equalsIgnoringCase(host, allowed); });
}

}  // namespace quorvel::host
