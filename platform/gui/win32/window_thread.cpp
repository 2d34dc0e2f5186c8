// The window thread on Win32: the process's main thread owns every window and runs the message
// loop for the whole program. A program thread's call is carried over with SendMessage to a
// hidden window of the window thread: the system runs it there while the caller waits, even
// from inside a box's or the file dialog's own message loop.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <thread>

#include "core/failure.h"
#include "core/text.h"
#include "platform/gui/application.h"
#include "platform/gui/boxes.h"
#include "platform/gui/control.h"
#include "platform/gui/detail/bridge.h"
#include "platform/gui/win32/impl.h"
#include "platform/thread/program.h"
#include "platform/thread/thread.h"

namespace platform::gui {

namespace {

std::atomic<HWND> gCallWindow{nullptr};
std::atomic<DWORD> gWindowThread{0};
std::atomic<bool> gHaveWindowSystem{false};
std::atomic<int> gTones{0};

struct Call {
  const std::function<void()>* fn = nullptr;
  std::exception_ptr failure;
};

LRESULT CALLBACK callWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == detail::kRunCall) {
    if (wParam != 0) {  // posted: owns its function
      auto* fn = reinterpret_cast<std::function<void()>*>(lParam);
      try {
        (*fn)();
      } catch (...) {
      }
      delete fn;
      return 0;
    }
    auto* call = reinterpret_cast<Call*>(lParam);
    try {
      (*call->fn)();
    } catch (...) {
      call->failure = std::current_exception();
    }
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// Makes the window system on the calling thread, which becomes the window thread.
void makeWindowSystem() {
  INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  detail::registerWindowClasses();
  WNDCLASSW cls{};
  cls.lpfnWndProc = callWindowProc;
  cls.hInstance = GetModuleHandleW(nullptr);
  cls.lpszClassName = L"ZovCalls";
  RegisterClassW(&cls);
  gCallWindow = CreateWindowW(L"ZovCalls", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, cls.hInstance, nullptr);
  gWindowThread = GetCurrentThreadId();
  detail::installInputHook();
  gHaveWindowSystem = true;
}

void quitLoop(int code) {
  const DWORD thread = gWindowThread.load();
  if (thread != 0) PostThreadMessageW(thread, WM_QUIT, static_cast<WPARAM>(code), 0);
}

int runLoop() {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}

}  // namespace

namespace detail {

bool haveGui() {
  return gHaveWindowSystem.load();
}

bool onGuiThread() {
  return gWindowThread.load() != 0 && GetCurrentThreadId() == gWindowThread.load();
}

void runOnGui(const std::function<void()>& fn) {
  HWND target = gCallWindow.load();
  if (target == nullptr || !haveGui()) throw core::RuntimeFailure("Kein Fenstersystem vorhanden");
  if (onGuiThread()) {
    fn();
    return;
  }
  Call call{&fn, nullptr};
  SendMessageW(target, kRunCall, 0, reinterpret_cast<LPARAM>(&call));
  if (call.failure) std::rethrow_exception(call.failure);
}

void postToGui(std::function<void()> fn) {
  HWND target = gCallWindow.load();
  if (target == nullptr) return;
  auto* owned = new std::function<void()>(std::move(fn));
  if (!PostMessageW(target, kRunCall, 1, reinterpret_cast<LPARAM>(owned))) delete owned;
}

}  // namespace detail

void tone(int, int) {
  ++gTones;
  MessageBeep(MB_OK);
}

int tonesSounded() {
  return gTones.load();
}

bool haveWindowSystem() {
  return gHaveWindowSystem.load();
}

void runApplication(int, char**, std::function<void()> body) {
  makeWindowSystem();
  platform::setEndHandler([](const core::ProgramEnd& end) {
    // The runtime's report of a failure nobody handled; XERR has shown its own box already.
    if (core::startsWith(end.reason, "Laufzeitfehler")) {
      try {
        messageBox(end.reason, "Laufzeitfehler");
      } catch (...) {
        std::fprintf(stderr, "%s\n", end.reason.c_str());
      }
    }
    quitLoop(end.exitCode);
  });
  platform::thread::start("Main", [body = std::move(body)] {
    body();
    quitLoop(0);
  });
  const int code = runLoop();
  // Returning from MAIN ends the process and every program thread with it.
  std::fflush(nullptr);
  ExitProcess(static_cast<UINT>(code));
}

int runWithWindowSystem(int, char**, std::function<int()> work) {
  makeWindowSystem();
  int result = 1;
  std::thread worker([&] {
    try {
      result = work();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "unexpected exception\n");
    }
    quitLoop(0);
  });
  runLoop();
  worker.join();
  // Program threads the work left running end now; the loop keeps serving their window calls.
  std::atomic<bool> stopped{false};
  std::thread stopper([&] {
    platform::thread::stopAll();
    stopped = true;
  });
  while (!stopped) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  stopper.join();
  for (const auto& window : desktop()->children()) window->destroy();
  gHaveWindowSystem = false;
  return result;
}

}  // namespace platform::gui
