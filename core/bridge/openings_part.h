#pragma once
// What the opening bar and the book-moves list draw: whether the index is loaded, the name of the
// current opening and the book moves from the current position, names and display texts included.
//
// {loaded, current: null | {eco, name, text}, book: [{san, from, to, promotion?, opening: null | {eco,
// name, text}}]}; `book` is in the order to show.

#include "core/controller/app_controller.h"
#include "core/storage/stored_value.h"

namespace quorvel::core {

StoredJson openingsPart(const AppController& controller);

}  // namespace quorvel::core
