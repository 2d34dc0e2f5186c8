// The message box, the confirmation box and the file-open dialog on Win32: the system's own
// (MessageBoxW, GetOpenFileNameW), shown by the window thread while only the calling program
// thread waits. The system would make them modal to their owner window and shut out its close
// button; the layer's own input rule (keyboard.cpp) keeps them modal to all the program's
// windows and leaves the close buttons live, so the owner is enabled again once they are up.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "core/text.h"
#include "platform/fs/fs.h"
#include "platform/gui/boxes.h"
#include "platform/gui/codes.h"
#include "platform/gui/detail/bridge.h"
#include "platform/gui/detail/wait.h"
#include "platform/gui/events.h"
#include "platform/gui/win32/impl.h"

namespace platform::gui {

namespace {

std::atomic<int> gBoxesShown{0};

// The answer a program thread waits for.
struct Answer {
  std::mutex mutex;
  std::condition_variable cv;
  bool done = false;
  int code = 0;
  std::wstring path;
  std::atomic<HWND> window{nullptr};
  bool messageBox = false;  // the system's message box (not the file dialog)
  bool question = false;

  void give(int c, std::wstring chosen = {}) {
    {
      std::lock_guard lock(mutex);
      done = true;
      code = c;
      path = std::move(chosen);
    }
    cv.notify_all();
  }
};

// The question boxes open now (window thread only).
std::vector<HWND>& questionBoxes() {
  static std::vector<HWND> boxes;
  return boxes;
}

// The box being opened on the window thread now (window thread only).
Answer* gOpening = nullptr;
HHOOK gCbtHook = nullptr;

void centreOver(HWND window, HWND over) {
  RECT w, o;
  GetWindowRect(window, &w);
  if (over != nullptr) {
    GetWindowRect(over, &o);
  } else {
    o = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  }
  const int x = o.left + ((o.right - o.left) - (w.right - w.left)) / 2;
  const int y = o.top + ((o.bottom - o.top) - (w.bottom - w.top)) / 2;
  SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The box's own buttons in German, whatever language the system speaks.
void germanButtons(HWND box) {
  const std::pair<int, const wchar_t*> captions[] = {
      {IDOK, L"OK"}, {IDYES, L"Ja"}, {IDNO, L"Nein"}, {IDCANCEL, L"Abbrechen"}};
  for (const auto& [id, caption] : captions)
    if (HWND button = GetDlgItem(box, id)) SetWindowTextW(button, caption);
}

LRESULT CALLBACK cbtHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_ACTIVATE && gOpening != nullptr && gOpening->window.load() == nullptr) {
    auto window = reinterpret_cast<HWND>(wParam);
    if (detail::isBoxWindow(window)) {
      gOpening->window = window;
      if (gOpening->messageBox) germanButtons(window);
      if (gOpening->question) questionBoxes().push_back(window);
      if (HWND owner = GetWindow(window, GW_OWNER); owner != nullptr && !IsWindowEnabled(owner))
        EnableWindow(owner, TRUE);
    }
  }
  return CallNextHookEx(gCbtHook, code, wParam, lParam);
}

// Runs open on the window thread (it shows the box and returns its answer) while the calling
// program thread waits. While it waits, the close button of the program's windows still counts:
// the window's close handler runs here, on the waiting thread (XQUIT ends the run from inside
// the box; a handler that refuses leaves the box waiting).
void waitFor(const std::shared_ptr<Answer>& answer, std::function<void(Answer&)> open) {
  auto run = [answer, open = std::move(open)] {
    if (gCbtHook == nullptr) gCbtHook = SetWindowsHookExW(WH_CBT, cbtHook, nullptr, GetCurrentThreadId());
    Answer* outer = gOpening;
    gOpening = answer.get();
    open(*answer);
    gOpening = outer;
    auto& questions = questionBoxes();
    questions.erase(std::remove(questions.begin(), questions.end(), answer->window.load()), questions.end());
  };
  if (detail::onGuiThread()) {
    run();
    return;
  }
  detail::postToGui(run);
  try {
    for (;;) {
      {
        std::unique_lock lock(answer->mutex);
        if (answer->cv.wait_for(lock, std::chrono::milliseconds(50), [&] { return answer->done; })) return;
      }
      if (platform::thread::stopping() && !platform::thread::currentName().empty())
        throw platform::thread::ThreadStop{};
      if (auto close = threadQueue()->takeFirst(ev::kClose)) handleEvent(*close);
    }
  } catch (...) {
    // The program is ending: the box goes with the thread that waited for it.
    if (HWND w = answer->window.load()) PostMessageW(w, WM_COMMAND, IDCANCEL, 0);
    throw;
  }
}

HWND ownerWindow(const Control::Ref& owner) {
  return detail::onGui([&]() -> HWND {
    if (!owner || owner->impl().hwnd == nullptr) return nullptr;
    return GetAncestor(owner->impl().hwnd, GA_ROOT);
  });
}

// A box without a title of its own shows the main window's.
std::string boxTitle(const std::string& title) {
  if (!title.empty()) return title;
  if (Control::Ref main = appWindow()) return main->caption();
  return " ";
}

int showBox(const std::string& text, const std::string& title, UINT type, const Control::Ref& owner) {
  const std::wstring shownText = detail::wide(text), shownTitle = detail::wide(boxTitle(title));
  HWND over = ownerWindow(owner);
  auto answer = std::make_shared<Answer>();
  answer->messageBox = true;
  answer->question = (type & MB_ICONQUESTION) != 0;
  ++gBoxesShown;
  waitFor(answer, [=](Answer& a) {
    a.give(MessageBoxW(over, shownText.c_str(), shownTitle.c_str(), type | MB_SETFOREGROUND));
  });
  return answer->code;
}

UINT_PTR CALLBACK fileDialogHook(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_NOTIFY && reinterpret_cast<OFNOTIFYW*>(lParam)->hdr.code == CDN_INITDONE) {
    HWND frame = GetParent(dialog);
    centreOver(frame, GetWindow(frame, GW_OWNER));
  }
  return 0;
}

}  // namespace

namespace detail {

int boxesShown() {
  return gBoxesShown.load();
}

// Message boxes and the file dialog are the system's dialog windows; the program's own windows
// are of the layer's classes.
bool isBoxWindow(HWND window) {
  wchar_t name[16] = {};
  return window != nullptr && GetClassNameW(window, name, 16) > 0 && std::wstring(name) == L"#32770";
}

HWND newestBox() {
  HWND found = nullptr;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM out) -> BOOL {
        if (!isBoxWindow(window) || !IsWindowVisible(window) || !IsWindowEnabled(window)) return TRUE;
        *reinterpret_cast<HWND*>(out) = window;
        return FALSE;  // the first one found is the top one
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

bool isQuestionBox(HWND box) {
  const auto& questions = questionBoxes();
  return std::find(questions.begin(), questions.end(), box) != questions.end();
}

bool boxIsOpen() {
  return newestBox() != nullptr;
}

}  // namespace detail

void messageBox(const std::string& text, const std::string& title, const core::Value& owner) {
  showBox(text, title, MB_OK, asControl(owner));
}

int confirmBox(const std::string& text, const std::string& title, bool withCancel, const core::Value& owner,
               int defaultAnswer) {
  UINT type = (withCancel ? MB_YESNOCANCEL : MB_YESNO) | MB_ICONQUESTION;
  if (defaultAnswer == kNo) type |= MB_DEFBUTTON2;
  if (defaultAnswer == kCancel && withCancel) type |= MB_DEFBUTTON3;
  const int answer = showBox(text, title, type, asControl(owner));
  return answer == kYes || answer == kNo || answer == kCancel ? answer : (withCancel ? kCancel : kNo);
}

FileDialog::FileDialog(const Ref& parent, const Ref& owner) : Control(Kind::FileDialog, parent, owner) {}
std::shared_ptr<FileDialog> FileDialog::make(const Ref& parent, const Ref& owner) {
  return std::shared_ptr<FileDialog>(new FileDialog(parent, owner));
}

std::string FileDialog::open(const std::string& proposedName, bool) {
  std::wstring startDir;
  if (auto host = platform::fs::toHost(platform::fs::currentDir())) startDir = host->wstring();
  const std::wstring title = detail::wide(caption());
  HWND over = ownerWindow(detail::onGui([&] { return impl().owner.lock(); }));
  const std::wstring proposed = detail::wide(proposedName);
  const bool pattern = proposedName.find_first_of("*?") != std::string::npos;
  // A pattern filters the listing (names match without regard to case, as always on Windows).
  std::wstring filter;
  if (pattern) filter = proposed + L'\0' + proposed + L'\0';
  filter += std::wstring(L"*.*") + L'\0' + L"*.*" + L'\0' + L'\0';
  auto answer = std::make_shared<Answer>();
  waitFor(answer, [=](Answer& a) {
    std::wstring file(32768, L'\0');
    if (!pattern) file.replace(0, proposed.size(), proposed);
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = over;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrInitialDir = startDir.empty() ? nullptr : startDir.c_str();
    ofn.lpstrTitle = title.c_str();
    ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR |
                OFN_ENABLEHOOK | OFN_ENABLESIZING;
    ofn.lpfnHook = fileDialogHook;
    if (GetOpenFileNameW(&ofn))
      a.give(1, file.c_str());
    else
      a.give(0);
  });
  if (answer->code != 1) return "";
  return platform::fs::fromHost(std::filesystem::path(answer->path)).value_or("");
}

std::string fileOpenDialog(const std::string& title, const std::string& proposedName,
                           const core::Value& owner) {
  auto dlg = FileDialog::make(nullptr, asControl(owner));
  dlg->setCaption(title);
  return dlg->open(proposedName, true);
}

core::Value focusWindow() {
  Control::Ref c = focusedControl();
  return c ? core::Value(c) : core::Value();
}

}  // namespace platform::gui
