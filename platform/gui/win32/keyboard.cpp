// The operator's input on Win32: one hook sees every message the window thread takes, wherever
// it is taken (the main loop, a box's loop, the file dialog's loop). It turns keys into the
// program's keyboard events, keeps the input rules of boxes and application-modal windows, and
// counts the test driver's marker key.
#include <atomic>

#include "platform/gui/browse.h"
#include "platform/gui/codes.h"
#include "platform/gui/events.h"
#include "platform/gui/win32/impl.h"

namespace platform::gui::detail {

namespace {

// The marker: a key no keyboard has, with a signature in its key data.
constexpr WPARAM kMarkerKey = VK_F24;
constexpr LPARAM kMarkerSignature = 0x5A4F5601;

std::atomic<int> gMarkers{0};
HHOOK gHook = nullptr;

bool isInput(UINT message) {
  return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
         (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
         (message >= WM_NCMOUSEMOVE && message <= WM_NCMBUTTONDBLCLK);
}

// The close button (and the system menu's Close) stays live whatever is open: it is the
// operator's way out, and the program's close handler decides.
bool isClose(const MSG& msg) {
  if (msg.message == WM_SYSCOMMAND) return (msg.wParam & 0xFFF0) == SC_CLOSE;
  if (msg.message == WM_NCLBUTTONDOWN || msg.message == WM_NCLBUTTONUP) return msg.wParam == HTCLOSE;
  return false;
}

bool blocked(const MSG& msg) {
  if (!isInput(msg.message) && msg.message != WM_SYSCOMMAND) return false;
  if (isClose(msg) || msg.hwnd == nullptr) return false;
  HWND top = GetAncestor(msg.hwnd, GA_ROOT);
  if (boxIsOpen()) {
    if (isBoxWindow(top)) return false;
    // A window that the box shuts out: a click brings the box to the front.
    if (msg.message == WM_LBUTTONDOWN || msg.message == WM_NCLBUTTONDOWN)
      if (HWND box = newestBox()) SetForegroundWindow(box);
    return true;
  }
  return inputBlockedByModal(msg.hwnd);
}

void postKey(const MSG& msg) {
  auto control = controlOf(msg.hwnd);
  if (!control || isBoxWindow(GetAncestor(msg.hwnd, GA_ROOT))) return;
  const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
  const bool alt = msg.message == WM_SYSKEYDOWN || GetKeyState(VK_MENU) < 0;
  int code = 0;
  if (msg.message == WM_CHAR) {
    // Characters come as WM_CHAR; control characters other than Ctrl+letter came as keys.
    const auto ch = static_cast<wchar_t>(msg.wParam);
    if (ch < 32 && !(ctrl && !alt && ch >= 1 && ch <= 26)) return;
    if (ch < 32) {
      code = static_cast<int>(ch);
    } else {
      const std::string bytes = narrow(std::wstring(1, ch));
      code = bytes.size() == 1 ? static_cast<unsigned char>(bytes[0]) : 0;
    }
  } else {
    code = keyCodeOf(msg.wParam, shift, ctrl, alt);
  }
  if (code == 0) return;
  if (control->kind() == Kind::Browse && code == key::kEnter) {
    control->postEvent(ev::kItemSelected, static_cast<Browse&>(*control).currentRow());
    return;
  }
  control->postEvent(ev::kKeyboard, code);
}

// Tab and Shift+Tab move the focus to the next or the previous control of the window that takes
// it, in the order the controls were made, as in a dialog; the key itself goes to no one. A
// control that takes Tab as a character (a multi-line edit) keeps it, and boxes move their own
// focus.
bool movedFocusByTab(const MSG& msg) {
  if (msg.message != WM_KEYDOWN || msg.wParam != VK_TAB) return false;
  if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return false;
  auto control = controlOf(msg.hwnd);
  const HWND top = GetAncestor(msg.hwnd, GA_ROOT);
  if (!control || isBoxWindow(top)) return false;
  const LRESULT wants = SendMessageW(msg.hwnd, WM_GETDLGCODE, msg.wParam, reinterpret_cast<LPARAM>(&msg));
  if (wants & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) return false;
  const HWND from = control->impl().hwnd != nullptr ? control->impl().hwnd : msg.hwnd;
  if (HWND next = GetNextDlgTabItem(top, from, GetKeyState(VK_SHIFT) < 0); next != nullptr && next != from)
    SetFocus(next);
  return true;
}

LRESULT CALLBACK getMessageHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION && wParam == PM_REMOVE) {
    auto* msg = reinterpret_cast<MSG*>(lParam);
    if (msg->message == WM_KEYDOWN && msg->wParam == kMarkerKey && msg->lParam == kMarkerSignature) {
      ++gMarkers;
      msg->message = WM_NULL;
    } else if (blocked(*msg) || movedFocusByTab(*msg)) {
      msg->message = WM_NULL;
    } else if (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN || msg->message == WM_CHAR) {
      postKey(*msg);
    }
  }
  return CallNextHookEx(gHook, code, wParam, lParam);
}

struct KeyRow {
  WPARAM virtualKey;
  int code;
};

// The keys that are no characters, and the characters the system names as keys.
constexpr KeyRow kKeys[] = {
    {VK_RETURN, key::kEnter},  {VK_ESCAPE, key::kEscape}, {VK_TAB, key::kTab},     {VK_BACK, key::kBackspace},
    {VK_PRIOR, key::kPageUp},  {VK_NEXT, key::kPageDown}, {VK_END, key::kEnd},     {VK_HOME, key::kHome},
    {VK_LEFT, key::kLeft},     {VK_UP, key::kUp},         {VK_RIGHT, key::kRight}, {VK_DOWN, key::kDown},
    {VK_INSERT, key::kInsert}, {VK_DELETE, key::kDelete},
};

}  // namespace

int keyCodeOf(WPARAM virtualKey, bool shift, bool ctrl, bool alt) {
  const int flags = (shift ? key::kShift : 0) + (alt ? key::kAlt : 0) + (ctrl ? key::kCtrl : 0);
  for (const auto& row : kKeys) {
    if (row.virtualKey != virtualKey) continue;
    if (row.code >= key::kNamed) return row.code + flags;
    return (ctrl || alt) ? key::kNamed + row.code + flags : row.code;
  }
  if (virtualKey >= VK_F1 && virtualKey <= VK_F12)
    return key::kF1 + static_cast<int>(virtualKey - VK_F1) + flags;
  // Letters and digits with Alt are named keys; everything else comes as a character.
  if (alt && ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9')))
    return key::kAlt + key::kNamed + static_cast<int>(virtualKey) + (ctrl ? key::kCtrl : 0);
  return 0;
}

void installInputHook() {
  if (gHook == nullptr)
    gHook = SetWindowsHookExW(WH_GETMESSAGE, getMessageHook, nullptr, GetCurrentThreadId());
}

void postMarkerKey(HWND target) {
  PostMessageW(target, WM_KEYDOWN, kMarkerKey, kMarkerSignature);
}

int markerKeysSeen() {
  return gMarkers.load();
}

}  // namespace platform::gui::detail
