// Commands of the online import box and of the picture exports. Where the page downloads files itself,
// a picture travels back in the reply as Base64, for the page to hand to the browser under the name given.

#include <cmath>
#include <optional>
#include <string>

#include "core/bridge/command_reply.h"
#include "core/bridge/file_reply.h"
#include "core/export/picture_export.h"
#include "core/online/online_import.h"

namespace quorvel::core {
namespace {

// A number field as the page read it: a number, a text holding one, or nothing. Anything else, and a
// text that is not a number, counts as no number.
std::optional<double> fieldNumber(const StoredJson& args, std::string_view name) {
  auto found = args.find(name);
  if (found == args.end()) return std::nullopt;
  if (found->is_number()) return found->get<double>();
  if (!found->is_string()) return std::nullopt;
  const std::string& text = found->get_ref<const std::string&>();
  if (text.empty() || text.size() > 32) return std::nullopt;
  std::size_t used = 0;
  try {
    const double value = std::stod(text, &used);
    if (used != text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

StoredJson fileOrNull(const std::optional<ExportedFile>& file) {
  return file ? fileJson(*file) : StoredJson();
}

}  // namespace

void addOnlineCommands(HandlerMap& handlers, OnlineImport& box, PictureExport& pictures) {
  handlers["downloadGames"] = [&box](const StoredJson& args, const Reply& reply) {
    if (refuseOtherArgs(args, {"input", "site", "count"}, reply)) return;
    std::string input, site;
    if (!take(textArg(args, "input"), input, reply)) return;
    if (!take(textArg(args, "site"), site, reply)) return;
    if (!io::siteFromKey(site)) {
      reply(CommandError{"site must be lichess or chesscom"});
      return;
    }
    box.download(input, site, fieldNumber(args, "count"));
    reply(StoredJson());
  };
  handlers["cancelDownload"] = [&box](const StoredJson& args, const Reply& reply) {
    if (refuseOtherArgs(args, {}, reply)) return;
    box.cancel();
    reply(StoredJson());
  };
  // Without an index every listed game opens.
  handlers["openDownloaded"] = [&box](const StoredJson& args, const Reply& reply) {
    if (refuseOtherArgs(args, {"index"}, reply)) return;
    std::optional<std::size_t> index;
    if (args.contains("index") && !args["index"].is_null()) {
      std::int64_t value = 0;
      if (!take(intArg(args, "index", 0, 1'000'000), value, reply)) return;
      index = static_cast<std::size_t>(value);
    }
    reply(StoredJson(box.open(index)));
  };
  handlers["exportPng"] = [&pictures](const StoredJson& args, const Reply& reply) {
    if (refuseOtherArgs(args, {}, reply)) return;
    pictures.exportPng([reply](std::optional<ExportedFile> file) { reply(fileOrNull(file)); });
  };
  handlers["exportGif"] = [&pictures](const StoredJson& args, const Reply& reply) {
    if (refuseOtherArgs(args, {"delay"}, reply)) return;
    pictures.exportGif(fieldNumber(args, "delay"),
                       [reply](std::optional<ExportedFile> file) { reply(fileOrNull(file)); });
  };
}

}  // namespace quorvel::core
