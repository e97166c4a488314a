// Share links from outside (an address opened by the user): the fragment is decoded, with and without
// its prefix. Whatever a link decodes to must make a link that decodes to the same text.

#include <string>

#include "fuzz_support.h"
#include "game/share_link.h"

using namespace quorvel;

namespace {

void decode(std::string_view fragment) {
  (void)game::isShareHash(fragment);
  const game::ShareLinkResult decoded = game::decodeShareLink(fragment);
  const auto* text = std::get_if<std::string>(&decoded);
  if (text == nullptr) return;
  fuzz::require(text->size() <= game::kMaxSharedTextBytes, "a decoded text stays within the limit");
  const game::ShareLinkResult link = game::encodeShareLink(*text);
  const auto* fragmentAgain = std::get_if<std::string>(&link);
  fuzz::require(fragmentAgain != nullptr, "a decoded text makes a link");
  fuzz::require(game::decodeShareLink(*fragmentAgain) == decoded,
                "a link decodes to the text it was made of");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::asText(data, size);
  decode(text);
  decode(std::string(game::kShareLinkPrefix) + std::string(text));
  return 0;
}
