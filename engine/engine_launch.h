#pragma once
// How the engine is found and started, as pure code: the engine manifest the build writes beside the
// program, the choice between its multi-threaded build and the single-threaded fallback, the checks of
// the engine files, and the argument vector. Also an engine the user names (a setting or the
// QUORVEL_ENGINE variable): that executable is started directly, never through a shell.
//
// Checks, in order, for the built-in engine: the manifest exists and is a file; it reads as a manifest;
// the chosen build's script exists and is a file; then the script is run as `node OPTIONS SCRIPT`, the
// options keeping node's own share of the engine's memory small.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quorvel::engine {

struct EngineBuild {
  std::string file;
  std::optional<std::string> wasm;
  std::optional<std::string> build;
};

struct EngineManifest {
  EngineBuild main;
  bool threads = false;
  std::optional<EngineBuild> fallback;
};

struct ChosenBuild {
  std::string file;
  std::optional<std::string> wasm;
  std::optional<std::string> build;
  // Present only when the fallback was taken: the main build's label (or its file without one).
  std::optional<std::string> fallbackFrom;
  // The single-threaded build was taken because one thread was asked for, not because the threaded one
  // cannot run: more threads need a start of the threaded build.
  bool threadedOnRestart = false;
};

// What the platform says about a file path.
enum class FileKind { Missing, Directory, Regular, Executable };
using FileProbe = std::function<FileKind(const std::string& path)>;

struct LaunchPlan {
  std::vector<std::string> arguments;
  std::optional<std::string> build;
  std::optional<std::string> fallbackFrom;
  bool threadedOnRestart = false;
  // False for an engine the user chose.
  bool builtIn = true;
};

// A plan, or the user's message.
using LaunchOutcome = std::variant<LaunchPlan, std::string>;

// None when the text is not a manifest (not JSON, no `file` text).
std::optional<EngineManifest> readManifest(std::string_view text);
// The main build unless it needs threads and a fallback exists that does without: when the threaded
// build cannot run here, or when one thread is asked for (the single-threaded build then plays the same
// with less memory).
ChosenBuild chooseBuild(const EngineManifest& manifest, bool threadedBuildRuns, int threads = 0);

// "File dell'engine non trovato: {path}." and what to do about it.
std::string missingEngineFileText(std::string_view path);

struct BuiltInEngine {
  std::string manifestPath;                 // e.g. "/usr/lib/quorvel-gui/engine/engine.json"
  std::optional<std::string> manifestText;  // none when it could not be read
  bool threadedBuildRuns = false;
  std::string node = "node";  // the program that runs the scripts
  // The "Thread" setting; 0 when nobody asks for a count.
  int threads = 0;
};

// The folder of a manifest is where its files are resolved.
LaunchOutcome planBuiltInLaunch(const BuiltInEngine& engine, const FileProbe& probe);
LaunchOutcome planCustomLaunch(const std::string& executable, const FileProbe& probe);

}  // namespace quorvel::engine
