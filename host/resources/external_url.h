#pragma once
// Which addresses the host opens in the user's browser when the page asks.

#include <array>
#include <string_view>

namespace quorvel::host {

// The code-hosting site and the web view's project site, where the third-party components live. The page
// keeps the same two in its own list.
inline constexpr std::array<std::string_view, 2> kExternalLinkHosts = {
    "github.com",
    "webkitgtk.org",
};

// True only for an https address whose host is exactly one of kExternalLinkHosts (letter case aside),
// with no user information and no port other than 443. Anything that is not plain printable ASCII, or
// that a browser might read differently (backslashes, IP literals, empty parts), is refused.
bool isAllowedExternalUrl(std::string_view url);

}  // namespace quorvel::host
