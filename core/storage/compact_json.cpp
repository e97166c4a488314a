#include "core/storage/compact_json.h"

#include <exception>

namespace quorvel::core {

CompactJson::CompactJson(const StoredJson& value) {
  try {
    text_ = value.dump(-1, ' ', false, StoredJson::error_handler_t::strict);
  } catch (const std::exception&) {
    text_ = value.dump(-1, ' ', false, StoredJson::error_handler_t::replace);
    writable_ = false;
  }
  text_.shrink_to_fit();  // the text grew by doubling while it was written
}

StoredJson CompactJson::value() const {
  // The text was written from a value, so it reads back (a failure would give a discarded value).
  return StoredJson::parse(text_, nullptr, /*allow_exceptions=*/false);
}

}  // namespace quorvel::core
