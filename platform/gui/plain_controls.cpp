// Statics, push buttons, edits, combo boxes, check boxes and spin buttons.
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

// --- Static and the plain controls ----------------------------------------------------------------

Static::Static(const Ref& parent, const Ref& owner) : Control(Kind::Static, parent, owner) {}
std::shared_ptr<Static> Static::make(const Ref& parent, const Ref& owner) {
  return std::shared_ptr<Static>(new Static(parent, owner));
}

// Type and options both feed applyStaticLook, so each setter reapplies the whole look.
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
// applyAutoSize resizes the widget from the new setting.
void Static::setAutoSize(bool on) {
  onGui([&] {
    impl().autoSize = on;
    detail::applyAutoSize(*this);
  });
}
bool Static::autoSize() const {
  return onGui([&] { return impl().autoSize; });
}

// Push buttons, edits, combo boxes, check boxes and spin buttons start as tab stops; a Static does
// not.
PushButton::PushButton(const Ref& parent, const Ref& owner) : Control(Kind::PushButton, parent, owner) {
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
// Each of the edit's setters stores its field and then calls applyEditable, which brings the
// widget in line.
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
void SingleLineEdit::setAlignment(int alignment) {
  onGui([&] {
    impl().alignment = alignment;
    detail::applyEditable(*this);
  });
}
// Only stored: no widget property changes here.
void SingleLineEdit::setAutoTab(bool on) {
  onGui([&] { impl().autoTab = on; });
}
namespace {
// The edit part: a single-line edit itself, or the entry part of a combo box.
QLineEdit* editPartOf(const Control& c) {
  // No widget yet gives null. A combo box gives its entry part, which Qt leaves null when the box
  // is not editable.
  QWidget* w = c.impl().widget.data();
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e;
  if (auto* box = qobject_cast<QComboBox*>(w)) return box->lineEdit();
  return nullptr;
}

// Qt's 0-based positions become 1-based, with the end exclusive. With "hello" and "ell" selected,
// selectionStart is 1, so the result is {2, 5}. With no selection and the cursor after "hel"
// (position 3), it is {4, 4}. Without an edit part it is {1, 1}.
std::pair<int, int> markedIn(const Control& c) {
  return onGui([&]() -> std::pair<int, int> {
    QLineEdit* e = editPartOf(c);
    if (e == nullptr) return {1, 1};
    if (e->hasSelectedText()) {
      int start = e->selectionStart() + 1;
      return {start, start + static_cast<int>(e->selectedText().size())};
    }
    return {e->cursorPosition() + 1, e->cursorPosition() + 1};
  });
}

// The reverse of markedIn: both ends are made 0-based and clamped to the text. For length 5, start
// 2 and end 10, this gives from 1 and to 5, so four characters are selected. An end at or before
// the start only places the cursor at the start.
void markIn(const Control& c, int start, int end) {
  onGui([&] {
    QLineEdit* e = editPartOf(c);
    if (e == nullptr) return;
    const int length = static_cast<int>(e->text().size());
    int from = std::clamp(start - 1, 0, length);
    int to = std::clamp(end - 1, 0, length);
    if (to > from)
      e->setSelection(from, to - from);
    else
      e->setCursorPosition(from);
  });
}
}  // namespace

std::pair<int, int> SingleLineEdit::marked() const {
  return markedIn(*this);
}
void SingleLineEdit::setMarked(int start, int end) {
  markIn(*this, start, end);
}

MultiLineEdit::MultiLineEdit(const Ref& parent, const Ref& owner)
    : Control(Kind::MultiLineEdit, parent, owner) {
  impl().tabStop = true;
}
std::shared_ptr<MultiLineEdit> MultiLineEdit::make(const Ref& parent, const Ref& owner) {
  return std::shared_ptr<MultiLineEdit>(new MultiLineEdit(parent, owner));
}
void MultiLineEdit::setEditable(bool on) {
  onGui([&] {
    impl().editable = on;
    detail::applyEditable(*this);
  });
}
bool MultiLineEdit::editable() const {
  return onGui([&] { return impl().editable; });
}
void MultiLineEdit::setHorizontalScroll(bool on) {
  onGui([&] {
    impl().hScroll = on;
    detail::applyEditable(*this);
  });
}
// With a plain-text widget, the text goes in at the cursor. settingText is raised around the
// insertion so the widget's change handling can tell the program's own change from typing. Without
// a widget, the text is appended to the stored text.
void MultiLineEdit::insert(const std::string& text) {
  onGui([&] {
    if (auto* e = qobject_cast<QPlainTextEdit*>(impl().widget.data())) {
      impl().settingText = true;
      e->insertPlainText(detail::qs(text));
      impl().settingText = false;
    } else
      impl().text += text;
  });
}

ComboBox::ComboBox(const Ref& parent, const Ref& owner) : Control(Kind::ComboBox, parent, owner) {
  impl().tabStop = true;
}
std::shared_ptr<ComboBox> ComboBox::make(const Ref& parent, const Ref& owner) {
  return std::shared_ptr<ComboBox>(new ComboBox(parent, owner));
}
void ComboBox::setEditable(bool on) {
  onGui([&] {
    impl().editable = on;
    detail::applyEditable(*this);
  });
}
bool ComboBox::editable() const {
  return onGui([&] { return impl().editable; });
}
void ComboBox::setBufferLength(int length) {
  onGui([&] {
    impl().bufferLength = length;
    detail::applyEditable(*this);
  });
}
int ComboBox::bufferLength() const {
  return onGui([&] { return impl().bufferLength; });
}
void ComboBox::setAutoTab(bool on) {
  onGui([&] { impl().autoTab = on; });
}
std::pair<int, int> ComboBox::marked() const {
  return markedIn(*this);
}
void ComboBox::setMarked(int start, int end) {
  markIn(*this, start, end);
}
void ComboBox::setComboType(int type) {
  onGui([&] {
    impl().comboType = type;
    detail::applyEditable(*this);
  });
}
int ComboBox::comboType() const {
  return onGui([&] { return impl().comboType; });
}
// Signals are blocked so that adding an item posts no events. Qt makes the first item added to an
// empty box current; when nothing is selected, the index is set back to -1 and the entry text is
// restored. The result is the new item's 1-based number.
int ComboBox::addItem(const std::string& text) {
  return onGui([&] {
    impl().items.push_back(text);
    if (auto* c = qobject_cast<QComboBox*>(impl().widget.data())) {
      const QSignalBlocker quiet(c);
      const QString entry = c->currentText();
      c->addItem(detail::qs(text));
      // Adding an item selects nothing: the entry part keeps what it showed.
      if (impl().selected == 0) {
        c->setCurrentIndex(-1);
        if (c->isEditable()) c->setEditText(entry);
      }
    }
    return static_cast<int>(impl().items.size());
  });
}
// Clearing also drops the selection, so a later addItem keeps the entry text.
void ComboBox::clearItems() {
  onGui([&] {
    impl().items.clear();
    impl().selected = 0;
    if (auto* c = qobject_cast<QComboBox*>(impl().widget.data())) {
      const QSignalBlocker quiet(c);
      c->clear();
    }
  });
}
int ComboBox::itemCount() const {
  return onGui([&] { return static_cast<int>(impl().items.size()); });
}
// Out of range gives an empty string.
std::string ComboBox::itemText(int item) const {
  return onGui([&]() -> std::string {
    if (item < 1 || item > static_cast<int>(impl().items.size())) return "";
    return impl().items[static_cast<std::size_t>(item - 1)];
  });
}
// Any number outside 1..count means no selection (0), and an index of -1 clears the box's choice.
// Signals are blocked, so no event follows.
void ComboBox::selectItem(int item) {
  onGui([&] {
    const int count = static_cast<int>(impl().items.size());
    impl().selected = (item >= 1 && item <= count) ? item : 0;
    if (auto* c = qobject_cast<QComboBox*>(impl().widget.data())) {
      const QSignalBlocker quiet(c);
      c->setCurrentIndex(impl().selected - 1);
    }
  });
}
// With a widget, its current index wins over the stored value, since the operator may have picked
// another item. With nothing picked, the result is empty.
std::vector<int> ComboBox::selectedItems() const {
  return onGui([&]() -> std::vector<int> {
    int selected = impl().selected;
    if (auto* c = qobject_cast<QComboBox*>(impl().widget.data())) selected = c->currentIndex() + 1;
    if (selected <= 0) return {};
    return {selected};
  });
}

CheckBox::CheckBox(const Ref& parent, const Ref& owner) : Control(Kind::CheckBox, parent, owner) {
  impl().tabStop = true;
}
std::shared_ptr<CheckBox> CheckBox::make(const Ref& parent, const Ref& owner) {
  return std::shared_ptr<CheckBox>(new CheckBox(parent, owner));
}

SpinButton::SpinButton(const Ref& parent, const Ref& owner) : Control(Kind::SpinButton, parent, owner) {
  impl().tabStop = true;
}
std::shared_ptr<SpinButton> SpinButton::make(const Ref& parent, const Ref& owner) {
  return std::shared_ptr<SpinButton>(new SpinButton(parent, owner));
}
// The value is clamped to [minimum, max(minimum, maximum)], so reversed limits pin it to the
// minimum. With limits 10 and 5, a value of 7 becomes 10.
void SpinButton::setLimits(double minimum, double maximum) {
  onGui([&] {
    impl().spinMin = minimum;
    impl().spinMax = maximum;
    impl().spinValue = std::clamp(impl().spinValue, minimum, std::max(minimum, maximum));
    detail::applyEditable(*this);
  });
}
std::pair<double, double> SpinButton::limits() const {
  return onGui([&] { return std::make_pair(impl().spinMin, impl().spinMax); });
}
void SpinButton::setEditable(bool on) {
  onGui([&] {
    impl().editable = on;
    detail::applyEditable(*this);
  });
}
bool SpinButton::editable() const {
  return onGui([&] { return impl().editable; });
}
void SpinButton::setFastSpin(bool on) {
  onGui([&] {
    impl().fastSpin = on;
    detail::applyEditable(*this);
  });
}
// Only stored; nothing on the widget changes here.
void SpinButton::setMaster(const Ref& master) {
  onGui([&] { impl().master = master; });
}

}  // namespace platform::gui
