#pragma once
// Where the engine manifest lives: the file "engine/engine.json" in the folder of the program binary
// (the build writes it there, and installing copies it beside the installed program).

#include <filesystem>

namespace quorvel::host {

// The manifest beside `program` (the path of a program binary).
std::filesystem::path engineManifestBeside(const std::filesystem::path& program);
// The manifest beside this running program (found through /proc/self/exe); empty when the program's
// own path cannot be read.
std::filesystem::path engineManifestPath();

}  // namespace quorvel::host
