/*
 * Turns PGN text into a share-link fragment and back: the text is compressed as a raw DEFLATE
 * stream and written as unpadded base64url after the link prefix. Decoding undoes each step,
 * checking the prefix, the alphabet, the length, the stream's end and the UTF-8 of the result, and
 * each failure gets its own user message.
 */
#include "game/share_link.h"

#include <zlib.h>

#include <array>
#include <limits>
#include <optional>
#include <vector>

#include "game/pgn_utf8.h"

namespace quorvel::game {

namespace {

constexpr std::string_view kNoCompression = "Questo browser non supporta la compressione dei link.";
constexpr std::string_view kNotAGame = "Il link non contiene una partita.";
constexpr std::string_view kNoData = "Il link non contiene dati: è stato copiato per intero?";
constexpr std::string_view kBadCharacters = "Il link contiene caratteri non validi.";
constexpr std::string_view kDamaged = "Il link è danneggiato o troncato.";
constexpr std::string_view kTooLarge = "Il link contiene una partita troppo grande.";

constexpr std::string_view kBase64UrlAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

ShareLinkError error(std::string_view message) {
  return ShareLinkError{std::string(message)};
}

// Three bytes become four symbols, and a final one or two bytes become two or three, with no
// padding: five bytes give 4 + 3 = 7 symbols.
std::string toBase64Url(const std::vector<unsigned char>& bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const unsigned triple = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
    for (int shift = 18; shift >= 0; shift -= 6) out += kBase64UrlAlphabet[(triple >> shift) & 63];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    // Missing bytes count as zero, so the last symbol's unused low bits are zero.
    unsigned triple = bytes[i] << 16;
    if (rest == 2) triple |= bytes[i + 1] << 8;
    const int symbols = static_cast<int>(rest) + 1;
    for (int k = 0; k < symbols; ++k) out += kBase64UrlAlphabet[(triple >> (18 - 6 * k)) & 63];
  }
  return out;
}

int base64UrlValue(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '-') return 62;
  if (c == '_') return 63;
  return -1;
}

bool isBase64UrlText(std::string_view payload) {
  for (char c : payload) {
    if (base64UrlValue(c) < 0) return false;
  }
  return true;
}

// Decodes an unpadded base64url text already known to hold only alphabet characters. A final
// group of one character cannot carry a byte; unused low bits of the last symbol are ignored.
std::optional<std::vector<unsigned char>> fromBase64Url(std::string_view payload) {
  // A length of 4n+1 leaves a final symbol of 6 bits, short of a byte.
  if (payload.size() % 4 == 1) return std::nullopt;
  std::vector<unsigned char> bytes;
  bytes.reserve(payload.size() / 4 * 3 + 2);
  unsigned buffer = 0;
  int bits = 0;
  for (char c : payload) {
    // Each symbol adds 6 bits and a byte is taken once 8 are in hand, so 4 symbols give 3 bytes, 3
    // give 2 and 2 give 1, with the 2 or 4 leftover bits dropped. No more than 12 bits are ever
    // pending, so the 24-bit mask only keeps the shift bounded.
    buffer = (buffer << 6 | static_cast<unsigned>(base64UrlValue(c))) & 0xFFFFFF;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<unsigned char>(buffer >> bits));
    }
  }
  return bytes;
}

class RawInflater {
 public:
  // Negative window bits select raw DEFLATE, with no zlib header or checksum, matching the
  // deflater's setting below.
  RawInflater() { ok_ = inflateInit2(&stream_, -MAX_WBITS) == Z_OK; }
  ~RawInflater() {
    if (ok_) inflateEnd(&stream_);
  }
  // Copying is deleted so the stream is ended once, and only when its setup succeeded.
  RawInflater(const RawInflater&) = delete;
  RawInflater& operator=(const RawInflater&) = delete;

  bool ok() const { return ok_; }
  z_stream& stream() { return stream_; }

 private:
  z_stream stream_{};
  bool ok_ = false;
};

class RawDeflater {
 public:
  RawDeflater() {
    ok_ = deflateInit2(&stream_, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
  }
  ~RawDeflater() {
    if (ok_) deflateEnd(&stream_);
  }
  RawDeflater(const RawDeflater&) = delete;
  RawDeflater& operator=(const RawDeflater&) = delete;

  bool ok() const { return ok_; }
  z_stream& stream() { return stream_; }

 private:
  z_stream stream_{};
  bool ok_ = false;
};

std::optional<std::vector<unsigned char>> deflateRaw(std::string_view text) {
  RawDeflater deflater;
  if (!deflater.ok()) return std::nullopt;
  z_stream& stream = deflater.stream();
  // deflateBound gives the largest output for this input size, so a single deflate call with
  // Z_FINISH must end inside the buffer; anything but Z_STREAM_END counts as failure.
  std::vector<unsigned char> out(deflateBound(&stream, static_cast<uLong>(text.size())));
  // zlib's input pointer is not const-qualified, but deflate never writes through it.
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  if (deflate(&stream, Z_FINISH) != Z_STREAM_END) return std::nullopt;
  out.resize(stream.total_out);
  return out;
}

// Inflates a raw DEFLATE stream, watching the size as each piece of output arrives, so a small link
// that expands enormously costs at most the limit in memory and stops as soon as it passes it.
std::variant<std::string, ShareLinkError> inflateRawBounded(const std::vector<unsigned char>& compressed) {
  RawInflater inflater;
  if (!inflater.ok()) return error(kNoCompression);
  z_stream& stream = inflater.stream();
  stream.next_in = const_cast<Bytef*>(compressed.data());
  stream.avail_in = static_cast<uInt>(compressed.size());

  std::string text;
  std::array<unsigned char, 16384> chunk;
  while (true) {
    stream.next_out = chunk.data();
    stream.avail_out = static_cast<uInt>(chunk.size());
    const int status = inflate(&stream, Z_NO_FLUSH);
    const std::size_t produced = chunk.size() - stream.avail_out;
    // The limit is checked before appending, so the text never grows past kMaxSharedTextBytes even
    // when one chunk would cross it.
    if (text.size() + produced > kMaxSharedTextBytes) return error(kTooLarge);
    text.append(reinterpret_cast<const char*>(chunk.data()), produced);
    if (status == Z_STREAM_END) {
      // Bytes after the end of the stream mean the link was not made from one whole stream.
      if (stream.avail_in != 0) return error(kDamaged);
      return text;
    }
    // Z_BUF_ERROR: no progress possible with a fresh output buffer, so the input was cut short.
    if (status != Z_OK) return error(kDamaged);
  }
}

}  // namespace

ShareLinkResult encodeShareLink(std::string_view pgnText) {
  // Capping the input at half the uInt range keeps its size, and the somewhat larger output bound,
  // within the uInt fields zlib's stream holds; larger text is reported with the compression
  // message.
  if (pgnText.size() > std::numeric_limits<uInt>::max() / 2) return error(kNoCompression);
  const auto compressed = deflateRaw(pgnText);
  if (!compressed) return error(kNoCompression);
  return std::string(kShareLinkPrefix) + toBase64Url(*compressed);
}

bool isShareHash(std::string_view fragment) {
  return fragment.starts_with(kShareLinkPrefix);
}

ShareLinkResult decodeShareLink(std::string_view fragment) {
  if (!isShareHash(fragment)) return error(kNotAGame);
  const std::string_view payload = fragment.substr(kShareLinkPrefix.size());
  if (payload.empty()) return error(kNoData);
  if (!isBase64UrlText(payload)) return error(kBadCharacters);
  const auto compressed = fromBase64Url(payload);
  // The inflater casts the size to uInt, so a larger buffer is rejected here as damaged rather
  // than cut short.
  if (!compressed || compressed->size() > std::numeric_limits<uInt>::max()) return error(kDamaged);
  auto inflated = inflateRawBounded(*compressed);
  // Strict validation, not repair: inflated text that is not well-formed UTF-8 fails as a damaged
  // link, while an error from the inflater passes through unchanged.
  if (const auto* text = std::get_if<std::string>(&inflated); text && !isValidUtf8(*text)) {
    return error(kDamaged);
  }
  return inflated;
}

}  // namespace quorvel::game
