#pragma once
// A named-event channel for objects that announce changes. Handlers register for one event name and
// get back an action that removes them; `emit` calls the handlers registered at that moment, in
// registration order. A handler's exception is not caught: it stops the remaining handlers of that
// emit and reaches the emitter's caller.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace quorvel::game {

template <class Arg = std::monostate>
class EventChannel {
 public:
  using Handler = std::function<void(const Arg&)>;
  // Removes the registration; harmless when called again or after the channel is gone.
  using Remover = std::function<void()>;

  EventChannel() = default;
  EventChannel(const EventChannel&) = delete;
  EventChannel& operator=(const EventChannel&) = delete;
  // Registrations move with the channel; the moved-from channel is empty and usable.
  EventChannel(EventChannel&& other) : state_(std::exchange(other.state_, std::make_shared<State>())) {}
  EventChannel& operator=(EventChannel&& other) {
    if (this != &other) state_ = std::exchange(other.state_, std::make_shared<State>());
    return *this;
  }

  // `owner` names the handler: a second registration for the same event with the same non-null owner
  // counts once and returns a remover of the first. Without an owner every registration is distinct.
  Remover on(std::string name, Handler handler, const void* owner = nullptr) {
    auto& registrations = state_->registrations;
    if (owner != nullptr) {
      auto existing = std::find_if(registrations.begin(), registrations.end(),
                                   [&](const Registration& r) { return r.owner == owner && r.name == name; });
      if (existing != registrations.end()) return removerFor(existing->id);
    }
    const std::uint64_t id = state_->nextId++;
    registrations.push_back(
        Registration{id, std::move(name), owner, std::make_shared<const Handler>(std::move(handler))});
    return removerFor(id);
  }

  void emit(std::string_view name, const Arg& arg = Arg{}) const {
    std::vector<std::shared_ptr<const Handler>> snapshot;
    for (const Registration& r : state_->registrations) {
      if (r.name == name) snapshot.push_back(r.handler);
    }
    for (const auto& handler : snapshot) (*handler)(arg);
  }

  std::size_t handlerCount(std::string_view name) const {
    return static_cast<std::size_t>(std::count_if(state_->registrations.begin(), state_->registrations.end(),
                                                  [&](const Registration& r) { return r.name == name; }));
  }

 private:
  struct Registration {
    std::uint64_t id;
    std::string name;
    const void* owner;
    std::shared_ptr<const Handler> handler;  // shared so an emit in progress survives a removal
  };
  struct State {
    std::vector<Registration> registrations;
    std::uint64_t nextId = 1;
  };

  Remover removerFor(std::uint64_t id) const {
    return [weak = std::weak_ptr<State>(state_), id] {
      if (auto state = weak.lock()) {
        std::erase_if(state->registrations, [id](const Registration& r) { return r.id == id; });
      }
    };
  }

  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace quorvel::game
