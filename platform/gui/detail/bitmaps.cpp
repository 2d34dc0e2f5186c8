// The program's bitmaps and icons, looked up by the system's numbers. The program icon is our
// own drawing, made here by a painter routine at every size asked for, so it stays sharp in a
// title bar (16 pixels) and in a task switcher (64); the framework's icons are drawn the same
// way in icons.cpp. Numbers without a drawing of their own show a numbered placeholder.
#include <QIcon>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include "platform/gui/detail/impl.h"

namespace platform::gui::detail {

namespace {

// A house (the hotel's installation) on a blue tile, with a green badge and an arrow pointing
// down into it: a new version arriving. Drawn on a 64 x 64 grid, scaled to the size asked for.
void paintProgramIcon(QPainter& p, QSize size) {
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size.width() / 64.0, size.height() / 64.0);

  QLinearGradient tile(0, 0, 0, 64);
  tile.setColorAt(0, QColor(0x2E, 0x75, 0xB6));
  tile.setColorAt(1, QColor(0x1F, 0x4E, 0x79));
  p.setPen(Qt::NoPen);
  p.setBrush(tile);
  p.drawRoundedRect(QRectF(1, 1, 62, 62), 11, 11);

  p.setBrush(Qt::white);
  p.drawPolygon(QPolygonF({QPointF(8, 31), QPointF(30, 10), QPointF(52, 31)}));
  p.drawRect(QRectF(14, 30, 32, 22));
  p.setBrush(QColor(0x1F, 0x4E, 0x79));
  p.drawRect(QRectF(26, 38, 9, 14));
  p.drawRect(QRectF(17, 35, 6, 6));

  p.setBrush(QColor(0x2E, 0x9E, 0x4F));
  p.setPen(QPen(Qt::white, 2.5));
  p.drawEllipse(QPointF(47, 47), 14, 14);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  QPainterPath arrow;
  arrow.addPolygon(QPolygonF({QPointF(43.5, 37), QPointF(50.5, 37), QPointF(50.5, 46), QPointF(55, 46),
                              QPointF(47, 55), QPointF(39, 46), QPointF(43.5, 46)}));
  arrow.closeSubpath();
  p.drawPath(arrow);
}

}  // namespace

QPixmap bitmapPlaceholder(int number, QSize size) {
  QPixmap pm(std::max(size.width(), 8), std::max(size.height(), 8));
  pm.fill(QColor(0xDD, 0xE4, 0xEE));
  QPainter p(&pm);
  p.setPen(QColor(0x5A, 0x6B, 0x85));
  p.drawRect(0, 0, pm.width() - 1, pm.height() - 1);
  QFont f = toQFont("7.Arial");
  p.setFont(f);
  p.setPen(Qt::black);
  p.drawText(pm.rect(), Qt::AlignCenter, QString::number(number));
  return pm;
}

QPixmap bitmapPixmap(int number, QSize size) {
  if (hasIcon(number)) return iconPixmap(number, size);
  if (number != bitmap::kProgramIcon) return bitmapPlaceholder(number, size);
  QPixmap pm(std::max(size.width(), 8), std::max(size.height(), 8));
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  paintProgramIcon(p, pm.size());
  return pm;
}

QIcon iconOf(int number) {
  QIcon icon;
  for (int side : {16, 24, 32, 48, 64, 128}) icon.addPixmap(bitmapPixmap(number, QSize(side, side)));
  return icon;
}

}  // namespace platform::gui::detail

namespace platform::gui {

bool hasOwnBitmap(int number) {
  return number == bitmap::kProgramIcon || detail::hasIcon(number);
}

}  // namespace platform::gui
