#pragma once
// A key-value store that notes every write in a journal before and after passing it on, so that a
// process killed at any moment leaves behind which value of each key was written last and which one
// was being written. The journal is appended with plain write(2): what reached the kernel survives a
// SIGKILL.

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "core/ports/key_value_store.h"

namespace quorvel::faults {

inline std::uint64_t fingerprint(std::string_view bytes) {
  std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
  return hash ^ bytes.size();
}

class JournaledStore final : public core::KeyValueStore {
 public:
  JournaledStore(core::KeyValueStore& inner, const std::string& journalPath)
      : inner_(inner), fd_(::open(journalPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600)) {}
  ~JournaledStore() override { ::close(fd_); }
  JournaledStore(const JournaledStore&) = delete;
  JournaledStore& operator=(const JournaledStore&) = delete;

  std::optional<std::string> read(std::string_view key) override { return inner_.read(key); }
  core::WriteResult write(std::string_view key, std::string_view value) override {
    const std::string line = std::string(key) + " " + std::to_string(fingerprint(value)) + "\n";
    note("B " + line);
    core::WriteResult written = inner_.write(key, value);
    note((written ? "E " : "F ") + line);
    return written;
  }
  bool remove(std::string_view key) override { return inner_.remove(key); }

  // Any other fact worth checking after the kill (a game the archive holds, for instance).
  void note(const std::string& line) const {
    std::string_view rest = line;
    while (!rest.empty()) {
      const ssize_t written = ::write(fd_, rest.data(), rest.size());
      if (written <= 0) return;
      rest.remove_prefix(static_cast<std::size_t>(written));
    }
  }

 private:
  core::KeyValueStore& inner_;
  int fd_;
};

// What a journal says about the values a killed writer may have left behind.
struct JournalReading {
  // Per key: the fingerprints a value may have after the kill (the last one written whole and the one
  // being written when the writer died).
  std::map<std::string, std::set<std::uint64_t>> allowed;
  // Keys with a write in progress at the kill.
  std::set<std::string> interrupted;
  // Lines "A <game id>": games the archive held before the kill.
  std::set<std::string> archived;
  std::size_t writes = 0;
};

// `allowed` starts from the fingerprints the keys held before the writer started.
inline JournalReading readJournal(const std::string& path,
                                  std::map<std::string, std::set<std::uint64_t>> before) {
  JournalReading reading;
  reading.allowed = std::move(before);
  std::map<std::string, std::uint64_t> last;
  for (const auto& [key, prints] : reading.allowed) {
    if (!prints.empty()) last[key] = *prints.begin();
  }
  std::map<std::string, std::uint64_t> inFlight;
  std::ifstream journal(path);
  std::string line;
  while (std::getline(journal, line)) {
    std::istringstream fields(line);
    std::string kind, key;
    std::uint64_t print = 0;
    fields >> kind >> key;
    if (kind == "A") {
      reading.archived.insert(key);
      continue;
    }
    if (!(fields >> print)) continue;  // the line being written at the kill
    if (kind == "B") {
      inFlight[key] = print;
    } else if (kind == "E") {
      inFlight.erase(key);
      last[key] = print;
      ++reading.writes;
    } else if (kind == "F") {
      inFlight.erase(key);
    }
  }
  reading.allowed.clear();
  for (const auto& [key, print] : last) reading.allowed[key].insert(print);
  for (const auto& [key, print] : inFlight) {
    reading.allowed[key].insert(print);
    reading.interrupted.insert(key);
  }
  return reading;
}

}  // namespace quorvel::faults
