// The kinds the updater does not use, on Win32: tab pages, pop-up menus, radio groups, tooltip
// pop-ups, help labels and the clipboard. They keep what the program gives them; their windows
// come with the rest of the framework on Windows (creating one is refused, controls.cpp).
#include <algorithm>

#include "core/failure.h"
#include "platform/gui/clipboard.h"
#include "platform/gui/detail/bridge.h"
#include "platform/gui/events.h"
#include "platform/gui/tip_window.h"
#include "platform/gui/win32/impl.h"

namespace platform::gui {

using detail::onGui;

// A tab page has no parent or owner check here; it only records its settings in the control state,
// which the window thread changes through onGui.
TabPage::TabPage(const Ref& parent, const Ref& owner) : Control(Kind::TabPage, parent, owner) {}
std::shared_ptr<TabPage> TabPage::make(const Ref& parent, const Ref& owner) {
  return std::shared_ptr<TabPage>(new TabPage(parent, owner));
}
// Only sets the flag that isMinimized reports; no window is shrunk or restored here.
void TabPage::minimize() {
  onGui([&] { impl().minimized = true; });
}
void TabPage::maximize() {
  onGui([&] { impl().minimized = false; });
}
bool TabPage::isMinimized() const {
  return onGui([&] { return impl().minimized; });
}
void TabPage::setTabOffset(int x) {
  onGui([&] { impl().tabOffset = x; });
}
void TabPage::handleEvent(const Event& e) {
  Control::handleEvent(e);
}

Menu::Menu(const Ref& parent, const Ref& owner) : Control(Kind::Menu, parent, owner) {}
std::shared_ptr<Menu> Menu::make(const Ref& parent, const Ref& owner) {
  return std::shared_ptr<Menu>(new Menu(parent, owner));
}
// The items live behind itemsMutex_ rather than on the window thread. Items are numbered from 1,
// so the returned number is the new size: the first item added gets 1, the third gets 3.
int Menu::addItem(const std::string& caption, core::Value callback) {
  std::lock_guard lock(itemsMutex_);
  items_.push_back({caption, std::move(callback), false});
  return static_cast<int>(items_.size());
}
// A separator takes an item number like any other, with an empty caption and an empty callback.
int Menu::addSeparator() {
  std::lock_guard lock(itemsMutex_);
  items_.push_back({"", core::Value(), true});
  return static_cast<int>(items_.size());
}
int Menu::itemCount() const {
  std::lock_guard lock(itemsMutex_);
  return static_cast<int>(items_.size());
}
// Any number outside 1 to itemCount, including 0, gives an empty caption.
std::string Menu::itemCaption(int item) const {
  std::lock_guard lock(itemsMutex_);
  if (item < 1 || item > static_cast<int>(items_.size())) return "";
  return items_[static_cast<std::size_t>(item - 1)].caption;
}
bool Menu::isSeparator(int item) const {
  std::lock_guard lock(itemsMutex_);
  return item >= 1 && item <= static_cast<int>(items_.size()) &&
         items_[static_cast<std::size_t>(item - 1)].separator;
}
// Showing the menu always fails with a RuntimeFailure, so isOpen can only report false.
void Menu::popup(const Ref&, Point) {
  throw core::RuntimeFailure("Das Steuerelement Menu gibt es unter Windows noch nicht");
}
bool Menu::isOpen() const {
  return false;
}
void Menu::handleEvent(const Event& e) {
  Control::handleEvent(e);
}

// The text is kept as the caption; the label has neither parent nor owner.
HelpLabel::HelpLabel(const std::string& text) : Control(Kind::HelpLabel, nullptr, nullptr) {
  impl().caption = text;
}
std::shared_ptr<HelpLabel> HelpLabel::make(const std::string& text) {
  return std::shared_ptr<HelpLabel>(new HelpLabel(text));
}

RadioGroup::RadioGroup(const Ref& parent, const Ref& owner) : Control(Kind::RadioGroup, parent, owner) {}
std::shared_ptr<RadioGroup> RadioGroup::make(const Ref& parent, const Ref& owner) {
  return std::shared_ptr<RadioGroup>(new RadioGroup(parent, owner));
}
// Replacing the rows also resets the chosen row to 0, so chosenRow reports 0 until a row is chosen
// again.
void RadioGroup::setRows(const std::vector<std::pair<core::Value, std::string>>& rows) {
  onGui([&] {
    impl().radioRows = rows;
    impl().radioChosen = 0;
  });
}
int RadioGroup::rowCount() const {
  return onGui([&] { return static_cast<int>(impl().radioRows.size()); });
}
// Rows are numbered from 1; a number out of range gives an empty text.
std::string RadioGroup::rowText(int row) const {
  return onGui([&]() -> std::string {
    if (row < 1 || row > static_cast<int>(impl().radioRows.size())) return "";
    return impl().radioRows[static_cast<std::size_t>(row - 1)].second;
  });
}
// Styles are clamped to 0 through 3: a 5 is stored as 3, and a -1 as 0.
void RadioGroup::setStyle(int style) {
  onGui([&] { impl().radioStyle = std::clamp(style, 0, 3); });
}
int RadioGroup::style() const {
  return onGui([&] { return impl().radioStyle; });
}
int RadioGroup::chosenRow() const {
  return onGui([&] { return impl().radioChosen; });
}

TipWindow::TipWindow() : Control(Kind::TipWindow, nullptr, nullptr) {}
std::shared_ptr<TipWindow> TipWindow::make() {
  return std::shared_ptr<TipWindow>(new TipWindow());
}
// The font name is read on the window thread and falls back to "10.Arial" when none is set; the
// measuring runs after that, on the calling thread.
Size TipWindow::measure(const std::string& line) const {
  return textSize(onGui([&] { return impl().font.empty() ? std::string("10.Arial") : impl().font; }), line);
}
void TipWindow::paint(TipDrawing) {}
TipDrawing TipWindow::drawn() const {
  return {};
}

// If the clipboard cannot be opened, nothing happens and no error is reported. Emptying it first
// takes ownership, so the new text replaces every earlier format.
void setClipboardText(const std::string& text) {
  onGui([&] {
    if (!OpenClipboard(nullptr)) return;
    EmptyClipboard();
    const std::wstring shown = detail::wide(text);
    // The block holds the UTF-16 text plus its terminating zero: "ab" needs 3 characters, 6 bytes.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (shown.size() + 1) * sizeof(wchar_t));
    if (memory != nullptr) {
      auto* target = static_cast<wchar_t*>(GlobalLock(memory));
      std::copy(shown.c_str(), shown.c_str() + shown.size() + 1, target);
      GlobalUnlock(memory);
      // Once SetClipboardData succeeds, the system owns the block; it is freed here only when the
      // handover fails.
      if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) GlobalFree(memory);
    }
    CloseClipboard();
  });
}

// Returns an empty text when the clipboard cannot be opened or holds no Unicode text; otherwise
// the UTF-16 text is converted back to Windows-1252.
std::string clipboardText() {
  return onGui([]() -> std::string {
    if (!OpenClipboard(nullptr)) return "";
    std::string text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
      if (auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
        text = detail::narrow(chars);
        GlobalUnlock(data);
      }
    }
    CloseClipboard();
    return text;
  });
}

}  // namespace platform::gui
