/*
 * Finds the engine manifest from the path of the program binary. engineManifestFor tries the copy
 * beside the binary, then the installed copy. When neither exists, it picks one by the name of the
 * binary's folder. engineManifestPath passes it the resolved /proc/self/exe link and an existence
 * test that treats any error as absent.
 */
#include "host/engine/engine_manifest_location.h"

#include <system_error>

namespace quorvel::host {

std::filesystem::path engineManifestBeside(const std::filesystem::path& program) {
  return program.parent_path() / "engine" / "engine.json";
}

std::filesystem::path engineManifestInstalled(const std::filesystem::path& program) {
  // Example: /usr/games/quorvel-gui has the prefix /usr, which gives
  // /usr/share/quorvel-gui/engine/engine.json.
  return (program.parent_path().parent_path() / "share" / "quorvel-gui" / "engine" / "engine.json")
      .lexically_normal();
}

std::filesystem::path engineManifestFor(const std::filesystem::path& program,
                                        const std::function<bool(const std::filesystem::path&)>& exists) {
  const std::filesystem::path beside = engineManifestBeside(program);
  const std::filesystem::path installed = engineManifestInstalled(program);
  if (exists(beside)) return beside;
  if (exists(installed)) return installed;
  const std::filesystem::path folder = program.parent_path().filename();
  // Example: /opt/q/bin/prog has the folder name "bin", so the installed path is returned.
  return folder == "games" || folder == "bin" ? installed : beside;
}

std::filesystem::path engineManifestPath() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || program.empty()) return {};
  return engineManifestFor(program, [](const std::filesystem::path& path) {
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
  });
}

}  // namespace quorvel::host
