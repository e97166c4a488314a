#include "host/engine/engine_manifest_location.h"

#include <system_error>

namespace quorvel::host {

std::filesystem::path engineManifestBeside(const std::filesystem::path& program) {
  return program.parent_path() / "engine" / "engine.json";
}

std::filesystem::path engineManifestPath() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || program.empty()) return {};
  return engineManifestBeside(program);
}

}  // namespace quorvel::host
