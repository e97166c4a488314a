/*
 * Packs a delivery's outcome into JSON for the page: its message, whether it failed and, when set,
 * the file. The file's bytes are encoded as standard padded Base64.
 */
#include "core/bridge/file_reply.h"

#include <string>
#include <string_view>

namespace quorvel::core {
namespace {

std::string base64(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Four characters are reserved for each started group of three bytes, so 10 bytes reserve 16.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const auto n = (static_cast<unsigned char>(bytes[i]) << 16) |
                   (static_cast<unsigned char>(bytes[i + 1]) << 8) | static_cast<unsigned char>(bytes[i + 2]);
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += kAlphabet[n & 63];
  }
  // One leftover byte gives two characters plus "==", and two leftover bytes give three characters
  // plus "=". For example, the single byte "M" encodes as "TQ==".
  if (i < bytes.size()) {
    const bool two = i + 1 < bytes.size();
    const auto n = (static_cast<unsigned char>(bytes[i]) << 16) |
                   (two ? static_cast<unsigned char>(bytes[i + 1]) << 8 : 0);
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += two ? kAlphabet[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

}  // namespace

StoredJson fileJson(const ExportedFile& file) {
  return StoredJson{{"name", file.name}, {"type", file.mediaType}, {"base64", base64(file.bytes)}};
}

StoredJson deliveryJson(const Delivery& delivery) {
  StoredJson json{{"message", deliveryText(delivery.outcome)},
                  {"error", delivery.outcome.kind == SaveOutcome::Kind::Failed}};
  // The file is attached only when the delivery carries one for the page.
  if (delivery.forPage) json["file"] = fileJson(*delivery.forPage);
  return json;
}

}  // namespace quorvel::core
