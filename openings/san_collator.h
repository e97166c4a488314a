#pragma once
// Orders move texts the way a reader of the user's language expects (the Unicode Collation Algorithm in
// the default locale): case is ignored at first, digits come before letters, and of two texts that
// differ only in case the lower-case one comes first. From the start: a3, a4, b3 … h4, Na3, Nc3, Nf3, Nh3.

#include <memory>
#include <string_view>

namespace quorvel::openings {

class SanCollator {
 public:
  // The user's default locale (the root collation for C and POSIX, which name no language); where ICU
  // fails altogether, plain byte order. ICU's collation is opened on the first comparison (safely from
  // any thread), not here.
  SanCollator();
  ~SanCollator();
  SanCollator(SanCollator&&) noexcept;
  SanCollator& operator=(SanCollator&&) noexcept;

  bool less(std::string_view a, std::string_view b) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quorvel::openings
