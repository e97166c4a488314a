#pragma once
// An HTTP client whose requests wait until the test answers them with `respond` or `fail`.

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/ports/http_client.h"

namespace quorvel::testing {

class FakeHttpClient final : public core::HttpClient {
 public:
  core::HttpRequestId get(core::HttpRequest request, std::function<void(core::HttpOutcome)> onDone) override {
    const core::HttpRequestId id = ++lastId_;
    requests_.push_back(request);
    pending_.emplace(id, std::move(onDone));
    return id;
  }
  void cancel(core::HttpRequestId id) override {
    if (pending_.erase(id) > 0) cancelled_.push_back(id);
  }

  // False when the request is not waiting (unknown, answered or cancelled).
  bool respond(core::HttpRequestId id, int status, std::string body) {
    return finish(id, core::HttpResponse{status, std::move(body)});
  }
  bool fail(core::HttpRequestId id, core::HttpFailure::Kind kind = core::HttpFailure::Kind::Network) {
    return finish(id, core::HttpFailure{kind, "fake failure"});
  }

  // Every request made, in order; ids count from 1 in the same order.
  const std::vector<core::HttpRequest>& requests() const { return requests_; }
  core::HttpRequestId lastId() const { return lastId_; }
  std::size_t pendingCount() const { return pending_.size(); }
  const std::vector<core::HttpRequestId>& cancelled() const { return cancelled_; }

 private:
  bool finish(core::HttpRequestId id, core::HttpOutcome outcome) {
    auto found = pending_.find(id);
    if (found == pending_.end()) return false;
    auto onDone = std::move(found->second);
    pending_.erase(found);
    onDone(std::move(outcome));
    return true;
  }

  core::HttpRequestId lastId_ = 0;
  std::vector<core::HttpRequest> requests_;
  std::map<core::HttpRequestId, std::function<void(core::HttpOutcome)>> pending_;
  std::vector<core::HttpRequestId> cancelled_;
};

}  // namespace quorvel::testing
