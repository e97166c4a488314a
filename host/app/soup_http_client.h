#pragma once
// The HTTP port over libsoup 3 (TLS through GLib's networking module). Only the origins it was given are
// ever contacted: an address elsewhere is refused before anything is sent, and a redirect is followed
// (at most 5 times) only when it stays on those origins. The answer is read in pieces and abandoned as
// soon as it grows past the request's limit. Outcomes reach the core through its scheduler, so they wait
// behind an open question like every other event.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/ports/http_client.h"
#include "core/ports/scheduler.h"

namespace quorvel::host {

// The two services' origins the online import uses.
std::vector<std::string> onlineImportOrigins();

class SoupHttpClient final : public core::HttpClient {
 public:
  // `origins` are "scheme://host[:port]"; the scheduler must outlive the client. Runs on the thread of
  // the default main context.
  SoupHttpClient(std::vector<std::string> origins, core::Scheduler& scheduler);
  SoupHttpClient(const SoupHttpClient&) = delete;
  SoupHttpClient& operator=(const SoupHttpClient&) = delete;
  // Abandons every request still running.
  ~SoupHttpClient() override;

  core::HttpRequestId get(core::HttpRequest request, std::function<void(core::HttpOutcome)> onDone) override;
  void cancel(core::HttpRequestId id) override;

  struct Transfer;
  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};

}  // namespace quorvel::host
