// A function a lower layer calls and a layer above it sets at start-up (its window, its error
// report), so that the lower layer builds and is tested without what is above it. Setting and
// calling are safe from any thread; a call runs on a copy taken under the lock and does not hold
// the lock, because a hook may block (a box waits for the operator).
#pragma once

#include <functional>
#include <mutex>

namespace core {

template <class Signature>
class Hook {
 public:
  using Function = std::function<Signature>;

  void set(Function f) {
    std::lock_guard lock(mutex_);
    f_ = std::move(f);
  }
  // The function set now; empty when none is (the caller's default applies).
  Function get() const {
    std::lock_guard lock(mutex_);
    return f_;
  }

 private:
  mutable std::mutex mutex_;
  Function f_;
};

}  // namespace core
