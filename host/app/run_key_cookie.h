#pragma once
// Serve mode's cookie: set when the page is opened with the run's key in its address, it lets a later page
// of the same browser and origin (a share link opened in a new tab) open the bridge without the key, so the
// key never has to travel in a copied link. Host-only (no Domain), HttpOnly and SameSite=Strict; its name
// carries the port, as cookies do not tell ports apart.

#include <optional>
#include <string>
#include <string_view>

namespace quorvel::host {

std::string runKeyCookieName(int port);
// The Set-Cookie value; it lasts as long as the browser session (the key changes with every run).
std::string runKeyCookie(int port, std::string_view key);
// The value of the cookie `name` in a Cookie request header, or none.
std::optional<std::string_view> cookieValue(std::string_view header, std::string_view name);

}  // namespace quorvel::host
