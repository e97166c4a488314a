// Engine output lines (any bytes an engine process writes): every line is offered to each UCI parser as
// the program reads engine output, and a principal variation is turned into SAN from a few positions.

#include <string>
#include <vector>

#include "chess/notation.h"
#include "chess/types.h"
#include "engine/uci_messages.h"
#include "fuzz_support.h"

using namespace quorvel;

namespace {

constexpr std::string_view kMiddlegame =
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
constexpr std::string_view kPromotion = "8/P6k/8/8/8/8/6Kp/8 w - - 0 1";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (std::string_view line : fuzz::splitOn(fuzz::asText(data, size), '\n')) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (auto info = engine::parseInfoLine(line)) {
      if (info->score) {
        (void)engine::scoreFromSideToMove(*info->score, 'w');
        (void)engine::scoreFromSideToMove(*info->score, 'b');
      }
      if (info->pv) {
        for (std::string_view fen : {chess::kStartFen, kMiddlegame, kPromotion}) {
          const auto san = chess::sanLine(fen, *info->pv);
          fuzz::require(san.size() <= info->pv->size(), "no more SAN moves than moves given");
        }
      }
    }
    if (auto best = engine::parseBestMoveLine(line)) {
      if (best->move) (void)chess::sanLine(chess::kStartFen, {*best->move});
    }
    if (auto option = engine::parseOptionLine(line)) {
      (void)engine::setOptionLine(option->name, option->defaultValue);
    }
    (void)engine::parseIdNameLine(line);
  }
  return 0;
}
