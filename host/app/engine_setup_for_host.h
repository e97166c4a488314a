#pragma once
// How this program starts its engine: the engine named by QUORVEL_ENGINE, started directly (fixed for the
// run), or else the executable the user chose in the settings, or the built-in one from the manifest beside
// the program, run by the manifest's node. Whether that node can run the multi-threaded build is read
// from the manifest; for a manifest that does not record it node is asked once, in the background, as
// soon as the setup is made, and the answer is kept for the plan (never waited for).

#include "core/engine/engine_setup.h"

namespace quorvel::host {

inline constexpr const char* kEngineVariable = "QUORVEL_ENGINE";

// The plan is asked again at every engine start, so files installed meanwhile are found. The factory is
// left to the runtime, which starts engine processes through its logic gate.
core::EngineSetup engineSetupForHost();
// The same for programs that run several engines side by side (the command line's reviews): the
// built-in engine's single-threaded build, which keeps one processor busy where the multi-threaded
// build keeps a second thread running beside its search.
core::EngineSetup singleThreadedEngineSetupForHost();

}  // namespace quorvel::host
