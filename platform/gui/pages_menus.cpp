// Tab pages, pop-up menus, help labels and the file-open dialog.
#include "platform/gui/control.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSpinBox>
#include <algorithm>
#include <atomic>

#include "core/failure.h"
#include "core/text.h"
#include "platform/gui/codes.h"
#include "platform/gui/detail/bridge.h"
#include "platform/gui/detail/impl.h"
#include "platform/gui/events.h"

namespace platform::gui {

using detail::onGui;

// --- tab page, menu, help label, file dialog ----------------------------------------------------------

TabPage::TabPage(const Ref& parent, const Ref& owner) : Control(Kind::TabPage, parent, owner) {}
std::shared_ptr<TabPage> TabPage::make(const Ref& parent, const Ref& owner) {
  return std::shared_ptr<TabPage>(new TabPage(parent, owner));
}
// Sets the flag on the window thread and lets applyMask bring the page's widget in line with it.
void TabPage::minimize() {
  onGui([&] {
    impl().minimized = true;
    detail::applyMask(*this);
  });
}
// Makes this page the one shown: every other TabPage child of the same parent is minimized first,
// then this one is restored and raised above them. Children of other kinds are left alone, and a
// page without a parent changes only itself.
void TabPage::maximize() {
  onGui([&] {
    if (Ref p = parent()) {
      for (auto& sibling : p->impl().children) {
        if (sibling.get() == this || sibling->kind() != Kind::TabPage) continue;
        sibling->impl().minimized = true;
        detail::applyMask(*sibling);
      }
    }
    impl().minimized = false;
    detail::applyMask(*this);
    // Raising matters because the minimized siblings still exist; without it an earlier page could
    // stay on top.
    if (impl().widget) impl().widget->raise();
  });
}
bool TabPage::isMinimized() const {
  return onGui([&] { return impl().minimized; });
}
// The offset is used when the caption is laid out, so the caption is applied again at once.
void TabPage::setTabOffset(int x) {
  onGui([&] {
    impl().tabOffset = x;
    detail::applyCaption(*this);
  });
}
// A tab activation maximizes the page only when no callback is set for that code; with a callback,
// the base class passes the event on and the page does not change here.
void TabPage::handleEvent(const Event& e) {
  if (e.code == ev::kTabActivate && !handler(e.code).isCallback()) {
    maximize();
    return;
  }
  Control::handleEvent(e);
}

Menu::Menu(const Ref& parent, const Ref& owner) : Control(Kind::Menu, parent, owner) {}
std::shared_ptr<Menu> Menu::make(const Ref& parent, const Ref& owner) {
  return std::shared_ptr<Menu>(new Menu(parent, owner));
}
// Items live under itemsMutex_ rather than on the window thread, so any thread may add them. The
// result is the new item's 1-based number, which is the count after adding.
int Menu::addItem(const std::string& caption, core::Value callback) {
  std::lock_guard lock(itemsMutex_);
  items_.push_back({caption, std::move(callback), false});
  return static_cast<int>(items_.size());
}
// A separator takes an item number too, so the numbers of later items count it.
int Menu::addSeparator() {
  std::lock_guard lock(itemsMutex_);
  items_.push_back({"", core::Value(), true});
  return static_cast<int>(items_.size());
}
int Menu::itemCount() const {
  std::lock_guard lock(itemsMutex_);
  return static_cast<int>(items_.size());
}
// Out of range, including 0, gives an empty caption.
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
// Captions and separator flags are copied under the lock, so the window thread builds the menu
// from a snapshot and never takes itemsMutex_. The menu is created first if it has not been.
void Menu::popup(const Ref& over, Point pos) {
  std::vector<std::pair<std::string, bool>> items;
  {
    std::lock_guard lock(itemsMutex_);
    for (const auto& item : items_) items.emplace_back(item.caption, item.separator);
  }
  if (!isCreated()) create();
  onGui([&] { detail::popupMenu(*this, over, pos, items); });
}
bool Menu::isOpen() const {
  return onGui([&] { return impl().menuOpen; });
}
// mp1 carries the 1-based item number. The callback is looked up under the lock but called after
// it is released, so the callback may add items to this menu without locking the mutex twice. The
// base class sees the event in every case.
void Menu::handleEvent(const Event& e) {
  if (e.code == ev::kActivate && e.mp1.isNumber()) {
    core::Value cb;
    {
      std::lock_guard lock(itemsMutex_);
      long item = e.mp1.integer();
      if (item >= 1 && item <= static_cast<long>(items_.size()))
        cb = items_[static_cast<std::size_t>(item - 1)].callback;
    }
    if (cb.isCallback()) cb.call({e.mp1, core::Value(), core::Value(self())});
  }
  Control::handleEvent(e);
}

HelpLabel::HelpLabel(const std::string& text) : Control(Kind::HelpLabel, nullptr, nullptr) {
  impl().caption = text;
}
std::shared_ptr<HelpLabel> HelpLabel::make(const std::string& text) {
  return std::shared_ptr<HelpLabel>(new HelpLabel(text));
}

FileDialog::FileDialog(const Ref& parent, const Ref& owner) : Control(Kind::FileDialog, parent, owner) {}
std::shared_ptr<FileDialog> FileDialog::make(const Ref& parent, const Ref& owner) {
  return std::shared_ptr<FileDialog>(new FileDialog(parent, owner));
}

// Width is the widest line and height is the font's line height times the line count. For example,
// "ab\ncd\n" splits into three parts, the last one empty, so it counts as three lines. Empty text
// still splits into one empty line: width 0, one line high.
Size textSize(const std::string& font, const std::string& text) {
  return onGui([&] {
    const QFontMetrics fm(detail::toQFont(font));
    int width = 0;
    int lines = 0;
    for (const QString& line : detail::qs(text).split(QLatin1Char('\n'))) {
      width = std::max(width, fm.horizontalAdvance(line));
      ++lines;
    }
    return Size{width, fm.height() * std::max(1, lines)};
  });
}

}  // namespace platform::gui
