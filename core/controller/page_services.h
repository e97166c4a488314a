#pragma once
// What the controller needs from the page that shows it: the address (for share links) and a fresh
// start after all data was erased.

#include <string>

namespace quorvel::core {

class PageServices {
 public:
  virtual ~PageServices() = default;
  // The page's address, fragment included.
  virtual std::string address() const = 0;
  // Drops the fragment from the address shown, replacing the history entry: no new entry, no reload and
  // no fragment-change notification.
  virtual void clearFragment() = 0;
  // Starts the program's state over from storage and reloads the page.
  virtual void restart() = 0;
};

}  // namespace quorvel::core
