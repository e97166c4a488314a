#pragma once
// A JSON value held as its compact text. A parsed tree takes ten to twenty times the room of its text,
// which matters for values that are many, large and seldom read whole (the archived games): they are
// parsed again each time they are read.

#include <string>
#include <string_view>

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
  std::string_view text() const { return text_; }
  bool writable() const { return writable_; }

  bool operator==(const CompactJson&) const = default;

 private:
  std::string text_ = "null";
  bool writable_ = true;
};

}  // namespace quorvel::core
