#pragma once
// Where the engine manifest lives: the file "engine/engine.json" in the folder of the program binary (the
// build writes it there), or, for an installed program, "share/quorvel-gui/engine/engine.json" under the
// prefix the binary's "games" (or "bin") folder belongs to. Both are found from the binary, never from the
// working folder, so the program runs from anywhere.

#include <filesystem>
#include <functional>

namespace quorvel::host {

// The manifest beside `program` (the path of a program binary).
std::filesystem::path engineManifestBeside(const std::filesystem::path& program);
// The manifest of a program installed as PREFIX/games/NAME: PREFIX/share/quorvel-gui/engine/engine.json.
std::filesystem::path engineManifestInstalled(const std::filesystem::path& program);
// The first of the two that exists; when neither does, the one this program is expected to have (the
// installed one for a binary in a "games" or "bin" folder), so that the message about the missing file
// names it.
std::filesystem::path engineManifestFor(const std::filesystem::path& program,
                                        const std::function<bool(const std::filesystem::path&)>& exists);
// The manifest of this running program (found through /proc/self/exe); empty when the program's own path
// cannot be read.
std::filesystem::path engineManifestPath();

}  // namespace quorvel::host
