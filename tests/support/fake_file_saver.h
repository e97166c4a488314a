#pragma once
// A file saver whose save dialogs stay open until the test answers them, oldest first.

#include <deque>
#include <utility>

#include "core/ports/file_saver.h"

namespace quorvel::testing {

class FakeFileSaver final : public core::FileSaver {
 public:
  struct Request {
    core::ExportedFile file;
    Done done;
  };

  void save(core::ExportedFile file, Done done) override {
    requests.push_back({std::move(file), std::move(done)});
  }

  void answer(core::SaveOutcome outcome) {
    Request request = std::move(requests.front());
    requests.pop_front();
    request.done(std::move(outcome));
  }

  std::deque<Request> requests;
};

}  // namespace quorvel::testing
