/*
 * Holds three replaceable hooks: message display, runtime-error report and pause. Each call uses
 * the installed function when there is one. Otherwise it uses a plain fallback: a line on stderr
 * for messages and errors, a thread sleep for pauses.
 */
#include "data/hooks.h"

#include <cstdio>

#include "core/hook.h"
#include "platform/thread/thread.h"

namespace data {

namespace {

// Made on first use: a hook may be set or called before this file's statics are.
core::Hook<void(const std::string&, const std::string&)>& messageHook() {
  static core::Hook<void(const std::string&, const std::string&)> hook;
  return hook;
}
core::Hook<void(const std::string&)>& runtimeErrorHook() {
  static core::Hook<void(const std::string&)> hook;
  return hook;
}
core::Hook<void(int)>& pauseHook() {
  static core::Hook<void(int)> hook;
  return hook;
}

}  // namespace

void setMessageSink(MessageSink sink) {
  messageHook().set(std::move(sink));
}

void showMessage(const std::string& text, const std::string& title) {
  if (auto sink = messageHook().get()) return sink(text, title);
  // Without a title the ": " separator is left out, so only the text is printed.
  std::fprintf(stderr, "%s%s%s\n", title.c_str(), title.empty() ? "" : ": ", text.c_str());
}

void setRuntimeErrorSink(RuntimeErrorSink sink) {
  runtimeErrorHook().set(std::move(sink));
}

void reportRuntimeError(const std::string& symbol) {
  if (auto sink = runtimeErrorHook().get()) return sink(symbol);
  std::fprintf(stderr, "Laufzeitfehler: Variable nicht definiert: %s\n", symbol.c_str());
}

void setPause(Pause p) {
  pauseHook().set(std::move(p));
}

void pause(int seconds) {
  if (auto p = pauseHook().get()) return p(seconds);
  // The sleep is counted in hundredths of a second, so 3 seconds becomes 300.
  platform::thread::sleepHundredths(100L * seconds);
}

}  // namespace data
