// Radio groups and the state captions of check boxes.
#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QResizeEvent>
#include <algorithm>

#include "core/text.h"
#include "platform/gui/control.h"
#include "platform/gui/detail/bridge.h"
#include "platform/gui/detail/impl.h"

namespace platform::gui {

using detail::onGui;

namespace detail {

namespace {

// Height of each button in the stacked styles, and the height of the single row in style 3.
constexpr int kRowHeight = 20;
constexpr int kTitleHeight = 16;  // room for the frame's title above the first row

// The buttons lie directly on this window (so the toolkit keeps them exclusive); the frame, when
// the style has one, is a window below them that fills it.
class RadioGroupWidget : public QWidget {
 public:
  explicit RadioGroupWidget(QWidget* parent) : QWidget(parent), frame(new QGroupBox(this)) {}
  QGroupBox* frame;
  std::vector<QRadioButton*> buttons;
  // As arrange reads it: 0 is a flat frame, 1 a full frame, 3 one row without a frame, and any
  // other value a stack without a frame.
  int style = 1;

  // For a framed style, button i gets y = 16 + 20·i, x = 10 and the width less 14. In style 3 the
  // width is shared out evenly: 300 pixels for 3 buttons gives 100 each.
  void arrange() {
    const bool framed = style == 0 || style == 1;
    frame->setVisible(framed);
    frame->setFlat(style == 0);
    frame->setGeometry(0, 0, width(), height());
    const int n = static_cast<int>(buttons.size());
    for (int i = 0; i < n; ++i) {
      QRadioButton* b = buttons[static_cast<std::size_t>(i)];
      if (style == 3) {
        const int w = n > 0 ? width() / n : width();
        b->setGeometry(i * w, 0, w, std::min(height(), kRowHeight));
      } else {
        const int top = framed ? kTitleHeight : 0;
        b->setGeometry(framed ? 10 : 0, top + i * kRowHeight, width() - (framed ? 14 : 0), kRowHeight);
      }
    }
  }

 protected:
  void resizeEvent(QResizeEvent*) override { arrange(); }
};

RadioGroupWidget* groupWidget(const Control& c) {
  return dynamic_cast<RadioGroupWidget*>(c.impl().widget.data());
}

// Texts match when they are equal apart from trailing spaces, so "A  " matches "A". Values of
// different types never match.
bool sameKey(const core::Value& a, const core::Value& b) {
  if (a.isText() && b.isText()) return core::rtrim(a.text()) == core::rtrim(b.text());
  if (a.isNumber() && b.isNumber()) return a.number() == b.number();
  if (a.isLogical() && b.isLogical()) return a.logical() == b.logical();
  if (a.isDate() && b.isDate()) return a.date() == b.date();
  return false;
}

// Exclusivity is lifted for each button while it is set, so a choice of 0, or one out of range,
// leaves every button clear.
void showChosen(Control& c) {
  RadioGroupWidget* g = groupWidget(c);
  if (g == nullptr) return;
  const int chosen = c.impl().radioChosen;
  for (std::size_t i = 0; i < g->buttons.size(); ++i) {
    QRadioButton* b = g->buttons[i];
    // Exclusive buttons cannot all be cleared while exclusive.
    b->setAutoExclusive(false);
    b->setChecked(static_cast<int>(i) + 1 == chosen);
    b->setAutoExclusive(true);
  }
}

// Any old buttons are deleted and one button is built for each row. Each click handler holds only
// a weak pointer, so a click after the control is gone does nothing. Otherwise the click records
// the 1-based row and posts kActivate with it.
void fillButtons(Control& c) {
  RadioGroupWidget* g = groupWidget(c);
  if (g == nullptr) return;
  auto& m = c.impl();
  for (QRadioButton* b : g->buttons) delete b;
  g->buttons.clear();
  std::weak_ptr<Control> weak = c.self();
  for (std::size_t i = 0; i < m.radioRows.size(); ++i) {
    auto* b = new QRadioButton(qs(m.radioRows[i].second), g);
    b->setMouseTracking(true);
    const int row = static_cast<int>(i) + 1;
    QObject::connect(b, &QRadioButton::clicked, g, [weak, row] {
      if (auto control = weak.lock()) {
        control->impl().radioChosen = row;
        control->postEvent(ev::kActivate, row);
      }
    });
    b->show();
    g->buttons.push_back(b);
  }
}

}  // namespace

// The widget must be stored in impl before fillButtons, because fillButtons finds the group
// through impl().widget.
QWidget* buildRadioGroup(Control& c, QWidget* parent) {
  auto* g = new RadioGroupWidget(parent);
  g->style = c.impl().radioStyle;
  c.impl().widget = g;
  fillButtons(c);
  applyRadioGroup(c);
  return g;
}

// The frame shows the caption only in the framed styles (0 and 1). Each button takes the group's
// font and follows tabStop for keyboard focus.
void applyRadioGroup(Control& c) {
  RadioGroupWidget* g = groupWidget(c);
  if (g == nullptr) return;
  auto& m = c.impl();
  g->style = m.radioStyle;
  g->frame->setTitle(m.radioStyle <= 1 ? qs(m.caption) : QString());
  for (QRadioButton* b : g->buttons) {
    b->setFont(g->font());
    b->setFocusPolicy(m.tabStop ? Qt::StrongFocus : Qt::ClickFocus);
  }
  showChosen(c);
  g->arrange();
}

// No valid choice gives an empty value.
core::Value radioValue(const Control& c) {
  const auto& m = c.impl();
  if (m.radioChosen < 1 || m.radioChosen > static_cast<int>(m.radioRows.size())) return {};
  return m.radioRows[static_cast<std::size_t>(m.radioChosen - 1)].first;
}

// The first row whose key matches by sameKey is chosen. With no match, nothing is chosen and every
// button is cleared.
void setRadioValue(Control& c, const core::Value& v) {
  auto& m = c.impl();
  m.radioChosen = 0;
  for (std::size_t i = 0; i < m.radioRows.size(); ++i)
    if (sameKey(m.radioRows[i].first, v)) {
      m.radioChosen = static_cast<int>(i) + 1;
      break;
    }
  showChosen(c);
}

// The plain caption is used only when both state captions are empty. Otherwise the state's own
// caption is used, even if that one is empty.
QString checkBoxText(const Control& c, bool checked) {
  const auto& m = c.impl();
  if (m.checkedCaption.empty() && m.uncheckedCaption.empty()) return qs(m.caption);
  return qs(checked ? m.checkedCaption : m.uncheckedCaption);
}

}  // namespace detail

RadioGroup::RadioGroup(const Ref& parent, const Ref& owner) : Control(Kind::RadioGroup, parent, owner) {}
std::shared_ptr<RadioGroup> RadioGroup::make(const Ref& parent, const Ref& owner) {
  return std::shared_ptr<RadioGroup>(new RadioGroup(parent, owner));
}

// New rows drop the previous choice, so no button starts checked.
void RadioGroup::setRows(const std::vector<std::pair<core::Value, std::string>>& rows) {
  onGui([&] {
    impl().radioRows = rows;
    impl().radioChosen = 0;
    detail::fillButtons(*this);
    detail::applyRadioGroup(*this);
  });
}
int RadioGroup::rowCount() const {
  return onGui([&] { return static_cast<int>(impl().radioRows.size()); });
}
std::string RadioGroup::rowText(int row) const {
  return onGui([&]() -> std::string {
    if (row < 1 || row > static_cast<int>(impl().radioRows.size())) return "";
    return impl().radioRows[static_cast<std::size_t>(row - 1)].second;
  });
}
// Styles outside 0..3 are clamped to the nearest end.
void RadioGroup::setStyle(int style) {
  onGui([&] {
    impl().radioStyle = std::clamp(style, 0, 3);
    detail::applyRadioGroup(*this);
  });
}
int RadioGroup::style() const {
  return onGui([&] { return impl().radioStyle; });
}
int RadioGroup::chosenRow() const {
  return onGui([&] { return impl().radioChosen; });
}

// applyCaption is called so the text shown follows the new captions.
void CheckBox::setStateCaptions(const std::string& checked, const std::string& unchecked) {
  onGui([&] {
    impl().checkedCaption = checked;
    impl().uncheckedCaption = unchecked;
    detail::applyCaption(*this);
  });
}

}  // namespace platform::gui
