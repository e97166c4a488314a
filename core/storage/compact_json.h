#pragma once
// A JSON value held as its compact text, deflated. A parsed tree takes ten to twenty times the room of its
// text, and the text of an archived game (keys repeated for every move) deflates to about a third: this is
// for values that are many, large and seldom read whole (the archived games), which are inflated and
// parsed again each time they are read.

#include <cstdint>
#include <string>

#include "core/storage/stored_value.h"

namespace quorvel::core {

class CompactJson {
 public:
  // null
  CompactJson() = default;
  // A value with text that is not UTF-8 is kept (with replacement characters for reading) but marked as
  // not writable, as storage refuses such text.
  explicit CompactJson(const StoredJson& value);

  StoredJson value() const;
  // The value's text as storage writes it.
  std::string text() const;
  bool writable() const { return writable_; }

  // The same text deflates to the same bytes.
  bool operator==(const CompactJson&) const = default;

 private:
  // The deflated text, or the text itself when it is too short to gain (then `textSize_` is 0).
  std::string deflated_ = "null";
  std::uint32_t textSize_ = 0;
  bool writable_ = true;
};

}  // namespace quorvel::core
