// Commands of the position editor: a FEN read into the editor's fields, the fields checked and written
// back as a FEN, and a new game from them. The page holds the fields as the core last sent them; the core
// alone decides which castling rights the board allows and whether the position can be played.

#include <array>
#include <optional>
#include <string>

#include "chess/chess960.h"
#include "chess/edited_position.h"
#include "chess/position.h"
#include "core/bridge/command_reply.h"
#include "core/bridge/fen_refusals.h"
#include "core/controller/pgn_import.h"
#include "core/settings/settings_table.h"

namespace quorvel::core {
namespace {

// The page's four castling boxes, by colour and side.
constexpr std::array<std::array<std::string_view, 2>, 2> kBoxRights = {{{"K", "Q"}, {"k", "q"}}};

StoredJson editorJson(const chess::EditedPosition& position) {
  const chess::CastlingRights allowed =
      chess::allowedCastling(chess::readPlacement(position.placement), position.chess960);
  StoredJson castling = StoredJson::array();
  for (int color = 0; color < 2; ++color) {
    for (int side = 0; side < 2; ++side) {
      const chess::CastlingBox& box = position.castling[color][side];
      castling.push_back(StoredJson{
          {"right", kBoxRights[color][side]},
          {"on", box.on},
          {"allowed", allowed.file[color][side].has_value()},
          {"rook", box.rookFile ? StoredJson(std::string(1, static_cast<char>('a' + *box.rookFile)))
                                : StoredJson()}});
    }
  }
  return StoredJson{{"placement", position.placement},
                    {"side", position.turn == chess::Color::White ? "w" : "b"},
                    {"castling", std::move(castling)},
                    {"enPassant", position.epSquare ? chess::squareName(*position.epSquare) : "-"},
                    {"chess960", position.chess960}};
}

std::optional<chess::CastlingBox> castlingBoxFrom(const StoredJson& json) {
  if (!json.is_object()) return std::nullopt;
  const auto on = json.find("on");
  if (on == json.end() || !on->is_boolean()) return std::nullopt;
  chess::CastlingBox box{on->get<bool>(), std::nullopt};
  const auto rook = json.find("rook");
  if (rook != json.end() && !rook->is_null()) {
    if (!rook->is_string()) return std::nullopt;
    const std::string& file = rook->get_ref<const std::string&>();
    if (file.size() != 1 || file[0] < 'a' || file[0] > 'h') return std::nullopt;
    box.rookFile = file[0] - 'a';
  }
  return box;
}

// The editor's fields from a call, or none after an error reply.
std::optional<chess::EditedPosition> editedArg(const StoredJson& args, const Reply& reply) {
  if (refuseOtherArgs(args, {"placement", "side", "castling", "enPassant", "chess960"}, reply))
    return std::nullopt;
  chess::EditedPosition position;
  std::string side, enPassant;
  if (!take(textArg(args, "placement"), position.placement, reply) ||
      !take(textArg(args, "side"), side, reply) || !take(textArg(args, "enPassant"), enPassant, reply) ||
      !take(boolArg(args, "chess960"), position.chess960, reply))
    return std::nullopt;
  if (side != "w" && side != "b") {
    reply(CommandError{"side must be w or b"});
    return std::nullopt;
  }
  position.turn = side == "w" ? chess::Color::White : chess::Color::Black;
  if (enPassant != "-") {
    position.epSquare = chess::parseSquare(enPassant);
    if (!position.epSquare) {
      reply(CommandError{"enPassant must be - or a square"});
      return std::nullopt;
    }
  }
  const auto castling = args.find("castling");
  const bool fourBoxes = castling != args.end() && castling->is_array() && castling->size() == 4;
  for (int i = 0; fourBoxes && i < 4; ++i) {
    const std::optional<chess::CastlingBox> box = castlingBoxFrom((*castling)[static_cast<std::size_t>(i)]);
    if (!box) break;
    position.castling[i / 2][i % 2] = *box;
    if (i == 3) return position;
  }
  reply(CommandError{"castling must be four boxes (K, Q, k, q), each with on and an optional rook file"});
  return std::nullopt;
}

}  // namespace

void addEditorCommands(HandlerMap& handlers, AppController& controller) {
  AppController& c = controller;
  // The fields of the current position, of a FEN, or of a Chess960 start position by its number.
  handlers["editorRead"] = [&c](const StoredJson& args, const Reply& reply) {
    if (refuseOtherArgs(args, {"fen", "chess960Id"}, reply)) return;
    std::optional<std::string> fen;
    if (!take(optionalTextArg(args, "fen"), fen, reply)) return;
    std::optional<bool> chess960;
    if (args.contains("chess960Id")) {
      std::int64_t id = 0;
      const SettingRange numbers = findSetting("chess960Id")->range;
      if (!take(intArg(args, "chess960Id", std::int64_t(numbers.min), std::int64_t(numbers.max)), id, reply))
        return;
      fen = chess::chess960StartFen(id);
      chess960 = true;
    } else if (!fen) {
      fen = c.game().fen();
      chess960 = c.game().chess960();
    }
    auto read = chess::readEditedPosition(*fen, chess960);
    if (auto* error = std::get_if<chess::FenError>(&read)) {
      reply(StoredJson{{"error", fenRefusalText(error->code)}});
      return;
    }
    reply(StoredJson{{"position", editorJson(std::get<chess::EditedPosition>(read))}});
  };
  // The fields as the board allows them, with their FEN or the reason they cannot be played.
  handlers["editorCheck"] = [](const StoredJson& args, const Reply& reply) {
    const std::optional<chess::EditedPosition> position = editedArg(args, reply);
    if (!position) return;
    StoredJson answer{{"position", editorJson(chess::normalisedEditedPosition(*position))}};
    auto written = chess::writeEditedPosition(*position);
    if (auto* refusal = std::get_if<chess::EditRefusal>(&written)) {
      answer["error"] = positionRefusalText(refusal->fen);
    } else {
      const auto& ok = std::get<chess::WrittenPosition>(written);
      answer["fen"] = ok.fen;
      answer["chess960"] = ok.chess960;
    }
    reply(std::move(answer));
  };
  // A new game from the fields: null, the refusal, or the kept-game message.
  handlers["startFromPosition"] = [&c](const StoredJson& args, const Reply& reply) {
    const std::optional<chess::EditedPosition> position = editedArg(args, reply);
    if (!position) return;
    auto written = chess::writeEditedPosition(*position);
    if (auto* refusal = std::get_if<chess::EditRefusal>(&written)) {
      reply(StoredJson(positionRefusalText(refusal->fen)));
      return;
    }
    auto& ok = std::get<chess::WrittenPosition>(written);
    c.startNewGame(std::move(ok.fen), ok.chess960, [reply](bool started) {
      reply(started ? StoredJson() : StoredJson(kKeptCurrentGameText));
    });
  };
}

}  // namespace quorvel::core
