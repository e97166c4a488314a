#pragma once
// Background work that waits until the test lets it finish: `finishAll` runs each piece of work and then
// its `done`, in order, on the test's thread.

#include <functional>
#include <utility>
#include <vector>

#include "core/ports/background_work.h"

namespace quorvel::testing {

class FakeBackgroundWork final : public core::BackgroundWork {
 public:
  void run(std::function<void()> work, std::function<void()> done) override {
    pending_.push_back({std::move(work), std::move(done)});
  }

  std::size_t pending() const { return pending_.size(); }

  void finishAll() {
    auto jobs = std::exchange(pending_, {});
    for (auto& [work, done] : jobs) {
      work();
      done();
    }
  }

 private:
  std::vector<std::pair<std::function<void()>, std::function<void()>>> pending_;
};

}  // namespace quorvel::testing
