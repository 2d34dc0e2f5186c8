// The boxes and wait windows of the downloads, recorded instead of shown: installed for the life
// of the object, the defaults are back afterwards. Safe to read while a request runs on the
// server's thread.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "net/hooks.h"

namespace net_testing {

// Every hook back to its window-free default.
inline void restoreDefaultHooks() {
  net::setMessageSink({});
  net::setQuestion({});
  net::setWaitWindow({});
  net::setStatusCaption({});
}

struct Shown {
  std::string text, title;
  bool operator==(const Shown&) const = default;
};

class RecordedHooks {
 public:
  RecordedHooks() {
    net::setMessageSink([this](const std::string& text, const std::string& title) {
      std::lock_guard lock(mutex_);
      messages_.push_back({text, title});
    });
    net::setWaitWindow([this](const std::string& text) {
      std::lock_guard lock(mutex_);
      waitTexts_.push_back(text);
      openWait_ = text;
      return [this] {
        std::lock_guard closing(mutex_);
        openWait_.clear();
      };
    });
  }
  ~RecordedHooks() { restoreDefaultHooks(); }
  RecordedHooks(const RecordedHooks&) = delete;
  RecordedHooks& operator=(const RecordedHooks&) = delete;

  std::vector<Shown> messages() const { return copy(messages_); }
  std::vector<std::string> waitTexts() const { return copy(waitTexts_); }
  // The text of the wait window standing now; "" when none stands.
  std::string openWait() const { return copy(openWait_); }

 private:
  template <class T>
  T copy(const T& member) const {
    std::lock_guard lock(mutex_);
    return member;
  }

  mutable std::mutex mutex_;
  std::vector<Shown> messages_;
  std::vector<std::string> waitTexts_;
  std::string openWait_;
};

}  // namespace net_testing
