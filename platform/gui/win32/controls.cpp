// Statics, push buttons and edits on Win32. A static draws itself (text, filled or outlined
// rectangle) in a window class of the layer's own; buttons and edits are the system's controls.
// The other kinds keep their settings and values, but have no window in this layer yet:
// creating one is refused with a run-time failure.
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

// Class name shared by registerStaticClass and the Static branch of buildControlWindow; the two
// must agree for the window to be created.
constexpr wchar_t kStaticClass[] = L"ZovStatic";

// Paint counts per window, kept in a function-local static so the map exists before the first
// WM_PAINT whatever the order of static initialization; countPaint adds to it and paintsOf reads
// it.
std::map<HWND, int>& paints() {
  static std::map<HWND, int> counts;
  return counts;
}

// Maps the stored alignment to DrawTextW flags; any value other than centre or right, unknown ones
// included, draws left-aligned.
UINT drawTextAlignment(int alignment) {
  switch (alignment) {
    case align::kCentre:
      return DT_CENTER;
    case align::kRight:
      return DT_RIGHT;
    default:
      return DT_LEFT;
  }
}

// Paints a static from its stored state alone, since its window holds no text:
// staticShape(staticType) picks a fill in the foreground colour, a fill in the background colour,
// a one-pixel frame, or text. The foreground falls back to the system window-text colour when fg
// has no RGB value.
void paintStatic(HWND window, const Control& c) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  RECT r;
  GetClientRect(window, &r);
  const auto& m = c.impl();
  const COLORREF fg = colourRef(m.fg, GetSysColor(COLOR_WINDOWTEXT));
  switch (staticShape(m.staticType)) {
    case StaticShape::FilledForeground: {
      // The brush depends on fg, so it is made and deleted within this paint; the brushes from
      // brushOf below are cached and are not deleted here.
      HBRUSH brush = CreateSolidBrush(fg);
      FillRect(dc, &r, brush);
      DeleteObject(brush);
      break;
    }
    case StaticShape::FilledBackground:
      // Without a background colour of its own the fill is the system button face, as in the text
      // case.
      FillRect(dc, &r, colourRgb(m.bg) ? brushOf(m.bg) : GetSysColorBrush(COLOR_BTNFACE));
      break;
    case StaticShape::Outline: {
      HBRUSH brush = CreateSolidBrush(fg);
      FrameRect(dc, &r, brush);
      DeleteObject(brush);
      break;
    }
    default: {
      // A text is drawn on its own background, or on its parent's: the text it showed before
      // must not show through the new one.
      int bg = m.bg;
      // Only one level up is tried: if the parent has no RGB background either, the fill below
      // falls back to the button face.
      if (!colourRgb(bg))
        if (auto parent = m.parent.lock()) bg = parent->impl().bg;
      FillRect(dc, &r, colourRgb(bg) ? brushOf(bg) : GetSysColorBrush(COLOR_BTNFACE));
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, fg);
      // The previous font is kept so it can be selected back before EndPaint releases the DC.
      HGDIOBJ old = SelectObject(dc, fontOf(m.font.empty() ? "10.Arial" : m.font));
      const std::wstring text = wide(m.caption);
      // DT_VCENTER works only together with DT_SINGLELINE, so a one-line caption is centred
      // vertically, while one with a line break is drawn from the top over several lines.
      // DT_NOPREFIX shows an ampersand as itself. Alignment comes from options, not from
      // alignment, which only edits read.
      const bool oneLine = text.find(L'\n') == std::wstring::npos;
      DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
                drawTextAlignment(m.options) | DT_NOPREFIX | (oneLine ? DT_SINGLELINE | DT_VCENTER : 0));
      SelectObject(dc, old);
      break;
    }
  }
  EndPaint(window, &ps);
}

LRESULT CALLBACK staticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      // Counted before the control lookup, so a paint of a window without a control still shows in
      // paintsOf; such a paint is left to DefWindowProcW.
      countPaint(window);
      if (auto c = controlOf(window)) {
        paintStatic(window, *c);
        return 0;
      }
      break;
    case WM_ERASEBKGND:
      return 1;  // the static and the area behind it draw everything
    // Reporting transparent sends mouse input to the window underneath, so a static never takes
    // clicks itself.
    case WM_NCHITTEST:
      return HTTRANSPARENT;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// Registers the class once per process; later calls return at once. The flag is set before
// RegisterClassExW, so a failed registration is not tried again.
void registerStaticClass() {
  static bool done = false;
  if (done) return;
  done = true;
  WNDCLASSEXW cls{};
  cls.cbSize = sizeof cls;
  // Redrawing the whole client area on any resize keeps centred and right-aligned text in place;
  // no background brush is set, matching WM_ERASEBKGND doing nothing.
  cls.style = CS_HREDRAW | CS_VREDRAW;
  cls.lpfnWndProc = staticProc;
  cls.hInstance = GetModuleHandleW(nullptr);
  cls.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  cls.lpszClassName = kStaticClass;
  RegisterClassExW(&cls);
}

// Style for a new single-line edit: a border, horizontal scrolling for text longer than the box,
// read-only when not editable, and left alignment unless alignment asks for right or centre.
// WS_VISIBLE is not set, as for every window built here.
DWORD editStyle(const ControlState& m) {
  DWORD style = WS_CHILD | ES_AUTOHSCROLL | WS_BORDER;
  if (m.tabStop) style |= WS_TABSTOP;
  if (!m.editable) style |= ES_READONLY;
  if (m.alignment == align::kRight) style |= ES_RIGHT;
  if (m.alignment == align::kCentre) style |= ES_CENTER;
  return style;
}

}  // namespace

int paintsOf(HWND window) {
  auto it = paints().find(window);
  return it == paints().end() ? 0 : it->second;
}

void countPaint(HWND window) {
  ++paints()[window];
}

// Creates the system window for a control as a hidden child of parent at zero size, to be
// positioned and sized later by placing. Statics, buttons and edits take their text from the
// stored state, browse views are built by buildBrowseView, and every other kind throws a
// RuntimeFailure.
HWND buildControlWindow(Control& c, HWND parent) {
  auto& m = c.impl();
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  const DWORD tab = m.tabStop ? WS_TABSTOP : 0;
  switch (c.kind()) {
    case Kind::Static:
      registerStaticClass();
      // The static gets no window text, since paintStatic draws m.caption; WS_EX_TRANSPARENT has
      // the siblings beneath it painted first.
      return CreateWindowExW(WS_EX_TRANSPARENT, kStaticClass, L"", WS_CHILD, 0, 0, 0, 0, parent, nullptr,
                             instance, nullptr);
    case Kind::PushButton:
      return CreateWindowExW(0, L"BUTTON", wide(m.caption).c_str(), WS_CHILD | BS_PUSHBUTTON | tab, 0, 0, 0,
                             0, parent, nullptr, instance, nullptr);
    case Kind::SingleLineEdit: {
      HWND edit = CreateWindowExW(0, L"EDIT", wide(m.text).c_str(), editStyle(m), 0, 0, 0, 0, parent, nullptr,
                                  instance, nullptr);
      // A length of zero or less leaves the edit's default limit in place.
      if (m.bufferLength > 0) SendMessageW(edit, EM_SETLIMITTEXT, static_cast<WPARAM>(m.bufferLength), 0);
      return edit;
    }
    case Kind::Browse:
      return buildBrowseView(c, parent);
    default:
      throw core::RuntimeFailure("Das Steuerelement " + c.className() + " gibt es unter Windows noch nicht");
  }
}

// Turns a WM_COMMAND notification into a program event: only BN_CLICKED from a push button posts
// kActivate; other codes, other kinds and windows without a control are ignored.
void onCommand(HWND window, int code) {
  auto c = controlOf(window);
  if (!c) return;
  if (c->kind() == Kind::PushButton && code == BN_CLICKED) c->postEvent(ev::kActivate);
}

// Shows a changed caption on an existing window; without a window only the stored caption changes,
// and creation and painting read it later. Edits are left alone, since their shown text is m.text,
// set through setValueOf.
void applyCaption(Control& c) {
  auto& m = c.impl();
  if (m.hwnd == nullptr) return;
  switch (c.kind()) {
    case Kind::Dialog:
    case Kind::PushButton:
      SetWindowTextW(m.hwnd, wide(m.caption).c_str());
      break;
    case Kind::Static:
      // Resizing comes first so the invalidation covers the new size, and UpdateWindow paints at
      // once, so the new caption is on screen before this returns.
      applyAutoSize(c);
      InvalidateRect(m.hwnd, nullptr, TRUE);
      UpdateWindow(m.hwnd);
      break;
    default:
      break;
  }
}

// Dialogs keep their font. WM_SETFONT with TRUE asks the control to redraw; a static's paint reads
// m.font itself, so for it only the size must follow.
void applyFont(Control& c) {
  auto& m = c.impl();
  if (m.hwnd == nullptr || c.kind() == Kind::Dialog) return;
  SendMessageW(m.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(fontOf(m.font.empty() ? "10.Arial" : m.font)),
               TRUE);
  if (c.kind() == Kind::Static) applyAutoSize(c);
}

// Colours are read at paint time, so invalidating the whole window is all a change needs.
void applyColours(Control& c) {
  if (c.impl().hwnd != nullptr) InvalidateRect(c.impl().hwnd, nullptr, TRUE);
}

// With autoSize on, the size becomes that of the caption in the control's font (10-point Arial
// when none is set) and the control is placed again; with it off nothing changes.
void applyAutoSize(Control& c) {
  auto& m = c.impl();
  if (!m.autoSize) return;
  m.size = textSize(m.font.empty() ? "10.Arial" : m.font, m.caption);
  place(c);
}

// Shape and options are read at paint time, so a repaint shows a change.
void applyStaticLook(Control& c) {
  if (c.impl().hwnd != nullptr) InvalidateRect(c.impl().hwnd, nullptr, TRUE);
}

// Applies read-only and the text limit together, so setEditable and setBufferLength share this. A
// limit of zero, also sent for any negative length, sets the system's largest limit.
void applyEditable(Control& c) {
  auto& m = c.impl();
  if (m.hwnd == nullptr || c.kind() != Kind::SingleLineEdit) return;
  SendMessageW(m.hwnd, EM_SETREADONLY, m.editable ? FALSE : TRUE, 0);
  SendMessageW(m.hwnd, EM_SETLIMITTEXT, static_cast<WPARAM>(std::max(0, m.bufferLength)), 0);
}

// Adds or removes only WS_TABSTOP on the existing window's style; every other style bit stays.
void applyTabStop(Control& c) {
  auto& m = c.impl();
  if (m.hwnd == nullptr) return;
  LONG style = GetWindowLongW(m.hwnd, GWL_STYLE);
  SetWindowLongW(m.hwnd, GWL_STYLE, m.tabStop ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP));
}

// Edits give their live window text while a window exists, else the stored text. A combo box gives
// its selected item, the selection being 1-based with 0 for none (selected 2 gives items[1]),
// otherwise its stored text. Statics and buttons give their caption; other kinds give an empty
// value.
core::Value valueOf(const Control& c) {
  const auto& m = c.impl();
  switch (c.kind()) {
    case Kind::SingleLineEdit:
    case Kind::MultiLineEdit:
      return m.hwnd != nullptr ? windowText(m.hwnd) : m.text;
    case Kind::ComboBox:
      return m.selected > 0 ? m.items[static_cast<std::size_t>(m.selected - 1)] : m.text;
    case Kind::CheckBox:
      return m.checked;
    case Kind::SpinButton:
      return m.spinValue;
    case Kind::Static:
    case Kind::PushButton:
      return m.caption;
    default:
      return {};
  }
}

void setValueOf(Control& c, const core::Value& v) {
  auto& m = c.impl();
  switch (c.kind()) {
    case Kind::SingleLineEdit:
    case Kind::MultiLineEdit:
      // Nil becomes an empty text and any other non-text its display text; a live window shows the
      // result at once.
      m.text = v.isText() ? v.text() : (v.isNil() ? std::string() : core::toDisplayText(v));
      if (m.hwnd != nullptr) SetWindowTextW(m.hwnd, wide(m.text).c_str());
      break;
    case Kind::ComboBox:
      // Sets only the typed text; the selection stays, so valueOf keeps returning the selected
      // item while one is selected.
      m.text = v.textOr("");
      break;
    case Kind::CheckBox:
      m.checked = v.logicalOr(false);
      break;
    case Kind::SpinButton:
      // The upper bound is never below spinMin, since std::clamp needs lo <= hi: with limits 5 and
      // 1 every value becomes 5. A non-number takes spinMin.
      m.spinValue = std::clamp(v.numberOr(m.spinMin), m.spinMin, std::max(m.spinMin, m.spinMax));
      break;
    case Kind::Static:
    case Kind::PushButton:
      m.caption = v.isText() ? v.text() : core::toDisplayText(v);
      applyCaption(c);
      break;
    default:
      break;
  }
}

}  // namespace detail

// --- the kinds ----------------------------------------------------------------------------------

Static::Static(const Ref& parent, const Ref& owner) : Control(Kind::Static, parent, owner) {}
std::shared_ptr<Static> Static::make(const Ref& parent, const Ref& owner) {
  return std::shared_ptr<Static>(new Static(parent, owner));
}
// The static is repainted at once through applyStaticLook.
void Static::setType(int type) {
  onGui([&] {
    impl().staticType = type;
    detail::applyStaticLook(*this);
  });
}
int Static::type() const {
  return onGui([&] { return impl().staticType; });
}
void Static::setOptions(int options) {
  onGui([&] {
    impl().options = options;
    detail::applyStaticLook(*this);
  });
}
int Static::options() const {
  return onGui([&] { return impl().options; });
}
// Turning autoSize on resizes the static to its caption right away.
void Static::setAutoSize(bool on) {
  onGui([&] {
    impl().autoSize = on;
    detail::applyAutoSize(*this);
  });
}
bool Static::autoSize() const {
  return onGui([&] { return impl().autoSize; });
}

PushButton::PushButton(const Ref& parent, const Ref& owner) : Control(Kind::PushButton, parent, owner) {
  // Push buttons and the input kinds below are tab stops from the start; statics are not.
  impl().tabStop = true;
}
std::shared_ptr<PushButton> PushButton::make(const Ref& parent, const Ref& owner) {
  return std::shared_ptr<PushButton>(new PushButton(parent, owner));
}

SingleLineEdit::SingleLineEdit(const Ref& parent, const Ref& owner)
    : Control(Kind::SingleLineEdit, parent, owner) {
  impl().tabStop = true;
}
std::shared_ptr<SingleLineEdit> SingleLineEdit::make(const Ref& parent, const Ref& owner) {
  return std::shared_ptr<SingleLineEdit>(new SingleLineEdit(parent, owner));
}
// Reaches an existing edit through applyEditable; before the window exists the value is only
// stored, for editStyle to read at creation.
void SingleLineEdit::setEditable(bool on) {
  onGui([&] {
    impl().editable = on;
    detail::applyEditable(*this);
  });
}
bool SingleLineEdit::editable() const {
  return onGui([&] { return impl().editable; });
}
void SingleLineEdit::setBufferLength(int length) {
  onGui([&] {
    impl().bufferLength = length;
    detail::applyEditable(*this);
  });
}
int SingleLineEdit::bufferLength() const {
  return onGui([&] { return impl().bufferLength; });
}
// Only stored: editStyle reads it when the window is built.
void SingleLineEdit::setAlignment(int alignment) {
  onGui([&] { impl().alignment = alignment; });
}
void SingleLineEdit::setAutoTab(bool on) {
  onGui([&] { impl().autoTab = on; });
}
// Converts the edit's zero-based selection to 1-based positions, the end being the position after
// the last marked character: with characters 3 to 5 marked, EM_GETSEL gives 2 and 5 and this
// returns {3, 6}. Without a window it returns {1, 1}.
std::pair<int, int> SingleLineEdit::marked() const {
  return onGui([&]() -> std::pair<int, int> {
    if (impl().hwnd == nullptr) return {1, 1};
    DWORD start = 0, end = 0;
    SendMessageW(impl().hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {static_cast<int>(start) + 1, static_cast<int>(end) + 1};
  });
}
// Takes 1-based positions as marked returns them, clamped to the text: with 4 characters,
// setMarked(2, 10) marks zero-based 1 to 4. An end before the start gives an empty mark there, so
// setMarked(3, 1) puts the cursor at index 2.
void SingleLineEdit::setMarked(int start, int end) {
  onGui([&] {
    if (impl().hwnd == nullptr) return;
    const int length = GetWindowTextLengthW(impl().hwnd);
    const int from = std::clamp(start - 1, 0, length);
    const int to = std::max(from, std::clamp(end - 1, 0, length));
    SendMessageW(impl().hwnd, EM_SETSEL, static_cast<WPARAM>(from), static_cast<LPARAM>(to));
  });
}

// The kinds below keep what the program gives them; their windows come with the rest of the
// framework on Windows.

MultiLineEdit::MultiLineEdit(const Ref& parent, const Ref& owner)
    : Control(Kind::MultiLineEdit, parent, owner) {
  impl().tabStop = true;
}
std::shared_ptr<MultiLineEdit> MultiLineEdit::make(const Ref& parent, const Ref& owner) {
  return std::shared_ptr<MultiLineEdit>(new MultiLineEdit(parent, owner));
}
void MultiLineEdit::setEditable(bool on) {
  onGui([&] { impl().editable = on; });
}
bool MultiLineEdit::editable() const {
  return onGui([&] { return impl().editable; });
}
void MultiLineEdit::setHorizontalScroll(bool on) {
  onGui([&] { impl().hScroll = on; });
}
// Appends at the end of the stored text; no cursor position is kept.
void MultiLineEdit::insert(const std::string& text) {
  onGui([&] { impl().text += text; });
}

ComboBox::ComboBox(const Ref& parent, const Ref& owner) : Control(Kind::ComboBox, parent, owner) {
  impl().tabStop = true;
}
std::shared_ptr<ComboBox> ComboBox::make(const Ref& parent, const Ref& owner) {
  return std::shared_ptr<ComboBox>(new ComboBox(parent, owner));
}
void ComboBox::setEditable(bool on) {
  onGui([&] { impl().editable = on; });
}
bool ComboBox::editable() const {
  return onGui([&] { return impl().editable; });
}
void ComboBox::setBufferLength(int length) {
  onGui([&] { impl().bufferLength = length; });
}
int ComboBox::bufferLength() const {
  return onGui([&] { return impl().bufferLength; });
}
void ComboBox::setAutoTab(bool on) {
  onGui([&] { impl().autoTab = on; });
}
std::pair<int, int> ComboBox::marked() const {
  return {1, 1};
}
void ComboBox::setMarked(int, int) {}
void ComboBox::setComboType(int type) {
  onGui([&] { impl().comboType = type; });
}
int ComboBox::comboType() const {
  return onGui([&] { return impl().comboType; });
}
// Returns the new item's 1-based number, which equals the count after the push: the first item
// added returns 1.
int ComboBox::addItem(const std::string& text) {
  return onGui([&] {
    impl().items.push_back(text);
    return static_cast<int>(impl().items.size());
  });
}
void ComboBox::clearItems() {
  onGui([&] {
    impl().items.clear();
    // The selection is reset, since its number would point into the cleared list.
    impl().selected = 0;
  });
}
int ComboBox::itemCount() const {
  return onGui([&] { return static_cast<int>(impl().items.size()); });
}
// Item numbers are 1-based; a number outside 1 to itemCount gives an empty text.
std::string ComboBox::itemText(int item) const {
  return onGui([&]() -> std::string {
    if (item < 1 || item > static_cast<int>(impl().items.size())) return "";
    return impl().items[static_cast<std::size_t>(item - 1)];
  });
}
void ComboBox::selectItem(int item) {
  onGui([&] {
    const int count = static_cast<int>(impl().items.size());
    // A number out of range clears the selection instead of keeping the old one.
    impl().selected = (item >= 1 && item <= count) ? item : 0;
  });
}
// Holds at most one entry, as only a single selection is stored.
std::vector<int> ComboBox::selectedItems() const {
  return onGui([&]() -> std::vector<int> {
    if (impl().selected <= 0) return {};
    return {impl().selected};
  });
}

CheckBox::CheckBox(const Ref& parent, const Ref& owner) : Control(Kind::CheckBox, parent, owner) {
  impl().tabStop = true;
}
std::shared_ptr<CheckBox> CheckBox::make(const Ref& parent, const Ref& owner) {
  return std::shared_ptr<CheckBox>(new CheckBox(parent, owner));
}
void CheckBox::setStateCaptions(const std::string& checked, const std::string& unchecked) {
  onGui([&] {
    impl().checkedCaption = checked;
    impl().uncheckedCaption = unchecked;
  });
}

SpinButton::SpinButton(const Ref& parent, const Ref& owner) : Control(Kind::SpinButton, parent, owner) {
  impl().tabStop = true;
}
std::shared_ptr<SpinButton> SpinButton::make(const Ref& parent, const Ref& owner) {
  return std::shared_ptr<SpinButton>(new SpinButton(parent, owner));
}
void SpinButton::setLimits(double minimum, double maximum) {
  onGui([&] {
    impl().spinMin = minimum;
    impl().spinMax = maximum;
    // The current value is clamped into the new limits, so value 12 with limits 0 and 10 becomes
    // 10; as in setValueOf, an upper limit below the lower one collapses to the lower.
    impl().spinValue = std::clamp(impl().spinValue, minimum, std::max(minimum, maximum));
  });
}
std::pair<double, double> SpinButton::limits() const {
  return onGui([&] { return std::make_pair(impl().spinMin, impl().spinMax); });
}
void SpinButton::setEditable(bool on) {
  onGui([&] { impl().editable = on; });
}
bool SpinButton::editable() const {
  return onGui([&] { return impl().editable; });
}
void SpinButton::setFastSpin(bool on) {
  onGui([&] { impl().fastSpin = on; });
}
void SpinButton::setMaster(const Ref& master) {
  onGui([&] { impl().master = master; });
}

}  // namespace platform::gui
