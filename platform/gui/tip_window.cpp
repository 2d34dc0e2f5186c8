/*
 * Draws the tooltip pop-up from a TipDrawing kept in its Qt widget. TipWindow's methods do their
 * Qt work through onGui. paint stores the drawing in the widget and asks for a repaint, drawn
 * copies it back, and measure uses the widget's font. Each later paintEvent draws from the stored
 * drawing. buildTipWindow makes the widget so that showing it does not activate it.
 */
#include "platform/gui/tip_window.h"

#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

#include "platform/gui/detail/bridge.h"
#include "platform/gui/detail/impl.h"

namespace platform::gui {

using detail::onGui;

namespace {

class TipWidget : public QWidget {
 public:
  using QWidget::QWidget;
  TipDrawing drawing;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QColor text = detail::qcolour(drawing.textColour).value_or(Qt::black);
    p.fillRect(rect(), detail::qcolour(drawing.fillColour).value_or(Qt::white));
    p.setPen(text);
    p.setBrush(Qt::NoBrush);
    // Shrinking by one pixel keeps the outline's right and bottom edges inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setFont(font());
    const QFontMetrics fm(font());
    for (const TipLine& line : drawing.lines) {
      // The line's lower left corner is counted from the bottom; the text sits on its baseline.
      const int baseline = height() - line.pos.y - fm.descent();
      p.drawText(QPoint(line.pos.x, baseline), detail::qs(line.text));
    }
  }
};

TipWidget* tipWidget(const Control& c) {
  // The cast yields null when the widget is absent or of another type, so paint then does nothing
  // and drawn returns an empty drawing.
  return dynamic_cast<TipWidget*>(c.impl().widget.data());
}

}  // namespace

namespace detail {
QWidget* buildTipWindow(QWidget* parent) {
  auto* w = new TipWidget(parent);
  w->setAttribute(Qt::WA_ShowWithoutActivating);
  return w;
}
}  // namespace detail

TipWindow::TipWindow() : Control(Kind::TipWindow, nullptr, nullptr) {}

std::shared_ptr<TipWindow> TipWindow::make() {
  return std::shared_ptr<TipWindow>(new TipWindow());
}

Size TipWindow::measure(const std::string& line) const {
  return onGui([&] {
    QWidget* w = impl().widget;
    // Before the widget exists, the font stored on the control is used instead.
    const QFontMetrics fm(w != nullptr ? w->font() : detail::toQFont(impl().font));
    return Size{fm.horizontalAdvance(detail::qs(line)), fm.height()};
  });
}

void TipWindow::paint(TipDrawing drawing) {
  onGui([&] {
    if (TipWidget* w = tipWidget(*this)) {
      w->drawing = std::move(drawing);
      w->update();
    }
  });
}

TipDrawing TipWindow::drawn() const {
  return onGui([&] {
    TipWidget* w = tipWidget(*this);
    return w != nullptr ? w->drawing : TipDrawing{};
  });
}

}  // namespace platform::gui
