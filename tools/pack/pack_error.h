#pragma once
// A failure of the packing tool; its message is shown to whoever runs the build.

#include <stdexcept>

namespace quorvel::pack {

class PackError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace quorvel::pack
