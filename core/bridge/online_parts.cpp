/*
 * Builds the two view parts as JSON from read-only state. onlineImportPart copies the import box's
 * flags and message, one summary object per listed game, the site choices with key and label, and
 * the game-count limits from io. pictureExportPart copies the PNG and GIF running flags, the
 * message, and the GIF delay with its minimum, maximum and step.
 */
#include "core/bridge/online_parts.h"

namespace quorvel::core {

StoredJson onlineImportPart(const OnlineImport& box) {
  StoredJson games = StoredJson::array();
  for (const io::GameSummary& game : box.games()) {
    games.push_back(StoredJson{{"white", game.white},
                               {"black", game.black},
                               {"result", game.result},
                               {"date", game.date},
                               {"event", game.event}});
  }
  StoredJson sites = StoredJson::array();
  // The site choices are always listed in this fixed order, each with its key as value and its
  // display name as label.
  for (io::Site site : {io::Site::Lichess, io::Site::Chesscom}) {
    sites.push_back(StoredJson{{"value", io::siteKey(site)}, {"label", io::siteName(site)}});
  }
  return StoredJson{{"downloading", box.downloading()}, {"opening", box.opening()},
                    {"message", box.message()},         {"error", box.messageIsError()},
                    {"games", std::move(games)},        {"placeholder", box.placeholder()},
                    {"siteChoices", std::move(sites)},  {"countMin", io::kMinGameCount},
                    {"countMax", io::kMaxGameCount},    {"countDefault", io::kDefaultGameCount}};
}

StoredJson pictureExportPart(const PictureExport& pictures) {
  return StoredJson{{"pngRunning", pictures.pngRunning()}, {"gifRunning", pictures.gifRunning()},
                    {"message", pictures.message()},       {"error", pictures.messageIsError()},
                    {"delayMs", pictures.gifDelayMs()},    {"delayMin", io::kMinGifDelayMs},
                    {"delayMax", io::kMaxGifDelayMs},      {"delayStep", io::kGifDelayStepMs}};
}

}  // namespace quorvel::core
