// Commands of the moves tab: the move context menu, annotations, header fields, the archive's removal
// and export, and the toasts the page raises for its own copies.

#include <climits>
#include <optional>
#include <string>

#include "core/bridge/command_reply.h"
#include "core/bridge/file_reply.h"
#include "core/controller/header_fields.h"
#include "core/controller/move_menu.h"

namespace quorvel::core {
namespace {

// The error text sent whenever a move command targets the root node.
constexpr std::string_view kRootRefused = "the start of the game cannot be changed";

StoredJson menuJson(const MoveMenu& menu) {
  StoredJson items = StoredJson::array();
  for (const MoveMenuItem& item : menu.items) {
    // An item with an empty id is a separator. It becomes just {separator: true}, and none of its
    // other fields are written.
    if (item.id.empty()) {
      items.push_back(StoredJson{{"separator", true}});
      continue;
    }
    StoredJson json{{"id", item.id},     {"label", item.label},   {"op", item.op},
                    {"node", item.node}, {"danger", item.danger}, {"enabled", item.enabled}};
    // copied and copyFailed appear only on items that have copied text.
    if (!item.copied.empty()) {
      json["copied"] = item.copied;
      json["copyFailed"] = item.copyFailed;
    }
    items.push_back(std::move(json));
  }
  return StoredJson{{"label", menu.label}, {"items", std::move(items)}};
}

// A node of the current game other than the root, or null after an error reply.
const game::GameNode* moveArg(AppController& c, const StoredJson& args, const Reply& reply) {
  // nodeArg has already sent the error reply when it returns null. This function adds only the
  // root refusal, which also replies before returning null.
  const game::GameNode* node = nodeArg(c.game(), args, "node", reply);
  if (node != nullptr && node->isRoot()) {
    reply(CommandError{std::string(kRootRefused)});
    return nullptr;
  }
  return node;
}

}  // namespace

void addMovesTabCommands(HandlerMap& handlers, AppController& controller) {
  AppController& c = controller;
  handlers["moveMenu"] = [&c](const StoredJson& args, const Reply& reply) {
    if (refuseOtherArgs(args, {"gameId", "node"}, reply)) return;
    if (const game::GameNode* node = moveArg(c, args, reply)) {
      // Edit items are enabled only when the controller reports no refusal for
      // UserAction::EditTree.
      reply(menuJson(moveMenuFor(*node, !c.refusal(UserAction::EditTree))));
    }
  };
  handlers["nodeFen"] = [&c](const StoredJson& args, const Reply& reply) {
    if (refuseOtherArgs(args, {"gameId", "node"}, reply)) return;
    if (const game::GameNode* node = nodeArg(c.game(), args, "node", reply))
      reply(StoredJson(c.game().fenAt(*node)));
  };
  // `nag` 1 to 6 replaces the move's quality glyph; null removes it.
  handlers["setAnnotation"] = [&c](const StoredJson& args, const Reply& reply) {
    if (refuseOtherArgs(args, {"gameId", "node", "nag"}, reply)) return;
    std::optional<int> nag;
    auto given = args.find("nag");
    // An absent or null nag leaves nag empty, which removes the glyph. Any other value must be an
    // integer from 1 to 6, or take sends the error and the handler stops.
    if (given != args.end() && !given->is_null()) {
      std::int64_t value = 0;
      if (!take(intArg(args, "nag", 1, 6), value, reply)) return;
      nag = static_cast<int>(value);
    }
    // The nag is checked before the node, so a bad nag is reported even when the node would also
    // be refused.
    if (const game::GameNode* node = moveArg(c, args, reply)) {
      c.setAnnotation(*node, nag);
      reply(StoredJson());
    }
  };
  handlers["setHeader"] = [&c](const StoredJson& args, const Reply& reply) {
    if (refuseOtherArgs(args, {"tag", "value"}, reply)) return;
    std::string tag, value;
    if (!take(textArg(args, "tag"), tag, reply) || !take(textArg(args, "value"), value, reply)) return;
    // Tags are checked after both texts are read. Any tag isEditableHeader rejects gets an error
    // naming it.
    if (!isEditableHeader(tag)) {
      reply(CommandError{"not an editable header: " + tag});
      return;
    }
    c.editHeader(tag, value);
    reply(StoredJson());
  };
  // Both ask the user first.
  handlers["removeArchived"] = [&c](const StoredJson& args, const Reply& reply) {
    if (refuseOtherArgs(args, {"id"}, reply)) return;
    std::string id;
    if (!take(textArg(args, "id"), id, reply)) return;
    // An unknown id asks nothing but still gets an empty reply. Because the lambda holds its own
    // copy of the id, the removal can run after this handler returns.
    if (const ArchiveEntry* entry = c.archive().get(id)) {
      c.confirmThen("Eliminare \"" + entry->white + " – " + entry->black + "\" dall'archivio?",
                    QuestionFocus::Ok, [&c, id] { c.archive().remove(id); });
    }
    // The reply goes out once confirmThen returns, without carrying the user's answer.
    reply(StoredJson());
  };
  handlers["clearArchive"] = [&c](const StoredJson& args, const Reply& reply) {
    if (refuseOtherArgs(args, {}, reply)) return;
    // An empty archive raises no question. Otherwise the count, taken now, is quoted in the
    // question text.
    const std::size_t count = c.archive().list().size();
    if (count > 0) {
      c.confirmThen("Svuotare l'archivio? Verranno eliminate " + std::to_string(count) +
                        " partite salvate (la partita in corso non viene toccata).",
                    QuestionFocus::Ok, [&c] { c.archive().clear(); });
    }
    reply(StoredJson());
  };
  handlers["exportArchivePgn"] = [&c](const StoredJson& args, const Reply& reply) {
    if (refuseOtherArgs(args, {}, reply)) return;
    reply(StoredJson(c.exportArchivePgn()));
  };
  // The outcome is a toast; the reply holds the file only where the page downloads it.
  handlers["saveArchivePgn"] = [&c](const StoredJson& args, const Reply& reply) {
    if (refuseOtherArgs(args, {}, reply)) return;
    // The PGN text is built by exportArchivePgn at the moment of the call, under a fixed file name
    // and PGN media type.
    ExportedFile file{"archivio-quorvel.pgn", "application/x-chess-pgn", c.exportArchivePgn()};
    // The reply is sent from inside the delivery callback, so it goes out only when saveFile
    // delivers. The lambda holds its own copy of reply for that.
    c.saveFile(std::move(file), [&c, reply](Delivery delivery) {
      const std::string text = deliveryText(delivery.outcome);
      // An outcome whose deliveryText is empty raises no toast. A Failed outcome raises an error
      // toast; any other outcome raises an info toast.
      if (!text.empty()) {
        c.toast(text,
                delivery.outcome.kind == SaveOutcome::Kind::Failed ? ToastKind::Error : ToastKind::Info);
      }
      // The file is included only when the delivery is meant for the page; otherwise the reply is
      // an empty object.
      reply(delivery.forPage ? StoredJson{{"file", fileJson(*delivery.forPage)}} : StoredJson::object());
    });
  };
  handlers["toast"] = [&c](const StoredJson& args, const Reply& reply) {
    if (refuseOtherArgs(args, {"text", "kind"}, reply)) return;
    std::string text, kind;
    if (!take(textArg(args, "text"), text, reply) || !take(textArg(args, "kind"), kind, reply)) return;
    // kind must be exactly "info" or "error"; any other text is refused before a toast is shown.
    if (kind != "info" && kind != "error") {
      reply(CommandError{"kind must be info or error"});
      return;
    }
    c.toast(std::move(text), kind == "error" ? ToastKind::Error : ToastKind::Info);
    reply(StoredJson());
  };
}

}  // namespace quorvel::core
