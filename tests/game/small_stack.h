#pragma once
// Runs a piece of test code on a thread with a small stack, so that code which recurses once per
// level of a deep game overflows there instead of passing by luck on a large main-thread stack.

#include <pthread.h>

#include <cstddef>
#include <functional>
#include <stdexcept>

namespace quorvel::game::testing {

inline void runWithSmallStack(const std::function<void()>& body, std::size_t stackBytes = 512 * 1024) {
  struct Call {
    const std::function<void()>* body;
  } call{&body};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, stackBytes);
  pthread_t thread;
  const int started = pthread_create(
      &thread, &attributes,
      [](void* argument) -> void* {
        (*static_cast<Call*>(argument)->body)();
        return nullptr;
      },
      &call);
  pthread_attr_destroy(&attributes);
  if (started != 0) throw std::runtime_error("cannot start the small-stack thread");
  pthread_join(thread, nullptr);
}

}  // namespace quorvel::game::testing
