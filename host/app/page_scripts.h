#pragma once
// The scripts the window adds to its page before the page's own script runs: the bridge object
// (`window.__quorvelBridge`, whose presence tells the page it runs in the desktop window) and the
// interception of links meant for the user's browser.

#include <string>
#include <string_view>

namespace quorvel::host {

// The name of the script message handler the bridge posts to.
inline constexpr const char* kMessageHandlerName = "quorvel";

std::string bridgeScript(std::string_view key, std::string_view osName);
std::string linkInterceptionScript();

// A JavaScript statement handing one protocol text to the page's bridge.
std::string deliveryScript(std::string_view message);

}  // namespace quorvel::host
