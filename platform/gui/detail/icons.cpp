// The framework's icons: the bitmap numbers of the button bar, the status line and the spin
// and selection buttons, each drawn here by a painter routine on a 24 x 24 grid and scaled to
// the size asked for. They keep one look: dark outlines, white paper, blue for things, green
// for going on, red for stopping and errors, yellow for warnings.
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>
#include <map>

#include "platform/gui/detail/impl.h"

namespace platform::gui::detail {

namespace {

// The shared palette: kInk is the default outline colour of ink(), kGrey is used for text lines
// and neutral parts, and the rest fill the shapes.
const QColor kInk(0x2B, 0x3A, 0x4A);
const QColor kPaper(0xFF, 0xFF, 0xFF);
const QColor kBlue(0x2E, 0x75, 0xB6);
const QColor kPaleBlue(0xBD, 0xD7, 0xEE);
const QColor kGreen(0x2E, 0x9E, 0x4F);
const QColor kRed(0xC6, 0x28, 0x28);
const QColor kYellow(0xF2, 0xB7, 0x05);
const QColor kGrey(0x8A, 0x96, 0xA3);

// Widths are in 24-grid units and scale with the painter; for example, 1.4 becomes 2.8 pixels in a
// 48-pixel icon. Round joins and caps also make drawPoint give round dots.
QPen ink(double width = 1.4, const QColor& colour = kInk) {
  QPen pen(colour, width);
  pen.setJoinStyle(Qt::RoundJoin);
  pen.setCapStyle(Qt::RoundCap);
  return pen;
}

// Sets brush and pen together; the default pen is a fresh ink() on each call.
void fill(QPainter& p, const QColor& brush, const QPen& pen = ink()) {
  p.setBrush(brush);
  p.setPen(pen);
}

// Turns a brace list of points into a polygon for drawPolygon or drawPolyline.
QPolygonF poly(std::initializer_list<QPointF> points) {
  return QPolygonF(QList<QPointF>(points));
}

// --- parts ----------------------------------------------------------------------------------------

// A sheet of paper with a folded corner.
void page(QPainter& p, QRectF r) {
  // The fold is 30% of the width. For example, a width of 13 gives 3.9: the outline cuts that
  // corner, and the polyline draws the crease down and across from it.
  const double fold = r.width() * 0.3;
  fill(p, kPaper);
  p.drawPolygon(poly({r.topLeft(),
                      {r.right() - fold, r.top()},
                      {r.right(), r.top() + fold},
                      r.bottomRight(),
                      r.bottomLeft()}));
  p.drawPolyline(
      poly({{r.right() - fold, r.top()}, {r.right() - fold, r.top() + fold}, {r.right(), r.top() + fold}}));
}

// Draws the given number of grey lines, step apart. For example, top 7, 3 lines and step 3 give y
// = 7, 10 and 13. It changes the pen but not the brush.
void textLines(QPainter& p, double left, double right, double top, int lines, double step = 3) {
  p.setPen(ink(1.0, kGrey));
  for (int i = 0; i < lines; ++i) p.drawLine(QPointF(left, top + i * step), QPointF(right, top + i * step));
}

void arrow(QPainter& p, QPointF from, QPointF to, const QColor& colour, double width = 2.4) {
  p.setPen(ink(width, colour));
  p.drawLine(from, to);
  // The head length is 2.2 times the width, so a width of 2.2 gives 4.84. Its two barbs lie 0.6
  // radians either side of the shaft, measured back from the tip, and the filled head covers the
  // shaft's end.
  const double angle = std::atan2(to.y() - from.y(), to.x() - from.x());
  const double head = width * 2.2;
  const QPointF a(to.x() - head * std::cos(angle - 0.6), to.y() - head * std::sin(angle - 0.6));
  const QPointF b(to.x() - head * std::cos(angle + 0.6), to.y() - head * std::sin(angle + 0.6));
  fill(p, colour, ink(width * 0.5, colour));
  p.drawPolygon(poly({to, a, b}));
}

void magnifier(QPainter& p, QPointF centre, double radius) {
  // The handle is drawn first, diagonally from 0.7 to 1.6 radii out, so the lens drawn after it
  // covers the handle's inner end.
  p.setPen(ink(2.6, kInk));
  p.drawLine(centre + QPointF(radius * 0.7, radius * 0.7), centre + QPointF(radius * 1.6, radius * 1.6));
  fill(p, kPaleBlue, ink(1.8));
  p.drawEllipse(centre, radius, radius);
}

// The head has radius 3 times scale. The body is a closed dome from 6 times scale left to right,
// with its base 10.5 times scale below the head's centre.
void person(QPainter& p, QPointF head, double scale, const QColor& colour = kBlue) {
  fill(p, colour, ink(1.0));
  p.drawEllipse(head, 3.0 * scale, 3.0 * scale);
  QPainterPath body;
  body.moveTo(head + QPointF(-6 * scale, 10.5 * scale));
  body.cubicTo(head + QPointF(-6 * scale, 4 * scale), head + QPointF(6 * scale, 4 * scale),
               head + QPointF(6 * scale, 10.5 * scale));
  body.closeSubpath();
  p.drawPath(body);
}

// The top-right cut is a fixed 3 units, not scaled with r. The white shutter sits at the top and
// the label at the bottom, both sized as fractions of r.
void floppy(QPainter& p, QRectF r) {
  fill(p, kBlue);
  p.drawPolygon(poly(
      {r.topLeft(), {r.right() - 3, r.top()}, {r.right(), r.top() + 3}, r.bottomRight(), r.bottomLeft()}));
  fill(p, kPaper, ink(1.0));
  p.drawRect(QRectF(r.left() + r.width() * 0.22, r.top(), r.width() * 0.5, r.height() * 0.32));
  p.drawRect(
      QRectF(r.left() + r.width() * 0.18, r.top() + r.height() * 0.55, r.width() * 0.64, r.height() * 0.45));
}

void badge(QPainter& p, QPointF centre, double radius, const QColor& colour) {
  // The outline is the fill colour darkened by QColor::darker(130).
  fill(p, colour, ink(1.2, colour.darker(130)));
  p.drawEllipse(centre, radius, radius);
}

// half is half the length of each bar, so the sign spans 2 times half each way.
void plusSign(QPainter& p, QPointF c, double half, const QColor& colour, double width = 2.2) {
  p.setPen(ink(width, colour));
  p.drawLine(c - QPointF(half, 0), c + QPointF(half, 0));
  p.drawLine(c - QPointF(0, half), c + QPointF(0, half));
}

void minusSign(QPainter& p, QPointF c, double half, const QColor& colour, double width = 2.2) {
  p.setPen(ink(width, colour));
  p.drawLine(c - QPointF(half, 0), c + QPointF(half, 0));
}

void triangle(QPainter& p, QPointF a, QPointF b, QPointF c, const QColor& colour) {
  fill(p, colour, ink(1.0, colour.darker(130)));
  p.drawPolygon(poly({a, b, c}));
}

void letter(QPainter& p, QRectF r, const QString& text, const QColor& colour, double pixels,
            bool bold = true) {
  // The font is chosen by family name; if that family is missing, Qt substitutes another. The
  // pixel size is truncated to an integer.
  QFont f("Liberation Sans");
  f.setPixelSize(static_cast<int>(pixels));
  f.setBold(bold);
  p.setFont(f);
  p.setPen(colour);
  p.drawText(r, Qt::AlignCenter, text);
}

// A fixed door spanning x 11 to 20, shared by icons 138 and 139, whose arrows point into it or out
// of it.
void door(QPainter& p) {
  fill(p, kPaleBlue);
  p.drawRect(QRectF(11, 3, 9, 18));
  fill(p, kInk, ink(0.5));
  p.drawEllipse(QPointF(13, 12), 0.9, 0.9);
}

// --- the icons by number -------------------------------------------------------------------------

using Painter = void (*)(QPainter&);

const std::map<int, Painter>& painters() {
  // Built once on first use. The lambdas capture nothing, so they convert to plain function
  // pointers; each one draws on the 24-unit grid that iconPixmap sets up.
  static const std::map<int, Painter> table = {
      {100, [](QPainter& p) { floppy(p, QRectF(3, 3, 18, 18)); }},  // Daten sichern
      {101,
       [](QPainter& p) {  // Drucken
         fill(p, kPaper);
         p.drawRect(QRectF(7, 3, 10, 7));
         fill(p, kGrey);
         p.drawRoundedRect(QRectF(3, 9, 18, 9), 2, 2);
         fill(p, kPaper);
         p.drawRect(QRectF(7, 14, 10, 7));
         textLines(p, 9, 15, 17, 2);
         fill(p, kGreen, ink(0.5, kGreen));
         p.drawEllipse(QPointF(18, 12), 1.0, 1.0);
       }},
      {102,
       [](QPainter& p) {  // Zurück
         QPainterPath bend;
         bend.moveTo(19, 19);
         bend.cubicTo(19, 9, 14, 8, 6, 8);
         p.setPen(ink(2.6, kBlue));
         p.setBrush(Qt::NoBrush);
         p.drawPath(bend);
         triangle(p, {2, 8}, {9, 3}, {9, 13}, kBlue);
       }},
      {103,
       [](QPainter& p) {  // Druckvorschau
         page(p, QRectF(3, 2, 13, 17));
         textLines(p, 5, 11, 7, 3);
         magnifier(p, QPointF(14, 14), 4.2);
       }},
      {104,
       [](QPainter& p) {  // Kopie
         page(p, QRectF(3, 2, 12, 15));
         page(p, QRectF(9, 7, 12, 15));
         textLines(p, 11, 17, 13, 3);
       }},
      {105,
       [](QPainter& p) {  // Weiter (OK)
         p.setPen(ink(3.4, kGreen));
         p.setBrush(Qt::NoBrush);
         p.drawPolyline(poly({{4, 13}, {10, 19}, {20, 5}}));
       }},
      {106,
       [](QPainter& p) {  // Fenster schließen
         p.setPen(ink(3.2, kRed));
         p.drawLine(QPointF(5, 5), QPointF(19, 19));
         p.drawLine(QPointF(19, 5), QPointF(5, 19));
       }},
      {107,
       [](QPainter& p) {  // Sichern und Zurück
         floppy(p, QRectF(8, 3, 13, 13));
         arrow(p, QPointF(14, 19), QPointF(3, 19), kGreen, 2.2);
       }},
      {108,
       [](QPainter& p) {  // Daten bearbeiten
         page(p, QRectF(3, 3, 13, 17));
         textLines(p, 5, 12, 8, 3);
         fill(p, kYellow);
         p.drawPolygon(poly({{19, 6}, {22, 9}, {12, 19}, {9, 16}}));
         fill(p, kInk, ink(0.8));
         p.drawPolygon(poly({{9, 16}, {12, 19}, {8, 20}}));
       }},
      {109,
       [](QPainter& p) {  // Anzeige neu aufbauen
         p.setPen(ink(2.4, kBlue));
         p.setBrush(Qt::NoBrush);
         // Qt arc angles are in sixteenths of a degree: the two 150-degree arcs leave gaps from 0
         // to 30 and from 180 to 210 degrees, and the two triangles mark the ends as arrowheads.
         p.drawArc(QRectF(4, 4, 16, 16), 30 * 16, 150 * 16);
         p.drawArc(QRectF(4, 4, 16, 16), 210 * 16, 150 * 16);
         triangle(p, {16.5, 1.5}, {21, 7.5}, {14, 8}, kBlue);
         triangle(p, {7.5, 22.5}, {3, 16.5}, {10, 16}, kBlue);
       }},
      {110,
       [](QPainter& p) {  // An den Anfang
         fill(p, kBlue, ink(1.0, kBlue.darker(130)));
         p.drawRect(QRectF(4, 5, 2.5, 14));
         triangle(p, {8, 12}, {19, 5}, {19, 19}, kBlue);
       }},
      {111,
       [](QPainter& p) {
         // Icons 111 and 112 are mirror images about x = 12, and 113 mirrors 110.
         triangle(p, {6, 12}, {18, 5}, {18, 19}, kBlue);
       }},  // zum vorigen
      {112,
       [](QPainter& p) {
         triangle(p, {18, 12}, {6, 5}, {6, 19}, kBlue);
       }},  // zum nächsten
      {113,
       [](QPainter& p) {  // zum letzten
         triangle(p, {16, 12}, {5, 5}, {5, 19}, kBlue);
         fill(p, kBlue, ink(1.0, kBlue.darker(130)));
         p.drawRect(QRectF(17.5, 5, 2.5, 14));
       }},
      {121,
       [](QPainter& p) {  // Vergrößern
         magnifier(p, QPointF(10, 10), 6.5);
         plusSign(p, QPointF(10, 10), 3.5, kInk, 1.8);
       }},
      {122,
       [](QPainter& p) {  // verkleinern
         magnifier(p, QPointF(10, 10), 6.5);
         minusSign(p, QPointF(10, 10), 3.5, kInk, 1.8);
       }},
      {130,
       [](QPainter& p) {  // Brief ablegen
         fill(p, kPaper);
         p.drawRect(QRectF(4, 3, 16, 11));
         p.drawPolyline(poly({{4, 3}, {12, 9}, {20, 3}}));
         fill(p, kGrey);
         p.drawPolygon(poly({{2, 16}, {7, 16}, {9, 18}, {15, 18}, {17, 16}, {22, 16}, {22, 22}, {2, 22}}));
       }},
      {131, [](QPainter& p) { magnifier(p, QPointF(10, 10), 6.5); }},  // Suchen
      {132,
       [](QPainter& p) {  // Automatisch
         badge(p, QPointF(12, 12), 9.5, kBlue);
         letter(p, QRectF(2, 2, 20, 20), "A", kPaper, 13);
       }},
      {133,
       [](QPainter& p) {  // Manuell
         fill(p, kPaper);
         p.drawRoundedRect(QRectF(2.5, 2.5, 19, 19), 3, 3);
         letter(p, QRectF(2, 2, 20, 20), "M", kBlue, 13);
       }},
      {134,
       [](QPainter& p) {  // Preis fixieren
         fill(p, kYellow);
         p.drawPolygon(poly({{3, 8}, {8, 3}, {21, 3}, {21, 13}, {8, 13}}));
         fill(p, kPaper, ink(1.0));
         p.drawEllipse(QPointF(8, 8), 1.4, 1.4);
         fill(p, kInk, ink(1.0));
         p.drawRect(QRectF(12, 16, 9, 6));
         p.setBrush(Qt::NoBrush);
         p.setPen(ink(1.5));
         // The span from 0 to 180 degrees draws the upper half of the ellipse.
         p.drawArc(QRectF(13.5, 11.5, 6, 8), 0, 180 * 16);
       }},
      {135,
       [](QPainter& p) {  // Optionen
         QPainterPath cog;
         for (int i = 0; i < 8; ++i) {
           // The angle steps by 45 degrees, giving eight teeth. Each tooth is 3.6 wide and reaches
           // from 10 to 5 units above the centre before rotation about (12,12).
           const double a = i * M_PI / 4;
           QPainterPath tooth;
           tooth.addRect(QRectF(-1.8, -10, 3.6, 5));
           cog.addPath(QTransform().translate(12, 12).rotateRadians(a).map(tooth));
         }
         cog.addEllipse(QPointF(12, 12), 7, 7);
         fill(p, kGrey);
         // simplified() merges the teeth and the disc into a single outline, so no lines are drawn
         // where they overlap.
         p.drawPath(cog.simplified());
         fill(p, kPaper);
         p.drawEllipse(QPointF(12, 12), 2.8, 2.8);
       }},
      {136,
       [](QPainter& p) {  // Datei öffnen
         fill(p, kYellow.darker(115));
         p.drawPolygon(poly({{2, 5}, {8, 5}, {10, 7}, {19, 7}, {19, 19}, {2, 19}}));
         fill(p, kYellow);
         p.drawPolygon(poly({{5, 11}, {22, 11}, {19, 19}, {2, 19}}));
       }},
      {137,
       [](QPainter& p) {  // Löschen
         fill(p, kGrey);
         p.drawRect(QRectF(4, 5, 16, 2.5));
         p.drawRect(QRectF(9, 2.5, 6, 2.5));
         fill(p, kPaper);
         p.drawPolygon(poly({{6, 8}, {18, 8}, {17, 21}, {7, 21}}));
         p.setPen(ink(1.0, kGrey));
         for (double x : {9.5, 12.0, 14.5}) p.drawLine(QPointF(x, 10.5), QPointF(x, 18.5));
       }},
      {138,
       [](QPainter& p) {  // Anmelden
         door(p);
         arrow(p, QPointF(2, 12), QPointF(10, 12), kGreen, 2.2);
       }},
      {139,
       [](QPainter& p) {  // Abmelden
         door(p);
         arrow(p, QPointF(12, 12), QPointF(3, 12), kRed, 2.2);
       }},
      {140,
       [](QPainter& p) {  // Hilfe
         badge(p, QPointF(12, 12), 9.5, kBlue);
         letter(p, QRectF(2, 2, 20, 20), "?", kPaper, 15);
       }},
      {141,
       [](QPainter& p) {  // leer machen
         fill(p, QColor(0xF4, 0x8F, 0xB1));
         p.drawPolygon(poly({{9, 20}, {3, 14}, {13, 4}, {21, 12}, {13, 20}}));
         fill(p, kPaper);
         p.drawPolygon(poly({{9, 20}, {3, 14}, {7, 10}, {15, 18}, {13, 20}}));
         p.setPen(ink(1.2, kGrey));
         p.drawLine(QPointF(13, 21.5), QPointF(22, 21.5));
       }},
      {142,
       [](QPainter& p) {  // Voriger Gast
         person(p, QPointF(15, 6), 1.05);
         arrow(p, QPointF(10, 19), QPointF(2, 19), kBlue, 2.0);
       }},
      {143,
       [](QPainter& p) {  // Die letzten 10 Gäste
         person(p, QPointF(7, 6), 0.85, kPaleBlue);
         person(p, QPointF(11, 8), 0.95);
         fill(p, kPaper, ink(1.0));
         p.drawRoundedRect(QRectF(12, 13, 11, 9), 2, 2);
         // The text is drawn at 8 pixels to fit the 11-by-9 box.
         letter(p, QRectF(12, 13, 11, 9), "10", kInk, 8);
       }},
      {144,
       [](QPainter& p) {  // Absenden
         fill(p, kPaper);
         p.drawPolygon(poly({{2, 11}, {22, 3}, {15, 21}, {11, 14}}));
         fill(p, kPaleBlue);
         p.drawPolygon(poly({{11, 14}, {22, 3}, {12, 19}}));
       }},
      {145, [](QPainter& p) { person(p, QPointF(12, 7), 1.4); }},  // Gast zeigen
      {146,
       [](QPainter& p) {  // Anzeigen
         QPainterPath eye;
         eye.moveTo(2, 12);
         eye.quadTo(12, 2, 22, 12);
         eye.quadTo(12, 22, 2, 12);
         fill(p, kPaper);
         p.drawPath(eye);
         fill(p, kBlue, ink(1.0));
         p.drawEllipse(QPointF(12, 12), 3.8, 3.8);
         fill(p, kInk, ink(0.5));
         p.drawEllipse(QPointF(12, 12), 1.5, 1.5);
       }},
      {147,
       [](QPainter& p) {  // Datei
         page(p, QRectF(5, 2, 14, 20));
         textLines(p, 7, 16, 9, 4);
       }},
      {148,
       [](QPainter& p) {  // Dokumente zum Gast zeigen
         page(p, QRectF(2, 2, 13, 18));
         textLines(p, 4, 11, 8, 3);
         person(p, QPointF(17, 12), 0.85);
       }},
      {149,
       [](QPainter& p) {  // Dokumente zum Gast erstellen
         page(p, QRectF(2, 2, 13, 18));
         textLines(p, 4, 11, 8, 3);
         badge(p, QPointF(17, 17), 5.5, kGreen);
         plusSign(p, QPointF(17, 17), 3, kPaper, 1.8);
       }},
      {150,
       [](QPainter& p) {  // Fehler
         badge(p, QPointF(12, 12), 9.5, kRed);
         p.setPen(ink(2.6, kPaper));
         p.drawLine(QPointF(8, 8), QPointF(16, 16));
         p.drawLine(QPointF(16, 8), QPointF(8, 16));
       }},
      {151,
       [](QPainter& p) {  // Warnung
         fill(p, kYellow, ink(1.2, kYellow.darker(150)));
         p.drawPolygon(poly({{12, 2.5}, {22, 20.5}, {2, 20.5}}));
         p.setPen(ink(2.4, kInk));
         p.drawLine(QPointF(12, 8.5), QPointF(12, 14));
         // With the round cap of ink(), this point becomes a dot 2.4 units across.
         p.drawPoint(QPointF(12, 17.5));
       }},
      {152,
       [](QPainter& p) {  // Information
         badge(p, QPointF(12, 12), 9.5, kBlue);
         p.setPen(ink(2.6, kPaper));
         p.drawLine(QPointF(12, 10.5), QPointF(12, 17));
         p.drawPoint(QPointF(12, 6.8));
       }},
      {160,
       [](QPainter& p) {  // Auswahl
         fill(p, kPaper);
         p.drawRect(QRectF(2.5, 3.5, 19, 17));
         textLines(p, 5, 12, 8, 3, 4);
         triangle(p, {14, 10}, {20, 10}, {17, 14}, kInk);
       }},
      {161,
       [](QPainter& p) {  // Entfernen
         badge(p, QPointF(12, 12), 9.5, kRed);
         minusSign(p, QPointF(12, 12), 5, kPaper, 2.8);
       }},
      {164,
       [](QPainter& p) {
         triangle(p, {12, 6}, {20, 17}, {4, 17}, kInk);
       }},  // Spin: aufwärts
      {165,
       [](QPainter& p) {
         triangle(p, {12, 18}, {20, 7}, {4, 7}, kInk);
       }},  // Spin: abwärts
  };
  return table;
}

}  // namespace

bool hasIcon(int number) {
  // Only numbers in the painter table count; bitmapPixmap handles the program icon and the
  // placeholders separately.
  return painters().count(number) > 0;
}

QPixmap iconPixmap(int number, QSize size) {
  // At least 8 by 8 pixels and transparent. An unknown number returns this blank pixmap, not a
  // placeholder.
  QPixmap pm(std::max(size.width(), 8), std::max(size.height(), 8));
  pm.fill(Qt::transparent);
  auto found = painters().find(number);
  if (found == painters().end()) return pm;
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  // Square on the 24 grid, centred in the space given.
  const double side = std::min(pm.width(), pm.height());
  p.translate((pm.width() - side) / 2, (pm.height() - side) / 2);
  p.scale(side / 24.0, side / 24.0);
  // Each pixmap gets a fresh painter, so pen and brush settings never carry over from one icon to
  // the next.
  found->second(p);
  return pm;
}

}  // namespace platform::gui::detail
