#pragma once
// Whether each page connected to the core is hidden. The program's page counts as hidden while no page
// is visible: before any page has connected it counts as visible, once the last one has gone as hidden.

#include <cstdint>
#include <map>

namespace quorvel::core {

class PageVisibility {
 public:
  using Page = std::uint64_t;

  Page add(bool hidden) {
    pages_[next_] = hidden;
    return next_++;
  }
  // False when the page is unknown or already was in that state.
  bool set(Page page, bool hidden) {
    auto found = pages_.find(page);
    if (found == pages_.end() || found->second == hidden) return false;
    found->second = hidden;
    return true;
  }
  void remove(Page page) { pages_.erase(page); }

  bool hidden() const {
    if (next_ == 1) return false;
    for (const auto& [page, hidden] : pages_) {
      if (!hidden) return false;
    }
    return true;
  }

 private:
  std::map<Page, bool> pages_;
  Page next_ = 1;
};

}  // namespace quorvel::core
