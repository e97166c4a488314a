#pragma once
// Serve mode: the packed interface over HTTP on the loopback interface only, and the page protocol over a
// WebSocket at exactly "/bridge". A socket is accepted only with the per-run key in its query, from the
// page's own origin and with the server's own Host (no other site, and no rebound DNS name, can reach it).

#include <memory>
#include <string>
#include <variant>

#include "host/app/core_runtime.h"
#include "host/resources/asset_server.h"

namespace quorvel::host {

inline constexpr std::string_view kBridgePath = "/bridge";

struct ServeOptions {
  // Only a loopback address is accepted.
  std::string bindAddress = "127.0.0.1";
  // 0 picks a free port.
  int port = 0;
};

class ServeServer {
 public:
  struct Error {
    std::string message;
  };
  using Started = std::variant<std::unique_ptr<ServeServer>, Error>;

  // Listens at once; requests are answered once `attach` was called, on the default main context.
  static Started listen(const ServeOptions& options);
  ServeServer(const ServeServer&) = delete;
  ServeServer& operator=(const ServeServer&) = delete;
  ~ServeServer();

  // Both must outlive the server. The asset server should allow this server's WebSocket origin
  // (`socketOrigin`) in its content-security policy.
  void attach(CoreRuntime& runtime, const AssetServer& files);

  int port() const { return port_; }
  // "http://127.0.0.1:PORT/", the base of share links.
  std::string origin() const;
  // "ws://127.0.0.1:PORT".
  std::string socketOrigin() const;
  // The address to open, carrying the key.
  std::string pageAddress() const;

  struct Impl;
  // Only `listen` makes servers.
  struct Token {
    explicit Token() = default;
  };
  explicit ServeServer(Token);

 private:
  std::unique_ptr<Impl> impl_;
  int port_ = 0;
};

// True for the loopback names serve mode may bind to.
bool isLoopbackBindAddress(std::string_view address);

}  // namespace quorvel::host
