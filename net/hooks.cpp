/*
 * Keeps four replaceable callbacks through which net/ reaches the operator: messages, yes/no
 * questions, a wait window and a status caption. Each setter stores a function in its hook, and
 * the matching show or ask call runs that function when one is set. Otherwise it falls back to the
 * standard error output, to No, or to a closer that does nothing.
 */
#include "net/hooks.h"

#include <cstdio>

#include "core/hook.h"

namespace net {

namespace {

// Made on first use: a hook may be set or called before this file's statics are.
core::Hook<void(const std::string&, const std::string&)>& messageHook() {
  static core::Hook<void(const std::string&, const std::string&)> hook;
  return hook;
}
core::Hook<bool(const std::string&, const std::string&)>& questionHook() {
  static core::Hook<bool(const std::string&, const std::string&)> hook;
  return hook;
}
core::Hook<std::function<void()>(const std::string&)>& waitHook() {
  static core::Hook<std::function<void()>(const std::string&)> hook;
  return hook;
}
core::Hook<void(const core::Value&, const std::string&)>& statusHook() {
  static core::Hook<void(const core::Value&, const std::string&)> hook;
  return hook;
}

}  // namespace

void setMessageSink(MessageSink sink) {
  messageHook().set(std::move(sink));
}

void showMessage(const std::string& text, const std::string& title) {
  // A set sink handles the message alone; the standard error line is written only when none is
  // set.
  if (auto sink = messageHook().get()) return sink(text, title);
  std::fprintf(stderr, "%s%s%s\n", title.c_str(), title.empty() ? "" : ": ", text.c_str());
}

void setQuestion(Question question) {
  questionHook().set(std::move(question));
}

bool askYesNo(const std::string& text, const std::string& title) {
  if (auto question = questionHook().get()) return question(text, title);
  // With no question set, the answer is No.
  return false;
}

void setWaitWindow(WaitWindow window) {
  waitHook().set(std::move(window));
}

std::function<void()> showWaitWindow(const std::string& text) {
  if (auto window = waitHook().get()) return window(text);
  std::fprintf(stderr, "%s\n", text.c_str());
  // The caller always gets something it can call to close the window, even with no window set.
  return [] {};
}

void setStatusCaption(StatusCaption caption) {
  statusHook().set(std::move(caption));
}

void showStatus(const core::Value& status, const std::string& text) {
  if (auto caption = statusHook().get()) return caption(status, text);
  // Without a caption, the status object is not used; only the text is written.
  std::fprintf(stderr, "%s\n", text.c_str());
}

}  // namespace net
