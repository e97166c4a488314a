/*
 * Turns the engine manifest the build writes into a launch plan, or into the message shown to the
 * user. readManifest parses the JSON without exceptions into a main build and an optional
 * fallback, and chooseBuild picks one of them from the manifest's threads flag, whether the
 * threaded build runs here and the thread setting. planBuiltInLaunch probes the manifest,
 * validates every path with safeRelative, resolves the paths against the manifest's folder, probes
 * the chosen script and module and builds the node argument vector. planCustomLaunch only probes
 * the user's executable. Every failure comes back as the string alternative of LaunchOutcome.
 */
#include "engine/engine_launch.h"

#include <nlohmann/json.hpp>

#include <iterator>

namespace quorvel::engine {
namespace {

using Json = nlohmann::json;

// An absent key and a value that is not a string both give none, so "wasm": 5 reads as no wasm at
// all.
std::optional<std::string> textField(const Json& object, const char* key) {
  auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

std::optional<EngineBuild> buildOf(const Json& object) {
  if (!object.is_object()) return std::nullopt;
  std::optional<std::string> file = textField(object, "file");
  // An empty file is rejected here, so every build names at least one character; resolve in
  // planBuiltInLaunch calls front() on it and relies on this.
  if (!file || file->empty()) return std::nullopt;
  // wasm and build are optional, and values of the wrong type are dropped without failing the
  // build.
  return EngineBuild{*file, textField(object, "wasm"), textField(object, "build")};
}

// Keeps the trailing slash so that folder + file joins directly: "/a/b/engine.json" gives "/a/b/".
// A bare "engine.json" gives "", and its files then resolve against the current directory.
std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A path the build wrote in full (the build tree names the files where set-up installed them), or one
// below the manifest's folder: a relative path never climbs out of it.
bool safeRelative(const std::string& file) {
  if (file.empty()) return false;
  if (file.front() == '/') return true;
  std::size_t start = 0;
  // Uses <= so that the segment after the last slash is checked too. find returns npos past the
  // last slash, which min turns into size, and start then becomes size + 1 and ends the loop.
  // "a/../b" splits into "a", ".." and "b" and fails on the second segment, while "a..b" passes.
  while (start <= file.size()) {
    const std::size_t end = std::min(file.find('/', start), file.size());
    // Only a segment that is exactly ".." fails; "..." or "..x" are ordinary names.
    if (file.compare(start, end - start, "..") == 0 && end - start == 2) return false;
    start = end + 1;
  }
  return true;
}

// node runs the built-in engine with one V8 worker thread instead of one per processor: the engine's work
// is WebAssembly, which those threads only compile in the background, and each of them costs the process
// memory (5 to 20 MB of PSS in all once the engine has searched). It plays the same; a smaller JavaScript
// heap saved nothing measurable.
constexpr std::string_view kRunnerOptions[] = {"--v8-pool-size=1"};

// Prefixes of the user-facing messages, each completed with the path and a full stop.
constexpr std::string_view kBadManifestPrefix = "File dell'engine non valido: ";
constexpr std::string_view kCustomMissingPrefix = "Motore UCI non trovato: ";
constexpr std::string_view kCustomNotExecutablePrefix = "Il motore UCI indicato non è un file eseguibile: ";

}  // namespace

std::optional<EngineManifest> readManifest(std::string_view text) {
  // With exceptions off, malformed JSON yields a discarded value instead of throwing, and a valid
  // array or number is refused by is_object.
  const Json json = Json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return std::nullopt;
  std::optional<EngineBuild> main = buildOf(json);
  if (!main) return std::nullopt;
  EngineManifest manifest{*main};
  auto threads = json.find("threads");
  // Only a JSON true counts; the string "true" or the number 1 leave threads false.
  manifest.threads = threads != json.end() && threads->is_boolean() && threads->get<bool>();
  // An invalid fallback just becomes none and the manifest is still accepted, whereas an invalid
  // main build rejects the whole manifest.
  if (auto fallback = json.find("fallback"); fallback != json.end()) manifest.fallback = buildOf(*fallback);
  return manifest;
}

ChosenBuild chooseBuild(const EngineManifest& manifest, bool threadedBuildRuns, int threads) {
  // Takes the main build when it does not need threads, when there is no fallback, or when the
  // threaded build runs and the setting is not exactly 1 (0, meaning no count asked for, keeps the
  // main build). For example threads=true with a fallback, threadedBuildRuns=true and threads=1
  // takes the fallback with threadedOnRestart set; with threadedBuildRuns=false it takes the
  // fallback with fallbackFrom filled in.
  if (!manifest.threads || !manifest.fallback || (threadedBuildRuns && threads != 1)) {
    return ChosenBuild{manifest.main.file, manifest.main.wasm, manifest.main.build, std::nullopt};
  }
  const EngineBuild& fallback = *manifest.fallback;
  // fallbackFrom stays none here because the main build could have run.
  if (threadedBuildRuns) return ChosenBuild{fallback.file, fallback.wasm, fallback.build, std::nullopt, true};
  return ChosenBuild{fallback.file, fallback.wasm, fallback.build,
                     manifest.main.build.value_or(manifest.main.file)};
}

std::string missingEngineFileText(std::string_view path) {
  return "File dell'engine non trovato: " + std::string(path) +
         ". Esegui di nuovo «make run» per installare i file dell'engine.";
}

LaunchOutcome planBuiltInLaunch(const BuiltInEngine& engine, const FileProbe& probe) {
  // The probe check only rejects Missing; any other kind then depends on the text having been
  // read.
  if (probe(engine.manifestPath) == FileKind::Missing || !engine.manifestText) {
    return missingEngineFileText(engine.manifestPath);
  }
  std::optional<EngineManifest> manifest = readManifest(*engine.manifestText);
  // Both the main and the fallback file are checked before the choice is made, so a bad fallback
  // path rejects the manifest even when the main build would be used.
  if (!manifest || !safeRelative(manifest->main.file) ||
      (manifest->fallback && !safeRelative(manifest->fallback->file))) {
    return std::string(kBadManifestPrefix) + engine.manifestPath + ".";
  }
  const ChosenBuild chosen = chooseBuild(*manifest, engine.threadedBuildRuns, engine.threads);
  const std::string folder = folderOf(engine.manifestPath);
  // Absolute paths are kept as written and relative ones go below the manifest's folder.
  auto resolve = [&folder](const std::string& file) { return file.front() == '/' ? file : folder + file; };
  const std::string script = resolve(chosen.file);
  const FileKind scriptKind = probe(script);
  // A directory at the script path gets the same message as a missing file.
  if (scriptKind != FileKind::Regular && scriptKind != FileKind::Executable)
    return missingEngineFileText(script);
  if (chosen.wasm) {
    // The wasm path is validated only for the chosen build. An empty string fails safeRelative
    // here, which keeps resolve from calling front() on it.
    if (!safeRelative(*chosen.wasm)) return std::string(kBadManifestPrefix) + engine.manifestPath + ".";
    const std::string module = resolve(*chosen.wasm);
    const FileKind moduleKind = probe(module);
    if (moduleKind != FileKind::Regular && moduleKind != FileKind::Executable)
      return missingEngineFileText(module);
  }
  // With the default node this gives {"node", "--v8-pool-size=1", "/e/engine.js"} for a script
  // resolved to "/e/engine.js".
  std::vector<std::string> arguments{engine.node};
  arguments.insert(arguments.end(), std::begin(kRunnerOptions), std::end(kRunnerOptions));
  arguments.push_back(script);
  return LaunchPlan{std::move(arguments), chosen.build, chosen.fallbackFrom, chosen.threadedOnRestart, true};
}

LaunchOutcome planCustomLaunch(const std::string& executable, const FileProbe& probe) {
  // The switch covers all four kinds, so a regular file without execute permission is refused just
  // like a directory.
  switch (probe(executable)) {
    case FileKind::Missing:
      return std::string(kCustomMissingPrefix) + executable + ".";
    case FileKind::Directory:
    case FileKind::Regular:
      return std::string(kCustomNotExecutablePrefix) + executable + ".";
    case FileKind::Executable:
      break;
  }
  // The executable alone is the whole argument vector; no arguments are added and no shell is
  // involved.
  return LaunchPlan{.arguments = {executable}, .builtIn = false};
}

}  // namespace quorvel::engine
