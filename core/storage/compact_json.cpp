#include "core/storage/compact_json.h"

#include <zlib.h>

#include <exception>

namespace quorvel::core {

namespace {

// Fast deflate: the archive deflates every game it reads at start-up.
constexpr int kLevel = Z_BEST_SPEED;
// Shorter texts are kept as they are: deflating them gains little or nothing.
constexpr std::size_t kDeflateFrom = 64;

}  // namespace

CompactJson::CompactJson(const StoredJson& value) {
  std::string text;
  try {
    text = value.dump(-1, ' ', false, StoredJson::error_handler_t::strict);
  } catch (const std::exception&) {
    text = value.dump(-1, ' ', false, StoredJson::error_handler_t::replace);
    writable_ = false;
  }
  if (text.size() < kDeflateFrom) {
    deflated_ = std::move(text);
    return;
  }
  textSize_ = static_cast<std::uint32_t>(text.size());
  uLongf size = compressBound(static_cast<uLong>(text.size()));
  deflated_.resize(size);
  if (compress2(reinterpret_cast<Bytef*>(deflated_.data()), &size,
                reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size()),
                kLevel) != Z_OK) {
    // Out of memory inside zlib: keep the text as it is, marked by a zero size.
    deflated_ = std::move(text);
    textSize_ = 0;
  } else {
    deflated_.resize(size);
  }
  deflated_.shrink_to_fit();
}

std::string CompactJson::text() const {
  if (textSize_ == 0) return deflated_;
  std::string text(textSize_, '\0');
  uLongf size = textSize_;
  // Deflated here from a text of this size, so it inflates back whole.
  uncompress(reinterpret_cast<Bytef*>(text.data()), &size, reinterpret_cast<const Bytef*>(deflated_.data()),
             static_cast<uLong>(deflated_.size()));
  text.resize(size);
  return text;
}

StoredJson CompactJson::value() const {
  // The text was written from a value, so it reads back (a failure would give a discarded value).
  return StoredJson::parse(text(), nullptr, /*allow_exceptions=*/false);
}

}  // namespace quorvel::core
