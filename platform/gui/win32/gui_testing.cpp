// The test driver over the Win32 window layer (testing/gui_testing.h). The operator's hands are
// input messages posted to the windows, as the system posts the mouse and the keyboard; every
// batch of input ends with the marker key, and the driver waits until the window thread's hook
// has counted it (keyboard.cpp): then everything before it has been handled, also when a box's
// or the file dialog's own loop took it.
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/failure.h"
#include "core/globals.h"
#include "core/text.h"
#include "platform/gui/boxes.h"
#include "platform/gui/browse.h"
#include "platform/gui/detail/bridge.h"
#include "platform/gui/events.h"
#include "platform/gui/testing/gui_testing.h"
#include "platform/gui/testing/run_waits.h"
#include "platform/gui/win32/impl.h"
#include "platform/thread/program.h"
#include "platform/thread/thread.h"

namespace platform::gui::testing {

using detail::onGui;
using waits::waitForShown;

namespace {

constexpr int kMessageTextId = 0xFFFF;  // the text of the system's message box
constexpr int kFileNameCombo = 0x047C;  // the file dialog's name field (cmb13), or edt1
constexpr int kFileNameEdit = 0x0480;

// Reads the window handle through onGui and throws when the control is null or has no window yet,
// so no action below posts to a null window.
HWND windowOf(const Control::Ref& c) {
  HWND w = c ? onGui([&] { return c->impl().hwnd; }) : nullptr;
  if (w == nullptr) throw core::RuntimeFailure("Das Steuerelement hat kein Fenster");
  return w;
}

// Inside inOneTurn: input piles up, and one marker ends the whole batch.
thread_local bool tBatching = false;
// The last window a flush was asked for while batching; inOneTurn flushes it once at the end. Both
// are per thread, so test threads batch on their own.
thread_local HWND tBatchWindow = nullptr;

// Waits until the window thread has taken everything posted so far.
void flush(HWND anyWindow) {
  if (tBatching) {
    tBatchWindow = anyWindow;
    return;
  }
  // The count is read before posting, so only this marker can end the wait, and input posted
  // earlier to the same queue is taken before it. The wait gives up after 10 seconds.
  const int before = detail::markerKeysSeen();
  detail::postMarkerKey(anyWindow);
  waitUntil([&] { return detail::markerKeysSeen() > before; }, 10s);
}

// Client coordinates, x in the low word and y in the high word, as mouse messages carry them.
LPARAM at(int x, int y) {
  return MAKELPARAM(x, y);
}

void postClick(HWND w, int x, int y, bool twice = false) {
  PostMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, at(x, y));
  PostMessageW(w, WM_LBUTTONUP, 0, at(x, y));
  // A double click follows the system's own order: down, up, double-click, up.
  if (twice) {
    PostMessageW(w, WM_LBUTTONDBLCLK, MK_LBUTTON, at(x, y));
    PostMessageW(w, WM_LBUTTONUP, 0, at(x, y));
  }
  flush(w);
}

void postCentreClick(HWND w, bool twice = false) {
  RECT r;
  GetClientRect(w, &r);
  // The client rect starts at 0, 0, so half its right and bottom edges is its centre.
  postClick(w, r.right / 2, r.bottom / 2, twice);
}

bool isMessageBox(HWND w) {
  return GetDlgItem(w, kMessageTextId) != nullptr;
}

// Prefers the edit inside the name combo box, then the combo itself, then the plain name edit;
// nullptr means none, which openFileDialogWindow takes as not a file dialog.
HWND fileNameField(HWND dialog) {
  if (HWND combo = GetDlgItem(dialog, kFileNameCombo)) {
    if (HWND edit = FindWindowExW(combo, nullptr, L"Edit", nullptr)) return edit;
    return combo;
  }
  return GetDlgItem(dialog, kFileNameEdit);
}

// Only the newest box is looked at; an older box beneath it is not found.
HWND openMessageBox() {
  return onGui([] {
    HWND box = detail::newestBox();
    return box != nullptr && isMessageBox(box) ? box : nullptr;
  });
}

HWND openFileDialogWindow() {
  return onGui([] {
    HWND box = detail::newestBox();
    return box != nullptr && fileNameField(box) != nullptr ? box : nullptr;
  });
}

std::vector<HWND> buttonsOf(HWND box) {
  std::vector<HWND> buttons;
  // Direct children only, in z-order; class names are read into 16 characters, enough for
  // "Button", compared without case, and hidden buttons are skipped.
  for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t name[16] = {};
    GetClassNameW(child, name, 16);
    if (_wcsicmp(name, L"Button") == 0 && IsWindowVisible(child)) buttons.push_back(child);
  }
  return buttons;
}

HWND boxButton(HWND box, const std::string& caption) {
  for (HWND b : buttonsOf(box))
    if (core::replaceAll(detail::windowText(b), "&", "") == caption) return b;
  return nullptr;
}

// The pixels of a window's client area (with frame: of the whole window) as 0xAARRGGBB rows,
// from the top.
std::vector<std::uint32_t> capture(HWND w, int& width, int& height, bool withFrame) {
  RECT r;
  if (withFrame) {
    GetWindowRect(w, &r);
  } else {
    GetClientRect(w, &r);
    // Mapping the RECT's two corners turns the client area into screen coordinates, which the copy
    // from the screen below needs.
    MapWindowPoints(w, nullptr, reinterpret_cast<POINT*>(&r), 2);
  }
  width = r.right - r.left;
  height = r.bottom - r.top;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(std::max(0, width * height)));
  if (pixels.empty()) return pixels;
  // Pending paints are done first so the screen shows the window's current state; the copy is
  // taken from the screen itself, so whatever lies over the window there is in the image too.
  RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  // A negative height makes the DIB top-down, so row 0 is the top row.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
  std::memcpy(pixels.data(), bits, pixels.size() * 4);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  // BitBlt does not set the alpha byte, so every pixel is made opaque.
  for (auto& p : pixels) p |= 0xFF000000u;
  return pixels;
}

// The checksum each PNG chunk carries over its type and data, computed bit by bit without a table.
std::uint32_t crc(const std::string& bytes) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

// PNG stores its integers big-endian.
void putBig(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

// A PNG of the pixels, its image data in stored (uncompressed) deflate blocks.
bool writePng(const std::string& hostPath, const std::vector<std::uint32_t>& pixels, int width, int height) {
  std::string raw;
  for (int y = 0; y < height; ++y) {
    // Each row starts with a zero filter-type byte, then three bytes per pixel; alpha is dropped.
    raw += '\0';
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = pixels[static_cast<std::size_t>(y * width + x)];
      raw += static_cast<char>((p >> 16) & 0xFF);
      raw += static_cast<char>((p >> 8) & 0xFF);
      raw += static_cast<char>(p & 0xFF);
    }
  }
  std::string z = "\x78\x01";
  // Adler-32 of the raw rows, which ends the zlib stream.
  std::uint32_t a = 1, b = 0;
  for (unsigned char ch : raw) {
    a = (a + ch) % 65521;
    b = (b + a) % 65521;
  }
  // Stored blocks hold at most 65535 bytes, each with a final flag, its length and that length's
  // complement, little-endian: 100000 raw bytes give blocks of 65535 and 34465, the second final.
  // The pos == 0 test and the break make an empty image write one empty final block.
  for (std::size_t pos = 0; pos < raw.size() || pos == 0; pos += 65535) {
    const std::size_t n = std::min<std::size_t>(65535, raw.size() - pos);
    z += static_cast<char>(pos + n >= raw.size() ? 1 : 0);
    z += static_cast<char>(n & 0xFF);
    z += static_cast<char>(n >> 8);
    z += static_cast<char>(~n & 0xFF);
    z += static_cast<char>((~n >> 8) & 0xFF);
    z += raw.substr(pos, n);
    if (raw.empty()) break;
  }
  putBig(z, (b << 16) | a);
  auto chunk = [](std::string& out, const char* type, const std::string& data) {
    putBig(out, static_cast<std::uint32_t>(data.size()));
    const std::string body = std::string(type) + data;
    out += body;
    putBig(out, crc(body));
  };
  // Width and height big-endian, then the fixed bytes for the pixel format written above.
  std::string header;
  putBig(header, static_cast<std::uint32_t>(width));
  putBig(header, static_cast<std::uint32_t>(height));
  header += std::string("\x08\x02\x00\x00\x00", 5);
  std::string png = "\x89PNG\r\n\x1a\n";
  chunk(png, "IHDR", header);
  chunk(png, "IDAT", z);
  chunk(png, "IEND", "");
  std::ofstream out(std::filesystem::path(hostPath), std::ios::binary | std::ios::trunc);
  out.write(png.data(), static_cast<std::streamsize>(png.size()));
  // True when the stream is still good after writing, so a path that cannot be opened gives false.
  return static_cast<bool>(out);
}

// Captures on the window thread through onGui and writes on the calling thread; an empty capture
// or a failed write gives false.
bool saveWindow(HWND w, const std::string& hostPath, bool withFrame = false) {
  int width = 0, height = 0;
  const auto pixels = onGui([&] { return capture(w, width, height, withFrame); });
  return !pixels.empty() && writePng(hostPath, pixels, width, height);
}

// Draws the icon into a top-down 32-bit DIB of side by side pixels, keeping the icon's own alpha;
// a null icon gives an empty vector.
std::vector<std::uint32_t> iconPixels(HICON icon, int side) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(side * side), 0);
  if (icon == nullptr) return {};
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), side, -side, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  DrawIconEx(memory, 0, 0, icon, side, side, 0, nullptr, DI_NORMAL);
  std::memcpy(pixels.data(), bits, pixels.size() * 4);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}

[[noreturn]] void notYet(const char* what) {
  throw core::RuntimeFailure(std::string(what) + " gibt es im Testtreiber unter Windows noch nicht");
}

}  // namespace

// Returns the program to an empty state between tests: threads stopped, the end handler replaced
// by one that does nothing, open boxes answered, top-level windows destroyed, and the app window,
// thread queue and globals cleared.
void resetProgram() {
  platform::thread::stopAll();
  platform::setEndHandler([](const core::ProgramEnd&) {});
  // Boxes left open end as if closed; the threads that waited for them are gone.
  for (int i = 0; i < 20; ++i) {
    // At most 20 rounds, each giving the newest box up to 5 seconds to close or hide; a box that
    // stays open is tried again until the rounds run out.
    HWND box = onGui([] { return detail::newestBox(); });
    if (box == nullptr) break;
    onGui([&] {
      // A box with OK or Cancel gets IDCANCEL, any other gets IDNO, as closeBox does for a Yes/No
      // box.
      const bool cancel = GetDlgItem(box, IDCANCEL) != nullptr || GetDlgItem(box, IDOK) != nullptr;
      PostMessageW(box, WM_COMMAND, cancel ? IDCANCEL : IDNO, 0);
    });
    waitUntil([&] { return onGui([&] { return !IsWindow(box) || !IsWindowVisible(box); }); }, 5s);
  }
  for (const auto& window : desktop()->children()) window->destroy();
  setAppWindow(nullptr);
  threadQueue()->clear();
  core::globals().clear();
}

// --- boxes ----------------------------------------------------------------------------------

std::optional<BoxView> openBox() {
  HWND box = openMessageBox();
  if (box == nullptr) return std::nullopt;
  return onGui([&]() -> std::optional<BoxView> {
    // Checked again on the window thread, since the box can close between the two onGui calls.
    if (!IsWindow(box)) return std::nullopt;
    BoxView view;
    view.title = detail::windowText(box);
    if (core::isBlank(view.title)) view.title.clear();
    view.text = detail::windowText(GetDlgItem(box, kMessageTextId));
    for (HWND b : buttonsOf(box)) view.buttons.push_back(core::replaceAll(detail::windowText(b), "&", ""));
    view.question = detail::isQuestionBox(box);
    if (HWND over = GetWindow(box, GW_OWNER)) view.ownerTitle = detail::windowText(over);
    // If several buttons carry the default style, the last one found wins.
    for (HWND b : buttonsOf(box))
      if ((GetWindowLongW(b, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
        view.defaultButton = core::replaceAll(detail::windowText(b), "&", "");
    return view;
  });
}

std::optional<BoxView> waitForBox(Millis timeout) {
  std::optional<BoxView> box;
  // box keeps the last probe's result, so it is empty when no box showed within the timeout.
  waitForShown([&] { return (box = openBox()).has_value(); }, timeout);
  return box;
}

bool pressBoxButton(const std::string& caption) {
  HWND box = openMessageBox();
  if (box == nullptr) return false;
  HWND button = onGui([&] { return boxButton(box, caption); });
  if (button == nullptr) return false;
  // Sends the button's click notification straight to the box, while clickBoxButton posts mouse
  // input to the button itself.
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
               reinterpret_cast<LPARAM>(button));
  flush(box);
  return true;
}

bool clickBoxButton(const std::string& caption) {
  HWND box = openMessageBox();
  if (box == nullptr) return false;
  HWND button = onGui([&] { return boxButton(box, caption); });
  if (button == nullptr) return false;
  postCentreClick(button);
  return true;
}

bool closeBox() {
  HWND box = openMessageBox();
  if (box == nullptr) return false;
  const bool cancel = onGui([&] { return GetDlgItem(box, IDCANCEL) != nullptr; });
  // A Yes/No box has no close of its own in the system: closing it answers No.
  PostMessageW(box, WM_COMMAND, cancel ? IDCANCEL : IDNO, 0);
  flush(box);
  return true;
}

bool pressBoxKey(int keyCode) {
  HWND box = openMessageBox();
  if (box == nullptr) return false;
  WPARAM vk = 0;
  // Searches virtual keys 1 to 255 for one whose key code, with the three flags false, is keyCode;
  // the first match wins, and none found throws.
  for (WPARAM candidate = 1; candidate < 256 && vk == 0; ++candidate)
    if (detail::keyCodeOf(candidate, false, false, false) == keyCode) vk = candidate;
  if (vk == 0) notYet("Diese Taste");
  // To the box's control with the focus: the box's own loop takes it as a dialog key.
  HWND target = onGui([&] {
    HWND focus = GetFocus();
    return focus != nullptr && IsChild(box, focus) ? focus : box;
  });
  PostMessageW(target, WM_KEYDOWN, vk, 1);
  // The key-up lParam has the previous-state and transition bits set with a repeat count of 1, as
  // a system key-up has.
  PostMessageW(target, WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001u));
  flush(box);
  return true;
}

int boxesShown() {
  return detail::boxesShown();
}

// --- file dialog ------------------------------------------------------------------------------

std::optional<std::string> waitForFileDialog(Millis timeout) {
  HWND dialog = nullptr;
  waitForShown([&] { return (dialog = openFileDialogWindow()) != nullptr; }, timeout);
  if (dialog == nullptr) return std::nullopt;
  return onGui([&] { return detail::windowText(dialog); });
}

bool chooseInFileDialog(const std::string& hostPath) {
  HWND dialog = openFileDialogWindow();
  if (dialog == nullptr) return false;
  // The path goes in in the host's own wide form, unlike typeFileName, which converts through
  // wide.
  onGui([&] { SetWindowTextW(fileNameField(dialog), std::filesystem::path(hostPath).wstring().c_str()); });
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
  flush(dialog);
  return true;
}

bool cancelFileDialog() {
  HWND dialog = openFileDialogWindow();
  if (dialog == nullptr) return false;
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
  flush(dialog);
  return true;
}

bool typeFileName(const std::string& name) {
  HWND dialog = openFileDialogWindow();
  if (dialog == nullptr) return false;
  // SetWindowTextW completes within onGui, so no flush is needed.
  onGui([&] { SetWindowTextW(fileNameField(dialog), detail::wide(name).c_str()); });
  return true;
}

bool pressFileDialogButton(const std::string& caption) {
  HWND dialog = openFileDialogWindow();
  if (dialog == nullptr) return false;
  HWND button = onGui([&] { return boxButton(dialog, caption); });
  if (button == nullptr) return false;
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
               reinterpret_cast<LPARAM>(button));
  flush(dialog);
  return true;
}

std::optional<FileDialogView> openFileDialog() {
  HWND dialog = openFileDialogWindow();
  if (dialog == nullptr) return std::nullopt;
  return onGui([&] {
    FileDialogView view;
    view.title = detail::windowText(dialog);
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
      wchar_t name[16] = {};
      GetClassNameW(child, name, 16);
      const std::string text = core::replaceAll(detail::windowText(child), "&", "");
      // Only visible children with text count; buttons and statics are listed apart, other classes
      // are skipped, and "&" is removed from both.
      if (!IsWindowVisible(child) || text.empty()) continue;
      if (_wcsicmp(name, L"Button") == 0) view.buttons.push_back(text);
      if (_wcsicmp(name, L"Static") == 0) view.labels.push_back(text);
    }
    return view;
  });
}

// --- windows ----------------------------------------------------------------------------------

Control::Ref waitForWindow(const std::string& title, Millis timeout) {
  Control::Ref found;
  waitForShown(
      [&] {
        // Only the desktop's direct children are searched, for visible dialogs with exactly this
        // caption; found stays null when none showed in time.
        for (const auto& w : desktop()->children())
          if (w->kind() == Kind::Dialog && w->isVisible() && w->caption() == title) {
            found = w;
            return true;
          }
        return false;
      },
      timeout);
  return found;
}

std::vector<Control::Ref> findAll(const Control::Ref& root,
                                  const std::function<bool(const Control::Ref&)>& match) {
  std::vector<Control::Ref> out;
  // Depth-first, each child before its own children, with the root itself never tested;
  // std::function lets the lambda call itself.
  std::function<void(const Control::Ref&)> walk = [&](const Control::Ref& c) {
    for (const auto& child : c->children()) {
      if (match(child)) out.push_back(child);
      walk(child);
    }
  };
  if (root) walk(root);
  return out;
}

std::string shownText(const Control::Ref& control) {
  return onGui([&]() -> std::string {
    const auto& m = control->impl();
    // A static has no window text, so its caption counts, and only when it draws text and has a
    // window; other controls give their live window text, or "" without one.
    if (control->kind() == Kind::Static)
      return staticShape(m.staticType) == StaticShape::Text && m.hwnd != nullptr ? m.caption : "";
    return m.hwnd != nullptr ? detail::windowText(m.hwnd) : "";
  });
}

Control::Ref findByCaption(const Control::Ref& root, const std::string& caption) {
  // The first match in walk order, or nullptr.
  auto all = findAll(root, [&](const Control::Ref& c) { return shownText(c) == caption; });
  return all.empty() ? nullptr : all.front();
}

void click(const Control::Ref& control) {
  postCentreClick(windowOf(control));
}

void doubleClick(const Control::Ref& control) {
  postCentreClick(windowOf(control), true);
}

void closeWindow(const Control::Ref& dialog) {
  HWND w = windowOf(dialog);
  // The same command as the title bar's close button, so the window's own close handling runs.
  PostMessageW(w, WM_SYSCOMMAND, SC_CLOSE, 0);
  flush(w);
}

void typeText(const Control::Ref& control, const std::string& text) {
  HWND w = windowOf(control);
  // One WM_CHAR per UTF-16 unit; since wide turns each line end into CR LF, a "\n" types both.
  for (wchar_t ch : detail::wide(text)) PostMessageW(w, WM_CHAR, ch, 1);
  flush(w);
}

void pressKey(const Control::Ref&, int, int, const std::string&) {
  notYet("pressKey");
}

// The actions' input is posted as it comes and taken by the window thread in one go, after the
// last of them.
void inOneTurn(const std::function<void()>& actions) {
  tBatching = true;
  tBatchWindow = nullptr;
  try {
    // Any flush inside actions only records its window; on an exception batching ends and nothing
    // is flushed.
    actions();
  } catch (...) {
    tBatching = false;
    throw;
  }
  tBatching = false;
  // Only the last window recorded is flushed; with no input at all, no marker is posted.
  if (tBatchWindow != nullptr) flush(tBatchWindow);
}

// The Win32 layer hands every key and click to its control at once; it holds none back.
int inputHeldBack() {
  return 0;
}

void pressProgramKey(const Control::Ref& control, int keyCode) {
  HWND w = windowOf(control);
  WPARAM vk = 0;
  for (WPARAM candidate = 1; candidate < 256 && vk == 0; ++candidate)
    if (detail::keyCodeOf(candidate, false, false, false) == keyCode) vk = candidate;
  if (vk == 0) notYet("Diese Taste");
  PostMessageW(w, WM_KEYDOWN, vk, 1);
  PostMessageW(w, WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001u));
  flush(w);
}

void pressTab(const Control::Ref& control, bool backwards) {
  HWND w = windowOf(control);
  // Shift is held in the window thread's key state while it takes the Tab.
  BYTE keys[256] = {};
  // The window thread's key state is saved first, to be restored once the Tab has been handled.
  onGui([&] {
    GetKeyboardState(keys);
    BYTE held[256];
    std::memcpy(held, keys, sizeof held);
    held[VK_SHIFT] = backwards ? 0x80 : 0;
    SetKeyboardState(held);
  });
  PostMessageW(w, WM_KEYDOWN, VK_TAB, 1);
  PostMessageW(w, WM_KEYUP, VK_TAB, static_cast<LPARAM>(0xC0000001u));
  flush(w);
  // Restored only after the flush, since the Tab is read with the key state in force when it is
  // taken.
  onGui([&] { SetKeyboardState(keys); });
}

void moveMouse(const Control::Ref& control, Point p) {
  HWND w = windowOf(control);
  RECT r;
  GetClientRect(w, &r);
  // The point's y counts from the bottom of the client area: with a client height of 200, y 10
  // becomes row 189.
  PostMessageW(w, WM_MOUSEMOVE, 0, at(p.x, r.bottom - 1 - p.y));
  flush(w);
}

void rightClickHeading(const Control::Ref&, int) {
  notYet("rightClickHeading");
}

void markRow(const Control::Ref& browse, int row) {
  HWND list = windowOf(browse);
  // LVM_GETITEMRECT reads which rectangle to return from left, so it holds LVIR_BOUNDS before the
  // call; rows are 1-based here, item indexes 0-based.
  RECT r{LVIR_BOUNDS, 0, 0, 0};
  onGui([&] {
    SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row - 1), reinterpret_cast<LPARAM>(&r));
  });
  // The click lands 5 pixels inside the row's left edge, at its vertical middle.
  postClick(list, r.left + 5, (r.top + r.bottom) / 2);
}

void doubleClickRow(const Control::Ref& browse, int row) {
  HWND list = windowOf(browse);
  RECT r{LVIR_BOUNDS, 0, 0, 0};
  onGui([&] {
    SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row - 1), reinterpret_cast<LPARAM>(&r));
  });
  postClick(list, r.left + 5, (r.top + r.bottom) / 2, true);
}

void dragBrowseScrollBar(const Control::Ref&, double) {
  notYet("dragBrowseScrollBar");
}

bool chooseMenuItem(const Control::Ref&, const std::string&) {
  notYet("chooseMenuItem");
}

void clickRadioRow(const Control::Ref&, int) {
  notYet("clickRadioRow");
}

HostRect hostGeometry(const Control::Ref& control) {
  HWND w = windowOf(control);
  return onGui([&] {
    RECT r;
    GetWindowRect(w, &r);
    POINT topLeft{r.left, r.top};
    // Relative to the parent's client area; a window without a parent keeps screen coordinates.
    if (HWND parent = GetParent(w)) ScreenToClient(parent, &topLeft);
    return HostRect{topLeft.x, topLeft.y, r.right - r.left, r.bottom - r.top};
  });
}

HostFont hostFont(const Control::Ref& control) {
  return onGui([&] {
    const auto& m = control->impl();
    LOGFONTW font{};
    // Face, height and weight are read back from the cached font, so the height is in pixels, made
    // positive, and bold means a weight of FW_BOLD or more.
    GetObjectW(detail::fontOf(m.font.empty() ? "10.Arial" : m.font), sizeof font, &font);
    return HostFont{detail::narrow(font.lfFaceName), font.lfHeight < 0 ? -font.lfHeight : font.lfHeight,
                    font.lfWeight >= FW_BOLD};
  });
}

std::uint32_t pixelAt(const Control::Ref& control, Point p) {
  HWND w = windowOf(control);
  return onGui([&] {
    // Pending paints are done before reading; y counts from the bottom as in moveMouse, and the
    // result is 0x00RRGGBB without the alpha capture adds.
    RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    RECT r;
    GetClientRect(w, &r);
    HDC dc = GetDC(w);
    const COLORREF c = GetPixel(dc, p.x, r.bottom - 1 - p.y);
    ReleaseDC(w, dc);
    return static_cast<std::uint32_t>((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
  });
}

std::uint32_t cellPixel(const Control::Ref&, int, int) {
  notYet("cellPixel");
}

std::vector<std::uint32_t> windowIconPixels(const Control::Ref& window, int side) {
  HWND w = windowOf(window);
  return onGui([&] {
    // Sides above 16 ask for the big icon, others for the small one.
    auto icon = reinterpret_cast<HICON>(SendMessageW(w, WM_GETICON, side > 16 ? ICON_BIG : ICON_SMALL, 0));
    return iconPixels(icon, side);
  });
}

std::vector<std::uint32_t> openBoxIconPixels(int side) {
  return onGui([&] { return iconPixels(detail::iconOf(bitmap::kProgramIcon, side), side); });
}

std::string hostTooltip(const Control::Ref&) {
  return "";
}

bool savePng(const Control::Ref& control, const std::string& hostPath) {
  return saveWindow(windowOf(control), hostPath);
}

bool savePngWithPopup(const Control::Ref& window, const Control::Ref&, const std::string& hostPath) {
  // The window's screen area is copied, so a popup or box over it is in the image as well.
  return savePng(window, hostPath);
}

bool saveOpenBoxOverPng(const Control::Ref& window, const std::string& hostPath) {
  return savePng(window, hostPath);
}

bool saveOpenBoxPng(const std::string& hostPath) {
  HWND box = onGui([] { return detail::newestBox(); });
  // With the frame, as a box is a top-level window.
  return box != nullptr && saveWindow(box, hostPath, true);
}

bool saveIconPng(const Control::Ref& window, int side, const std::string& hostPath) {
  const auto pixels = windowIconPixels(window, side);
  return !pixels.empty() && writePng(hostPath, pixels, side, side);
}

Size pngSize(const std::string& hostPath) {
  std::ifstream in(std::filesystem::path(hostPath), std::ios::binary);
  // Enough for the signature, the first chunk's length and type, and the width and height after
  // them; a short file or a first chunk other than IHDR gives an empty size.
  unsigned char header[24] = {};
  if (!in.read(reinterpret_cast<char*>(header), sizeof header) || std::memcmp(header + 12, "IHDR", 4) != 0)
    return {};
  auto big = [&](int at) {
    return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3];
  };
  return {big(16), big(20)};
}

// The counted window and its paint count when the counter was made.
struct RepaintCounter::Impl {
  HWND window = nullptr;
  int base = 0;
};

RepaintCounter::RepaintCounter(const Control::Ref& control) : impl_(std::make_unique<Impl>()) {
  impl_->window = windowOf(control);
  impl_->base = onGui([&] { return detail::paintsOf(impl_->window); });
}

RepaintCounter::~RepaintCounter() = default;

// Paints since construction, as counted by countPaint.
int RepaintCounter::count() const {
  return onGui([&] { return detail::paintsOf(impl_->window); }) - impl_->base;
}

bool RepaintCounter::waitFor(int n, Millis timeout) const {
  // True when n paints were counted before the timeout.
  return waitUntil([&] { return count() >= n; }, timeout);
}

void moveMouseOnDesktop(Point) {
  notYet("moveMouseOnDesktop");
}

bool showsWaitPointer(const Control::Ref&) {
  notYet("showsWaitPointer");
}

}  // namespace platform::gui::testing
