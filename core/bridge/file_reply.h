#pragma once
// How a saved file travels back to the page: the message to show, and, where the page downloads the file
// itself (serve mode), the file as Base64 under the name to give it.

#include "core/export/file_delivery.h"
#include "game/game_state.h"

namespace quorvel::core {

using StoredJson = game::StoredJson;

StoredJson fileJson(const ExportedFile& file);
// {"message", "error", "file"?}; the message is empty after a cancelled save dialog.
StoredJson deliveryJson(const Delivery& delivery);

}  // namespace quorvel::core
