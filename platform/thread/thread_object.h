// A program thread as an object with three steps: start() runs atStart(), then execute() (the
// body, which may loop for ever), then atEnd() in a new program thread (thread.h), so a class
// derived from it keeps its state in members and tidies up after itself. atEnd() runs however
// the body ends: by returning, by stop(), or because the program is ending.
//
// A derived class calls stop() in its own destructor: the steps are its methods, and they must
// not run while it is taken apart.
#pragma once

#include <memory>
#include <string>

namespace platform::thread {

class Thread {
 public:
  Thread();
  virtual ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Starts the steps in a new program thread called name; nothing when it runs already.
  void start(const std::string& name);
  // Ends the thread: its sleep() unwinds, atEnd() runs, and stop() returns when the thread has
  // finished. Nothing when it does not run. Not from the thread itself.
  void stop();
  bool isRunning() const;

 protected:
  virtual void atStart() {}
  virtual void execute() = 0;
  virtual void atEnd() {}
  // Sleeps n hundredths of a second in the thread; unwinds (ThreadStop) when stop() is called
  // or the program is ending.
  void sleep(long hundredths);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace platform::thread
