// The desktop, the dialog window with its drawing area, and the common operations that touch a
// control's window on Win32: building, placing (lower left corners turned into the system's
// upper left ones), showing, focus, and taking windows away.
#include <algorithm>
#include <map>

#include "core/failure.h"
#include "core/text.h"
#include "platform/gui/codes.h"
#include "platform/gui/detail/bridge.h"
#include "platform/gui/events.h"
#include "platform/gui/win32/impl.h"

namespace platform::gui {

using detail::onGui;

namespace detail {

namespace {

// Class names that registerWindowClasses registers and build passes to CreateWindowExW: the first
// for the dialog's frame window, the second for the drawing area inside it.
constexpr wchar_t kDialogClass[] = L"ZovDialog";
constexpr wchar_t kAreaClass[] = L"ZovArea";

// Maps each window the framework builds to its control. The pointer is weak, so the registry keeps
// no control alive, and a control that is gone reads as null in controlOf.
std::map<HWND, std::weak_ptr<Control>>& registry() {
  static std::map<HWND, std::weak_ptr<Control>> windows;
  return windows;
}

// Application-modal framework windows, newest last (Dialog::setModal).
std::vector<HWND>& modalWindows() {
  // build and setModal push to this list, and unbuild and setModal erase from it.
  // inputBlockedByModal takes the newest entry that is visible.
  static std::vector<HWND> windows;
  return windows;
}

// Used to turn the framework's lower left positions into Win32's upper left ones. Example: on a
// 1080 high screen, a client 200 high at y 100 gets its top at 1080 - 100 - 200 = 780.
int desktopHeight() {
  return GetSystemMetrics(SM_CYSCREEN);
}

// Building a dialog and frameAround both use this style, so the computed frame matches the real
// one. The maximise box is added only when maxButton is set.
DWORD dialogStyle(const ControlState& m) {
  DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN | WS_THICKFRAME;
  if (m.maxButton) style |= WS_MAXIMIZEBOX;
  return style;
}

DWORD dialogExStyle(const ControlState& m) {
  // An app window gets a taskbar button. Otherwise the dialog is a tool window without one.
  return m.taskList ? WS_EX_APPWINDOW : WS_EX_TOOLWINDOW;
}

// The window rectangle of a client area at a desktop position (upper left) and size.
RECT frameAround(const ControlState& m, int left, int top, Size size) {
  RECT r{left, top, left + size.width, top + size.height};
  // Grows the rectangle outward by the caption and borders of the dialog's styles, with no menu
  // bar counted, so the client area lands exactly at left/top with the given size.
  AdjustWindowRectEx(&r, dialogStyle(m), FALSE, dialogExStyle(m));
  return r;
}

// The client area's lower left corner on the desktop.
Point clientLowerLeft(HWND window) {
  RECT client;
  // The client rectangle starts at 0,0, so its bottom is the client height and (0, bottom) is the
  // lower left corner in client coordinates.
  GetClientRect(window, &client);
  POINT lowerLeft{0, client.bottom};
  ClientToScreen(window, &lowerLeft);
  // Flips the screen y. Example: a client bottom at screen y 780 on a 1080 screen gives 300.
  return {lowerLeft.x, desktopHeight() - lowerLeft.y};
}

Size clientSize(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  return {client.right, client.bottom};
}

LRESULT CALLBACK dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      // The program decides: the close handler runs on the thread that made the window.
      if (auto c = controlOf(window)) c->postEvent(ev::kClose);
      // Returning without DefWindowProcW keeps the system from destroying the window. Only the
      // posted close event acts.
      return 0;
    case WM_GETMINMAXINFO:
      if (auto c = controlOf(window)) {
        const auto& m = c->impl();
        // minSize is a client size. It is turned into a whole frame size at the origin, and only
        // when some minimum has been set; 0 by 0 leaves the system's default.
        if (m.minSize.width > 0 || m.minSize.height > 0) {
          const RECT r = frameAround(m, 0, 0, m.minSize);
          auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
          info->ptMinTrackSize = {r.right - r.left, r.bottom - r.top};
        }
      }
      return 0;
    case WM_SIZE:
      if (auto c = controlOf(window)) {
        auto& m = c->impl();
        // The drawing area follows the client area. LOWORD and HIWORD of lParam are the new client
        // width and height.
        if (m.client != nullptr) MoveWindow(m.client, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        const Size now{LOWORD(lParam), HIWORD(lParam)};
        // Minimising reports no resize. shownSize remembers the last reported size, so a repeated
        // WM_SIZE with the same size posts nothing. Before create marks the control created, no
        // event is posted.
        if (wParam != SIZE_MINIMIZED && m.status == kStatusCreated && !(now == m.shownSize)) {
          const Size old = m.shownSize;
          m.shownSize = now;
          c->postEvent(ev::kResize, toValue(old), toValue(now));
        }
      }
      return 0;
    case WM_MOVE:
      if (auto c = controlOf(window)) {
        auto& m = c->impl();
        // positionOf gives the client area's lower left corner relative to the parent, the same
        // coordinates the program sets.
        const Point now = positionOf(*c);
        if (m.status == kStatusCreated && !(now == m.shownPos)) {
          const Point old = m.shownPos;
          m.shownPos = now;
          c->postEvent(ev::kMove, toValue(old), toValue(now));
        }
      }
      return 0;
    case WM_ACTIVATE:
      // A click on a window the box shuts out brings the box to the front.
      if (LOWORD(wParam) != WA_INACTIVE && boxIsOpen() && !isBoxWindow(window)) {
        // break follows, so the activation itself still reaches DefWindowProcW.
        if (HWND box = newestBox()) PostMessageW(box, WM_NULL, 0, 0), SetForegroundWindow(box);
      }
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// The drawing area is the parent of a dialog's controls, so their WM_COMMAND and WM_NOTIFY
// notifications arrive here and are handed on.
LRESULT CALLBACK areaProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND: {
      auto c = controlOf(window);
      RECT r;
      GetClientRect(window, &r);
      // The area class has no background brush, so this fill is the only erase. Returning 1 tells
      // the system the background is done. The control's colour is used only when colourRgb gives
      // one; otherwise the button face colour is used.
      FillRect(reinterpret_cast<HDC>(wParam), &r,
               c && colourRgb(c->impl().bg) ? brushOf(c->impl().bg) : GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    case WM_COMMAND:
      // A notification from a control carries its window in lParam; 0 is skipped.
      if (lParam != 0) onCommand(reinterpret_cast<HWND>(lParam), HIWORD(wParam));
      return 0;
    case WM_NOTIFY:
      return onNotify(reinterpret_cast<NMHDR*>(lParam));
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT: {
      // Read-only edits keep the field's window colour, as the program's fields show them.
      auto c = controlOf(reinterpret_cast<HWND>(lParam));
      auto hdc = reinterpret_cast<HDC>(wParam);
      // A child without its own background colour is drawn in kFieldWindow. The returned brush
      // paints the rest of the control.
      const int bg = c && c->impl().bg != colour::kDefault ? c->impl().bg : colour::kFieldWindow;
      if (c && c->impl().fg != colour::kDefault) SetTextColor(hdc, colourRef(c->impl().fg, 0));
      SetBkColor(hdc, colourRef(bg, RGB(255, 255, 255)));
      return reinterpret_cast<LRESULT>(brushOf(bg));
    }
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

// Must run before build creates any window. The area class copies the dialog class and swaps in
// its own procedure and no background brush. The return values of RegisterClassExW are not
// checked.
void registerWindowClasses() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW dialog{};
  dialog.cbSize = sizeof dialog;
  dialog.lpfnWndProc = dialogProc;
  dialog.hInstance = instance;
  dialog.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  dialog.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  dialog.lpszClassName = kDialogClass;
  RegisterClassExW(&dialog);
  WNDCLASSEXW area = dialog;
  area.lpfnWndProc = areaProc;
  area.hbrBackground = nullptr;
  area.lpszClassName = kAreaClass;
  RegisterClassExW(&area);
}

Control::Ref controlOf(HWND window) {
  auto& windows = registry();
  // Walks up the parent chain to the nearest registered window, so an inner window of a control
  // resolves to that control. It gives null when nothing is found or the control has expired.
  for (HWND w = window; w != nullptr; w = GetParent(w)) {
    auto it = windows.find(w);
    if (it != windows.end()) return it->second.lock();
  }
  return nullptr;
}

void registerWindow(HWND window, Control& control) {
  // Registering a window again replaces its entry.
  registry()[window] = control.self();
}

void unregisterWindow(HWND window) {
  registry().erase(window);
}

HWND clientOf(const Control::Ref& container) {
  // Null means the desktop as parent: the control's window becomes a top level window. A dialog's
  // children go into its drawing area; any other container takes them directly.
  if (!container || container->kind() == Kind::Desktop) return nullptr;
  const auto& m = container->impl();
  return m.client != nullptr ? m.client : m.hwnd;
}

int clientHeight(HWND client) {
  // A null client means the desktop, matching clientOf, so placing against it flips against the
  // screen height.
  if (client == nullptr) return desktopHeight();
  RECT r;
  GetClientRect(client, &r);
  return r.bottom;
}

bool inputBlockedByModal(HWND target) {
  auto& windows = modalWindows();
  HWND modal = nullptr;
  // Hidden modal windows are skipped, so the newest visible one decides. Example: the list [A, B]
  // with B hidden makes A the modal window.
  for (auto it = windows.rbegin(); it != windows.rend(); ++it)
    if (IsWindowVisible(*it)) {
      modal = *it;
      break;
    }
  if (modal == nullptr || target == nullptr) return false;
  HWND top = GetAncestor(target, GA_ROOT);
  // Box windows are never shut out.
  if (isBoxWindow(top)) return false;
  // The modal window and the windows opened over it (owned by it) keep their input.
  for (HWND w = top; w != nullptr; w = GetWindow(w, GW_OWNER))
    if (w == modal) return false;
  return true;
}

// Dialogs get a frame window plus a drawing area; every other kind gets one window inside its
// parent's client window.
void build(Control& c) {
  auto& m = c.impl();
  Control::Ref parent = m.parent.lock();
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  if (c.kind() == Kind::Dialog) {
    // Position as in place: the parent's absolute lower left corner plus pos, flipped to a top
    // edge.
    const Point base = parent ? absoluteOf(*parent) : Point{};
    const RECT r =
        frameAround(m, base.x + m.pos.x, desktopHeight() - (base.y + m.pos.y) - m.size.height, m.size);
    HWND owner = nullptr;
    // The owner is the owner control's top level window, else the top level window of a
    // non-desktop parent. Without either, the dialog is unowned.
    if (auto o = m.owner.lock())
      owner = o->impl().hwnd != nullptr ? GetAncestor(o->impl().hwnd, GA_ROOT) : nullptr;
    if (owner == nullptr && parent && parent->kind() != Kind::Desktop)
      owner = GetAncestor(clientOf(parent), GA_ROOT);
    HWND window =
        CreateWindowExW(dialogExStyle(m), kDialogClass, wide(m.caption).c_str(), dialogStyle(m), r.left,
                        r.top, r.right - r.left, r.bottom - r.top, owner, nullptr, instance, nullptr);
    if (window == nullptr) throw core::RuntimeFailure("Das Fenster kann nicht erzeugt werden");
    m.hwnd = window;
    // The window is registered only after CreateWindowExW returns.
    registerWindow(window, c);
    // The drawing area is made created directly here, not through create. It fills the client area
    // at the dialog's size; WM_SIZE keeps it so afterwards.
    Control::Ref area = static_cast<Dialog&>(c).drawingArea();
    auto& a = area->impl();
    HWND areaWindow =
        CreateWindowExW(WS_EX_CONTROLPARENT, kAreaClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                        m.size.width, m.size.height, window, nullptr, instance, nullptr);
    a.hwnd = areaWindow;
    a.status = kStatusCreated;
    registerWindow(areaWindow, *area);
    m.client = areaWindow;
    {
      // Added under the tree lock like every other change to a children list.
      std::lock_guard lock(treeMutex());
      m.children.push_back(area);
    }
    if (m.icon > 0) {
      SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(iconOf(m.icon, 32)));
      SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(iconOf(m.icon, 16)));
    }
    if (m.modal) modalWindows().push_back(window);
    // The requested position and size count as already reported, so only real changes made later
    // post move and resize events.
    m.shownPos = m.pos;
    m.shownSize = m.size;
    if (m.visible) ShowWindow(window, SW_SHOWNORMAL);
    return;
  }
  // After the window exists it is placed (coordinates flipped), given its font and disabled if
  // needed. It is then shown without activation or hidden.
  HWND parentWindow = clientOf(parent);
  HWND window = buildControlWindow(c, parentWindow);
  if (window == nullptr)
    throw core::RuntimeFailure("Das Steuerelement " + c.className() + " kann nicht erzeugt werden");
  m.hwnd = window;
  registerWindow(window, c);
  place(c);
  applyFont(c);
  if (!m.enabled) EnableWindow(window, FALSE);
  ShowWindow(window, m.visible ? SW_SHOWNA : SW_HIDE);
}

void unbuild(Control& c) {
  auto& m = c.impl();
  auto& modal = modalWindows();
  // The window leaves the modal list first, even when it is not in it.
  modal.erase(std::remove(modal.begin(), modal.end(), m.hwnd), modal.end());
  std::vector<Control::Ref> all{c.self()};
  // Breadth first over a vector that grows while it is walked. The loop uses an index because
  // push_back may move the elements.
  for (std::size_t i = 0; i < all.size(); ++i)
    for (const auto& child : all[i]->impl().children) all.push_back(child);
  for (const auto& each : all) {
    // Every window of the subtree is unregistered before DestroyWindow, so messages sent while the
    // windows go away find no control to post events for.
    if (each->impl().hwnd != nullptr) unregisterWindow(each->impl().hwnd);
  }
  // DestroyWindow also destroys the child windows, so one call takes down the whole subtree's
  // windows.
  if (m.hwnd != nullptr) DestroyWindow(m.hwnd);
  for (const auto& each : all) {
    each->impl().hwnd = nullptr;
    each->impl().client = nullptr;
  }
}

void place(Control& c) {
  auto& m = c.impl();
  // The drawing area is moved by its dialog's WM_SIZE, and menus are not placed this way.
  if (m.hwnd == nullptr || c.kind() == Kind::DrawingArea || c.kind() == Kind::Menu) return;
  if (c.kind() == Kind::Dialog) {
    Control::Ref parent = m.parent.lock();
    const Point base = parent ? absoluteOf(*parent) : Point{};
    const RECT r =
        frameAround(m, base.x + m.pos.x, desktopHeight() - (base.y + m.pos.y) - m.size.height, m.size);
    SetWindowPos(m.hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  // A child's y is measured from the bottom of its parent's client area. Example: a parent 400
  // high, pos.y 10 and height 30 give a top of 360.
  const int parentHeight = clientHeight(GetParent(m.hwnd));
  SetWindowPos(m.hwnd, nullptr, m.pos.x, parentHeight - m.pos.y - m.size.height, m.size.width, m.size.height,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

Point absoluteOf(const Control& c) {
  const auto& m = c.impl();
  if (c.kind() == Kind::Desktop) return {};
  // A built dialog reads its real client corner, which the user may have moved.
  if (c.kind() == Kind::Dialog && m.hwnd != nullptr) return clientLowerLeft(m.hwnd);
  Control::Ref parent = m.parent.lock();
  const Point base = parent ? absoluteOf(*parent) : Point{};
  // The drawing area sits at its dialog's client corner and has no offset of its own.
  if (c.kind() == Kind::DrawingArea) return base;
  return {base.x + m.pos.x, base.y + m.pos.y};
}

Point positionOf(const Control& c) {
  const auto& m = c.impl();
  if (c.kind() == Kind::Desktop || c.kind() == Kind::DrawingArea) return {};
  // A built dialog's position is its actual client corner minus its parent's absolute corner. For
  // a desktop parent that difference is the corner itself.
  if (c.kind() == Kind::Dialog && m.hwnd != nullptr) {
    const Point abs = clientLowerLeft(m.hwnd);
    Control::Ref parent = m.parent.lock();
    const Point base = parent ? absoluteOf(*parent) : Point{};
    return {abs.x - base.x, abs.y - base.y};
  }
  return m.pos;
}

Size sizeOf(const Control& c) {
  const auto& m = c.impl();
  // Dialogs and drawing areas with a window report their live client size, since the user can
  // resize them.
  if (c.kind() == Kind::Desktop) return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if ((c.kind() == Kind::Dialog || c.kind() == Kind::DrawingArea) && m.hwnd != nullptr)
    return clientSize(m.hwnd);
  return m.size;
}

}  // namespace detail

// --- Control: what touches its window ---------------------------------------------------------------

namespace {

// Kinds that have no window of their own: created is all they need.
bool windowless(Kind k) {
  // create skips build for these kinds.
  return k == Kind::HelpLabel || k == Kind::BrowseColumn || k == Kind::FileDialog || k == Kind::Desktop;
}

// Status goes back to init so create can build again. Clearing the lists drops the references this
// tree held to its children.
void markDestroyed(Control& c) {
  auto& m = c.impl();
  for (auto& child : m.children) markDestroyed(*child);
  m.children.clear();
  m.status = kStatusInit;
}

}  // namespace

Control::~Control() {
  // The handle is copied into the posted task, since this object is gone when the task runs.
  HWND window = impl_->hwnd;
  if (window != nullptr) detail::postToGui([window] { DestroyWindow(window); });
}

void Control::create() {
  onGui([&] {
    // A second create of a created control does nothing.
    if (impl_->status == kStatusCreated) return;
    Ref p = impl_->parent.lock();
    // A control with a window needs a created parent, since build places it in the parent's client
    // window. Menus and children of the desktop are exempt.
    if (!windowless(kind_) && kind_ != Kind::Menu && p && p->kind() != Kind::Desktop &&
        p->impl().status != kStatusCreated)
      throw core::RuntimeFailure("Das Elternfenster von " + className() + " ist nicht erzeugt");
    if (!windowless(kind_)) detail::build(*this);
    // Status is set only after build, so the size and move messages sent during build post no
    // events.
    impl_->status = kStatusCreated;
    if (p && kind_ != Kind::HelpLabel && kind_ != Kind::BrowseColumn && kind_ != Kind::FileDialog &&
        kind_ != Kind::Menu) {
      std::lock_guard lock(detail::treeMutex());
      p->impl().children.push_back(self());
    }
  });
}

void Control::destroy() {
  // As on every window layer: the removed controls let go of their callbacks and (but for
  // dialogs) their cargo, released after the window thread is done.
  std::vector<Ref> removed;
  std::vector<core::Value> released;
  onGui([&] {
    if (impl_->status != kStatusCreated) return;
    // keep holds a reference to this control until the lambda ends, though the parent's list lets
    // go of it.
    Ref keep = self();
    removed.push_back(keep);
    // The subtree is gathered breadth first so that every control in it gives up what it holds.
    for (std::size_t i = 0; i < removed.size(); ++i)
      for (const Ref& child : removed[i]->impl().children) removed.push_back(child);
    for (const Ref& c : removed) c->releaseHeld(released);
    // The windows go first; then the tree is reset under the lock.
    detail::unbuild(*this);
    std::lock_guard lock(detail::treeMutex());
    markDestroyed(*this);
    if (Ref p = impl_->parent.lock()) {
      auto& siblings = p->impl().children;
      siblings.erase(std::remove(siblings.begin(), siblings.end(), keep), siblings.end());
    }
  });
}

void Control::setSize(Size size) {
  onGui([&] {
    // The position is read back first, so a dialog moved by the user keeps its place instead of
    // jumping to its old stored one.
    Point p = detail::positionOf(*this);
    impl_->pos = p;
    impl_->size = size;
    detail::place(*this);
    if (impl_->hwnd != nullptr) InvalidateRect(impl_->hwnd, nullptr, TRUE);
  });
}

void Control::setVisible(bool visible) {
  onGui([&] {
    impl_->visible = visible;
    if (impl_->hwnd == nullptr) return;
    const bool window = kind_ == Kind::Dialog;
    // Only dialogs are activated and brought to the front; other controls are shown without taking
    // activation.
    ShowWindow(impl_->hwnd, visible ? (window ? SW_SHOW : SW_SHOWNA) : SW_HIDE);
    if (visible && window) SetForegroundWindow(impl_->hwnd);
  });
}

bool Control::isVisible() const {
  return onGui([&] {
    // Reads the window's own WS_VISIBLE bit, which does not depend on its ancestors. Without a
    // window, the stored flag answers.
    return impl_->hwnd != nullptr ? (GetWindowLongW(impl_->hwnd, GWL_STYLE) & WS_VISIBLE) != 0
                                  : impl_->visible;
  });
}

void Control::toFront() {
  onGui([&] {
    if (impl_->hwnd == nullptr) return;
    HWND top = GetAncestor(impl_->hwnd, GA_ROOT);
    // Raises the window among its siblings. Only a top level window is also made the foreground
    // window.
    SetWindowPos(impl_->hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    if (top == impl_->hwnd) SetForegroundWindow(top);
  });
}

void Control::setEnabled(bool enabled) {
  onGui([&] {
    impl_->enabled = enabled;
    if (impl_->hwnd != nullptr) EnableWindow(impl_->hwnd, enabled);
  });
}

void Control::invalidate() {
  onGui([&] {
    if (impl_->hwnd == nullptr) return;
    // Repaints at once, erasing first, including child windows.
    RedrawWindow(impl_->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  });
}

void Control::setFocus() {
  onGui([&] {
    HWND w = impl_->hwnd;
    if (w == nullptr) return;
    HWND top = GetAncestor(w, GA_ROOT);
    if (IsWindowVisible(top)) SetForegroundWindow(top);
    // A dialog's focus goes to its drawing area, which takes the keys of the dialog.
    SetFocus(impl_->client != nullptr ? impl_->client : w);
  });
}

bool Control::hasFocus() const {
  return onGui([&] {
    HWND f = GetFocus();
    // controlOf resolves the focus window to its nearest registered control. Focus in a dialog's
    // drawing area therefore belongs to the drawing area, not the dialog.
    return f != nullptr && detail::controlOf(f).get() == this;
  });
}

void Control::setWaitPointer(bool on) {
  onGui([&] {
    if (impl_->hwnd == nullptr) return;
    // SetCursor changes the pointer now. A control without a window changes nothing.
    SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(on ? IDC_WAIT : IDC_ARROW)));
  });
}

void detail::applyTooltip(Control&, const std::string&) {
  // Tooltips come with the framework's tip engine; the Win32 layer sets no system tooltips yet.
}

bool inputShutOut(const Control::Ref& control) {
  // Without a control or a window thread, nothing is shut out.
  if (!control || !detail::haveGui()) return false;
  // A box or a modal dialog disables the windows it shuts out.
  return detail::onGui([&] {
    HWND w = control->impl().hwnd;
    // Only the top level window is checked; a disabled child alone does not count.
    return w != nullptr && !IsWindowEnabled(GetAncestor(w, GA_ROOT));
  });
}

void detail::applyToolkitTooltips(bool) {
  // No system tooltips on this layer (see applyTooltip): nothing to switch.
}

void detail::applyAppIcon(const Control::Ref&) {
  // Boxes and the file dialog show the program file's own icon (its first icon resource).
}

Control::Ref focusedControl() {
  return onGui([]() -> Control::Ref {
    HWND f = GetFocus();
    // Null when no window of this thread has focus, or when the focus window has no registered
    // control.
    return f != nullptr ? detail::controlOf(f) : nullptr;
  });
}

// --- Desktop and Dialog -------------------------------------------------------------------------

Desktop::Desktop() : Control(Kind::Desktop, nullptr, nullptr) {
  // The desktop is never built: it is created from the start, so its children's create and build
  // accept it as a parent.
  impl().status = kStatusCreated;
}

std::shared_ptr<Desktop> Desktop::instance() {
  // One desktop for the whole program, kept until exit.
  static std::shared_ptr<Desktop> d(new Desktop());
  return d;
}

std::shared_ptr<Desktop> desktop() {
  return Desktop::instance();
}

Size desktopSize() {
  // The primary screen's size, the same as sizeOf gives for the desktop.
  return onGui([] { return Size{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; });
}

DrawingArea::DrawingArea(const Ref& dialog) : Control(Kind::DrawingArea, dialog, nullptr) {}

Dialog::Dialog(const Ref& parent, const Ref& owner) : Control(Kind::Dialog, parent, owner) {}

std::shared_ptr<Dialog> Dialog::make(const Ref& parent, const Ref& owner) {
  return std::shared_ptr<Dialog>(new Dialog(parent, owner));
}

Control::Ref Dialog::drawingArea() const {
  // The drawing area is made once, on first use, even from several threads. shared_from_this needs
  // the dialog to be owned by a shared_ptr, which make provides.
  std::call_once(drawingAreaOnce_, [this] {
    auto me = std::const_pointer_cast<Control>(std::static_pointer_cast<const Control>(shared_from_this()));
    drawingArea_ = std::shared_ptr<DrawingArea>(new DrawingArea(me));
  });
  return drawingArea_;
}

void Dialog::setMinimumSize(Size size) {
  // minSize is read only in WM_GETMINMAXINFO, so it takes effect the next time the window is
  // sized.
  onGui([&] { impl().minSize = size; });
}

void Dialog::setMaximiseButton(bool on) {
  onGui([&] {
    impl().maxButton = on;
    if (impl().hwnd == nullptr) return;
    LONG style = GetWindowLongW(impl().hwnd, GWL_STYLE);
    style = on ? (style | WS_MAXIMIZEBOX) : (style & ~WS_MAXIMIZEBOX);
    SetWindowLongW(impl().hwnd, GWL_STYLE, style);
    // SWP_FRAMECHANGED makes the system redraw the frame for the changed style without moving or
    // sizing the window.
    SetWindowPos(impl().hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  });
}

void Dialog::setTaskList(bool on) {
  // Only the flag changes. A built window keeps its extended style, though frameAround reads the
  // flag when placing.
  onGui([&] { impl().taskList = on; });
}

void Dialog::setIcon(int iconNumber) {
  onGui([&] {
    impl().icon = iconNumber;
    // Icon numbers of 0 or below are stored but not applied, as in build.
    if (impl().hwnd == nullptr || iconNumber <= 0) return;
    SendMessageW(impl().hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(detail::iconOf(iconNumber, 32)));
    SendMessageW(impl().hwnd, WM_SETICON, ICON_SMALL,
                 reinterpret_cast<LPARAM>(detail::iconOf(iconNumber, 16)));
  });
}

void Dialog::setModal(bool on) {
  onGui([&] {
    impl().modal = on;
    if (impl().hwnd == nullptr) return;
    auto& windows = detail::modalWindows();
    // Erasing before pushing moves an already modal dialog to the newest place instead of listing
    // it twice.
    windows.erase(std::remove(windows.begin(), windows.end(), impl().hwnd), windows.end());
    if (on) windows.push_back(impl().hwnd);
  });
}

bool Dialog::isModal() const {
  // Reads the stored flag, not the modal list.
  return onGui([&] { return impl().modal; });
}

}  // namespace platform::gui
