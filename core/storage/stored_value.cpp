#include "core/storage/stored_value.h"

#include <exception>
#include <string>

namespace quorvel::core {

std::optional<StoredJson> readStored(KeyValueStore& store, std::string_view key) {
  try {
    const std::optional<std::string> text = store.read(key);
    if (!text) return std::nullopt;
    StoredJson value = StoredJson::parse(*text, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) return std::nullopt;
    return value;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool writeStored(KeyValueStore& store, std::string_view key, const StoredJson& value) {
  try {
    // Strict: text that is not UTF-8 is refused rather than stored in a form no reader accepts.
    const std::string text = value.dump(-1, ' ', false, StoredJson::error_handler_t::strict);
    return store.write(key, text);
  } catch (const std::exception&) {
    return false;
  }
}

void removeStored(KeyValueStore& store, std::string_view key) {
  try {
    store.remove(key);
  } catch (const std::exception&) {
  }
}

}  // namespace quorvel::core
