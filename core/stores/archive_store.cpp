#include "core/stores/archive_store.h"

#include <algorithm>
#include <exception>
#include <unordered_set>
#include <utility>

#include "core/storage/storage_keys.h"
#include "core/storage/stored_value.h"

namespace quorvel::core {
namespace {

// Keeps the stored text aside when it cannot be read whole; an earlier copy is not replaced.
void keepDamagedText(KeyValueStore& storage) {
  if (storage.read(kDamagedArchiveKey)) return;
  if (std::optional<std::string> text = storage.read(kArchiveKey)) storage.write(kDamagedArchiveKey, *text);
}

// One game's parsed tree at a time: what the archive keeps is then not spread over the pages a tree of
// the whole archive took.
std::vector<ArchiveEntry> readArchive(KeyValueStore& storage) {
  std::vector<ArchiveEntry> entries;
  bool damaged = false;
  const bool read = readStoredArray(storage, kArchiveKey, [&](const StoredJson& element) {
    if (auto entry = archiveEntryFromJson(element)) {
      entries.push_back(std::move(*entry));
    } else {
      damaged = true;
    }
  });
  if (!read) {
    keepDamagedText(storage);
    return {};
  }
  if (damaged) keepDamagedText(storage);
  return entries;
}

}  // namespace

ArchiveStore::ArchiveStore(KeyValueStore& storage, WallClock now, game::GameContext context)
    : storage_(&storage),
      now_(std::move(now)),
      context_(std::move(context)),
      entries_(readArchive(storage)) {}

const ArchiveEntry* ArchiveStore::get(std::string_view id) const {
  const auto found =
      std::find_if(entries_.begin(), entries_.end(), [&](const ArchiveEntry& e) { return e.id == id; });
  return found != entries_.end() ? &*found : nullptr;
}

namespace {

// The moves of a tree in one walk (each node's SAN, then its children in order, bracketed).
void appendMoves(const game::GameNode& node, std::string& out) {
  for (const game::GameNode* child : node.children()) {
    out += child->san;
    out += '(';
    appendMoves(*child, out);
    out += ')';
  }
}

std::string movesOf(const game::MoveTree& tree) {
  std::string out = tree.rootFen();
  appendMoves(tree.root(), out);
  return out;
}

}  // namespace

const ArchiveEntry* ArchiveStore::find(const game::MoveTree& tree, const game::Headers& headers) const {
  const std::string white = headers.get("White").value_or("?");
  const std::string black = headers.get("Black").value_or("?");
  const std::string date = headers.get("Date").value_or("");
  const std::string event = headers.get("Event").value_or("");
  std::optional<std::string> moves;
  for (const ArchiveEntry& entry : entries_) {
    // The summary first: it tells almost every entry apart without opening its game.
    if (entry.white != white || entry.black != black || entry.date != date || entry.event != event) continue;
    std::optional<game::GameState> archived = game::GameState::fromJSON(entry.game.value(), context_);
    if (!archived) continue;
    if (!moves) moves = movesOf(tree);
    if (movesOf(archived->tree()) == *moves) return &entry;
  }
  return nullptr;
}

bool ArchiveStore::upsert(const game::GameState& game, std::optional<std::string> result) {
  ArchiveEntry made = makeArchiveEntry(game, result, now_());
  if (const ArchiveEntry* existing = get(made.id)) {
    if (made.result == existing->result && sameGameApartFromPath(made.game.value(), existing->game.value()))
      return true;
  }
  std::vector<ArchiveEntry> one;
  one.push_back(std::move(made));
  return store(std::move(one)) == 1;
}

std::size_t ArchiveStore::upsertMany(std::span<const GameToArchive> games) {
  const std::int64_t savedAt = now_();
  std::vector<ArchiveEntry> made;
  made.reserve(games.size());
  for (const GameToArchive& item : games) made.push_back(makeArchiveEntry(item.game, item.result, savedAt));
  return store(std::move(made));
}

std::size_t ArchiveStore::upsertGames(std::span<const game::ReadGame> games, std::string_view idPrefix) {
  std::vector<game::GameState> states;
  std::vector<std::optional<std::string>> results;
  states.reserve(games.size());
  for (std::size_t n = 0; n < games.size(); ++n) {
    const game::ReadGame& read = games[n];
    game::Headers headers = game::defaultHeaders(context_.today());
    for (const auto& [tag, value] : read.headers) headers.set(tag, value);
    auto state = game::GameState::create(context_, read.tree.rootFen(), headers);
    if (!state) continue;
    game::GameLoadOptions options;
    options.id = std::string(idPrefix) + std::to_string(n);
    if (!state->load(read.tree.clone(), std::move(headers), std::move(options))) continue;
    states.push_back(std::move(*state));
    results.push_back(read.result);
  }
  std::vector<GameToArchive> items;
  items.reserve(states.size());
  for (std::size_t i = 0; i < states.size(); ++i) items.push_back(GameToArchive{states[i], results[i]});
  return upsertMany(items);
}

std::size_t ArchiveStore::store(std::vector<ArchiveEntry> made) {
  if (made.empty()) return 0;
  std::unordered_set<std::string> newIds;
  std::vector<ArchiveEntry> next;
  next.reserve(made.size() + entries_.size());
  for (ArchiveEntry& entry : made) {
    if (newIds.insert(entry.id).second) next.push_back(std::move(entry));
  }
  const std::size_t stored = next.size();
  for (const ArchiveEntry& old : entries_) {
    if (!newIds.contains(old.id)) next.push_back(old);
  }
  if (!write(next)) return 0;  // memory keeps the archive as it was
  entries_ = std::move(next);
  events_.emit(kChangeEvent);
  return stored;
}

void ArchiveStore::remove(std::string_view id) {
  const auto erased = std::erase_if(entries_, [&](const ArchiveEntry& e) { return e.id == id; });
  if (erased == 0) return;
  write(entries_);  // a failure leaves the entry in storage; it comes back on the next start
  events_.emit(kChangeEvent);
}

void ArchiveStore::clear() {
  entries_.clear();
  if (!write(entries_)) removeStored(*storage_, kArchiveKey);
  events_.emit(kChangeEvent);
}

bool ArchiveStore::write(const std::vector<ArchiveEntry>& entries) {
  // Written from the games' texts: building the whole array as one value would take many times the
  // room of the text.
  std::string text = "[";
  for (const ArchiveEntry& entry : entries) {
    const std::optional<std::string> element = archiveEntryText(entry);
    if (!element) return false;
    if (text.size() > 1) text += ',';
    text += *element;
  }
  text += ']';
  try {
    return storage_->write(kArchiveKey, text).ok();
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace quorvel::core
