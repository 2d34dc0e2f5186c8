#include "net/hooks.h"

#include <cstdio>
#include <mutex>

namespace net {

namespace {

struct Hooks {
  std::mutex mutex;
  MessageSink message;
  Question question;
  WaitWindow wait;
  StatusCaption status;
};

Hooks& hooks() {
  static Hooks h;
  return h;
}

// A copy taken under the lock: a hook may block (a box) and must not hold it.
template <class F>
F current(F Hooks::*member) {
  std::lock_guard lock(hooks().mutex);
  return hooks().*member;
}

template <class F>
void replace(F Hooks::*member, F value) {
  std::lock_guard lock(hooks().mutex);
  hooks().*member = std::move(value);
}

}  // namespace

void setMessageSink(MessageSink sink) {
  replace(&Hooks::message, std::move(sink));
}

void showMessage(const std::string& text, const std::string& title) {
  if (auto sink = current(&Hooks::message)) return sink(text, title);
  std::fprintf(stderr, "%s%s%s\n", title.c_str(), title.empty() ? "" : ": ", text.c_str());
}

void setQuestion(Question question) {
  replace(&Hooks::question, std::move(question));
}

bool askYesNo(const std::string& text, const std::string& title) {
  if (auto question = current(&Hooks::question)) return question(text, title);
  return false;
}

void setWaitWindow(WaitWindow window) {
  replace(&Hooks::wait, std::move(window));
}

std::function<void()> showWaitWindow(const std::string& text) {
  if (auto window = current(&Hooks::wait)) return window(text);
  std::fprintf(stderr, "%s\n", text.c_str());
  return [] {};
}

void setStatusCaption(StatusCaption caption) {
  replace(&Hooks::status, std::move(caption));
}

void showStatus(const core::Value& status, const std::string& text) {
  if (auto caption = current(&Hooks::status)) return caption(status, text);
  std::fprintf(stderr, "%s\n", text.c_str());
}

}  // namespace net
