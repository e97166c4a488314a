/*
 * Wraps a std::unique_ptr whose null state means absent; copy assignments go through assignFrom
 * and value assignments through the forwarding operator, both reusing a held object and allocating
 * only when empty. Moves hand over the pointer, while copies allocate their own value. The
 * conversion to std::optional and the equality operators let callers treat it as an ordinary
 * optional.
 */
#pragma once
// An optional value kept on the heap: absent, it costs one pointer instead of the value's full size.
// For the annotations a node rarely carries, so that the nodes of a long game stay small. It reads and
// writes like std::optional; copies are deep.

#include <concepts>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace quorvel::game {

template <class T>
class HeapOptional {
 public:
  using value_type = T;

  HeapOptional() = default;
  HeapOptional(std::nullopt_t) {}
  HeapOptional(const T& value) : value_(std::make_unique<T>(value)) {}
  HeapOptional(T&& value) : value_(std::make_unique<T>(std::move(value))) {}
  // Delegates to the optional assignment, which starts from a null pointer and allocates only when
  // `other` holds a value.
  HeapOptional(const std::optional<T>& other) { *this = other; }
  HeapOptional(std::optional<T>&& other) { *this = std::move(other); }
  // Copying goes through assignFrom, so the new object owns a heap value of its own instead of
  // sharing the source's.
  HeapOptional(const HeapOptional& other) { *this = other; }
  HeapOptional(HeapOptional&&) noexcept = default;
  ~HeapOptional() = default;

  HeapOptional& operator=(const HeapOptional& other) {
    // The self check skips copying the held value onto itself.
    if (this != &other) assignFrom(other.value_.get());
    return *this;
  }
  HeapOptional& operator=(HeapOptional&&) noexcept = default;
  HeapOptional& operator=(std::nullopt_t) {
    reset();
    return *this;
  }
  HeapOptional& operator=(const std::optional<T>& other) {
    assignFrom(other ? &*other : nullptr);
    return *this;
  }
  HeapOptional& operator=(std::optional<T>&& other) {
    // A held value is moved in through the forwarding assignment below, which reuses any existing
    // heap object.
    if (other) {
      *this = std::move(*other);
    } else {
      reset();
    }
    return *this;
  }
  // The formatter breaks these constraints' lines apart.
  // clang-format off
  template <class U = T>
    requires std::is_constructible_v<T, U> && std::is_assignable_v<T&, U> &&
             (!std::same_as<std::remove_cvref_t<U>, HeapOptional>) &&
             (!std::same_as<std::remove_cvref_t<U>, std::optional<T>>) &&
             (!std::same_as<std::remove_cvref_t<U>, std::nullopt_t>)
  HeapOptional& operator=(U&& value) {
    // Assigns into the existing object when present, saving an allocation; only an empty wrapper
    // allocates.
    if (value_) {
      *value_ = std::forward<U>(value);
    } else {
      value_ = std::make_unique<T>(std::forward<U>(value));
    }
    return *this;
  }
  // clang-format on

  template <class... Args>
  T& emplace(Args&&... args) {
    // Always builds a new heap object and drops any held one, unlike assignment, which reuses it.
    value_ = std::make_unique<T>(std::forward<Args>(args)...);
    return *value_;
  }
  void reset() { value_.reset(); }

  bool has_value() const { return value_ != nullptr; }
  explicit operator bool() const { return has_value(); }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return value_.get(); }
  const T* operator->() const { return value_.get(); }
  template <class U>
  T value_or(U&& fallback) const {
    // Returns a copy of the held value, or the fallback converted to T.
    return value_ ? *value_ : static_cast<T>(std::forward<U>(fallback));
  }

  // For code that takes a std::optional.
  operator std::optional<T>() const { return value_ ? std::optional<T>(*value_) : std::nullopt; }

  friend bool operator==(const HeapOptional& a, const HeapOptional& b) {
    // Two held values compare by content; otherwise the two are equal only when both are empty.
    return a && b ? *a == *b : a.has_value() == b.has_value();
  }
  friend bool operator==(const HeapOptional& a, std::nullopt_t) { return !a; }
  friend bool operator==(const HeapOptional& a, const std::optional<T>& b) {
    return a && b ? *a == *b : a.has_value() == b.has_value();
  }
  // clang-format off
  template <class U>
    requires(!std::same_as<U, HeapOptional>) && (!std::same_as<U, std::optional<T>>) &&
            (!std::same_as<U, std::nullopt_t>) && requires(const T& held, const U& other) {
              { held == other } -> std::convertible_to<bool>;
            }
  friend bool operator==(const HeapOptional& a, const U& value) {
    // An empty wrapper never equals a plain value.
    return a && *a == value;
  }
  // clang-format on

 private:
  void assignFrom(const T* source) {
    if (source == nullptr) {
      reset();
    } else if (value_) {
      *value_ = *source;
    } else {
      value_ = std::make_unique<T>(*source);
    }
  }

  std::unique_ptr<T> value_;
};

}  // namespace quorvel::game
