/*
 * Builds the start-up configuration: a new per-run key, the packed interface files (which must
 * hold index.html), the storage folder and the quota. It can run in the calling thread or in its
 * own thread. On the thread path, runJob stores the outcome in a ThreadJob, and the caller reads
 * it only after pthread_join, so no lock is needed.
 */
#include "host/app/startup_config.h"

#include <pthread.h>

#include <exception>
#include <optional>

#include "host/app/system_random.h"
#include "host/storage/storage_location.h"

namespace quorvel::host {
namespace {

// 8 << 20 is 8 × 1,048,576 = 8,388,608 bytes.
constexpr std::size_t kConfigThreadStack = std::size_t{8} << 20;

struct ThreadJob {
  // Stays empty until runJob stores an outcome. The caller tests it after the join.
  std::optional<std::variant<StartupConfig, StartupFailure>> result;
};

void* runJob(void* data) {
  auto* job = static_cast<ThreadJob*>(data);
  try {
    job->result = buildStartupConfig();
  } catch (const std::exception& error) {
    // A std::exception thrown while building becomes a failure carrying its what() text, not an
    // escape from the thread function.
    job->result = StartupFailure{error.what()};
  }
  return nullptr;
}

}  // namespace

std::variant<StartupConfig, StartupFailure> buildStartupConfig() {
  StartupConfig config;
  config.key = newRunKey();
  config.files = std::make_unique<PackedResources>();
  if (!config.files->find("index.html")) {
    return StartupFailure{"the packed interface files lack index.html"};
  }
  std::optional<std::filesystem::path> folder = defaultStorageFolder();
  if (!folder) return StartupFailure{"no folder for stored data: neither XDG_DATA_HOME nor HOME is set"};
  config.storageFolder = std::move(*folder);
  config.storageQuotaBytes = storageQuotaFromEnvironment();
  return config;
}

std::variant<StartupConfig, StartupFailure> buildStartupConfigOnThread() {
  // noThread is true only here, so callers can tell a thread that was never created apart from a
  // build that failed.
  const StartupFailure noThread{"unable to create thread with 8MiB stack", true};
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return noThread;
  ThreadJob job;
  pthread_t thread{};
  // && short-circuits, so pthread_create is tried only when the stack size was accepted.
  const bool created = pthread_attr_setstacksize(&attributes, kConfigThreadStack) == 0 &&
                       pthread_create(&thread, &attributes, &runJob, &job) == 0;
  pthread_attr_destroy(&attributes);
  if (!created) return noThread;
  pthread_join(thread, nullptr);
  if (!job.result) return StartupFailure{"building the start-up configuration failed"};
  return std::move(*job.result);
}

}  // namespace quorvel::host
