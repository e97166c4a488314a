/*
 * Turns the kept error, or a default one when none is kept, into text for the user.
 */
#include "core/storage/watched_store.h"

#include "core/storage/write_failure_text.h"

namespace quorvel::core {

std::string WatchedStore::problemText() const {
  return storageFailureText(lastError_.value_or(WriteError{}), inner_->location());
}

}  // namespace quorvel::core
