// The toolkit windows behind the controls: building, placing (lower left corners turned into
// the toolkit's upper left ones) and applying settings. The input they get is watched in
// input_watcher.cpp. Window thread only.
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegion>
#include <QResizeEvent>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>
#include <QToolTip>
#include <cmath>
#include <optional>

#include "core/failure.h"
#include "core/text.h"
#include "platform/gui/detail/impl.h"
#include "platform/gui/events.h"

namespace platform::gui::detail {

namespace {

// Height in pixels of a tab page's tab strip. The page frame is drawn from this far down, and
// applyMask cuts the tab and the page body along it.
constexpr int kTabHeight = 24;

// A static draws itself: text, bitmap, filled or outlined rectangle.
class StaticWidget : public QWidget {
 public:
  using QWidget::QWidget;
  // What paintEvent draws. setStaticLook fills it and repaints after each change. Colours stay
  // unresolved until painting, so a missing foreground falls back to the palette's window text at
  // paint time.
  StaticLook look;

 protected:
  // Each shape paints over the whole widget rect. GroupBox draws nothing here, because build makes
  // a QGroupBox instead of this widget for that shape.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QColor fg = qcolour(look.fg).value_or(palette().color(QPalette::WindowText));
    const auto bg = qcolour(look.bg);
    switch (look.shape) {
      case StaticShape::Text:
        if (bg) p.fillRect(rect(), *bg);
        p.setPen(fg);
        p.setFont(font());
        // The horizontal alignment comes from the look through qtAlignment; vertically the text is
        // always centred.
        p.drawText(rect(), qtAlignment(look.alignment) | Qt::AlignVCenter, look.text);
        break;
      case StaticShape::Bitmap:
        // The pixmap is asked for at the widget's current size and drawn from its top left corner.
        p.drawPixmap(0, 0, bitmapPixmap(look.bitmap, size()));
        break;
      case StaticShape::FilledForeground:
        p.fillRect(rect(), fg);
        break;
      case StaticShape::FilledBackground:
        p.fillRect(rect(), bg.value_or(palette().color(QPalette::Window)));
        break;
      case StaticShape::Outline:
        p.setPen(fg);
        p.setBrush(Qt::NoBrush);
        // A one-pixel pen on drawRect covers width+1 by height+1 pixels, so the rect is shrunk by
        // one at the right and bottom to keep the whole outline inside the widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        break;
      case StaticShape::GroupBox:
        break;
    }
  }
};

// A tab page: a tab along the top edge and the page below it.
class TabPageWidget : public QWidget {
 public:
  // The tab is a child button that applyMask places and sizes. It never takes keyboard focus, so
  // Tab never lands on it. Filling the background lets the page's window colour cover what lies
  // beneath.
  explicit TabPageWidget(QWidget* parent) : QWidget(parent), tab(new QPushButton(this)) {
    tab->setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
  }
  QPushButton* tab;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(palette().color(QPalette::Mid));
    // Frames only the page body under the tab strip, one pixel short at the right and bottom for
    // the same reason as a static's outline.
    p.drawRect(0, kTabHeight, width() - 1, height() - kTabHeight - 1);
  }
};

// Maps each registered toolkit widget to its control through a weak pointer, so the map never
// keeps a control alive; registerWidget drops an entry when its widget is destroyed. The
// function-local static is built on first use.
QHash<const QObject*, std::weak_ptr<Control>>& registry() {
  static QHash<const QObject*, std::weak_ptr<Control>> r;
  return r;
}

// Used to flip y between the program's lower-left origin and the toolkit's top-left one. Without a
// primary screen it is 0.
int desktopHeight() {
  QScreen* s = QGuiApplication::primaryScreen();
  return s != nullptr ? s->geometry().height() : 0;
}

// Lower left corner on the desktop of a toolkit window.
Point screenLowerLeft(const QWidget* w) {
  const QRect g = w->geometry();
  // Example: on a 1080-pixel-high screen, a window at toolkit y 100 and 200 high has its lower
  // edge at 1080 - 100 - 200 = 780.
  return {g.x(), desktopHeight() - g.y() - g.height()};
}

QString mappedFamily(const QString& family) {
  static const QStringList known = QFontDatabase::families();
  // An installed family is kept as given, matched case-insensitively. The installed list is read
  // once on the first call, so fonts added later are not seen.
  if (known.contains(family, Qt::CaseInsensitive)) return family;
  // Metric-compatible stand-ins where the Windows faces are missing.
  static const std::pair<const char*, const char*> kStandIns[] = {
      {"Arial", "Liberation Sans"},
      {"Courier New", "Liberation Mono"},
      {"Times New Roman", "Liberation Serif"},
  };
  for (const auto& [face, standIn] : kStandIns)
    if (family.compare(QString::fromLatin1(face), Qt::CaseInsensitive) == 0)
      return QString::fromLatin1(standIn);
  return family;
}

std::weak_ptr<Control> weakOf(Control& c) {
  return c.self();
}

// Locking the weak pointer means a signal that arrives after the control is gone posts nothing.
// Both parameters default to empty values.
void post(const std::weak_ptr<Control>& weak, int code, core::Value mp1 = {}, core::Value mp2 = {}) {
  if (auto c = weak.lock()) c->postEvent(code, std::move(mp1), std::move(mp2));
}

// Moves the focus on as the Tab key does.
void focusNext(QWidget* from) {
  // Walks the focus chain at most once around, stopping when it is back at the start or the chain
  // ends. It skips widgets that take no Tab focus, are hidden or disabled, or sit in another
  // top-level window. If none qualifies, the focus stays where it was.
  for (QWidget* w = from->nextInFocusChain(); w != nullptr && w != from; w = w->nextInFocusChain()) {
    if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() &&
        w->window() == from->window()) {
      w->setFocus(Qt::TabFocusReason);
      return;
    }
  }
}

// An edit with automatic Tab moves on once its buffer is full and the cursor at its end.
void tabOnWhenFull(const std::weak_ptr<Control>& weak, QLineEdit* edit, QWidget* context) {
  // The context widget ends the connection when it is destroyed. Example: with a buffer length of
  // 5, typing the fifth character with the cursor at 5 moves the focus on; an edit that leaves the
  // cursor at 3 does not. Automatic Tab off or a buffer length of 0 disables it.
  QObject::connect(edit, &QLineEdit::textEdited, context, [weak, edit] {
    auto c = weak.lock();
    if (!c) return;
    const auto& m = c->impl();
    if (m.autoTab && m.bufferLength > 0 && edit->text().size() >= m.bufferLength &&
        edit->cursorPosition() >= m.bufferLength)
      focusNext(edit);
  });
}

// QLineEdit tells the operator's edits apart from the program's.
void markEditedByOperator(const std::weak_ptr<Control>& weak, QLineEdit* edit, QWidget* context) {
  // This only raises the edited flag; nothing here clears it.
  QObject::connect(edit, &QLineEdit::textEdited, context, [weak] {
    if (auto c = weak.lock()) c->impl().edited = true;
  });
}

// Turns each kind's toolkit signals into events on the control. Every lambda holds only a weak
// pointer, so signals after the control is released are dropped. Every connection uses the widget
// as its context and dies with it.
void connectSignals(Control& c, QWidget* w) {
  std::weak_ptr<Control> weak = weakOf(c);
  switch (c.kind()) {
    case Kind::PushButton:
      QObject::connect(static_cast<QPushButton*>(w), &QPushButton::clicked, w,
                       [weak] { post(weak, ev::kActivate); });
      break;
    case Kind::CheckBox:
      // clicked comes only from the operator and posts activation with the new state. toggled also
      // fires for setChecked from the program and refreshes the text, because checkBoxText depends
      // on the checked state.
      QObject::connect(static_cast<QCheckBox*>(w), &QCheckBox::clicked, w,
                       [weak](bool checked) { post(weak, ev::kActivate, checked); });
      QObject::connect(static_cast<QCheckBox*>(w), &QCheckBox::toggled, w, [weak, w](bool checked) {
        if (auto c = weak.lock()) static_cast<QCheckBox*>(w)->setText(checkBoxText(*c, checked));
      });
      break;
    case Kind::ComboBox: {
      auto* box = static_cast<QComboBox*>(w);
      QObject::connect(box, &QComboBox::activated, w, [weak](int index) {
        if (auto c = weak.lock()) {
          // The toolkit index is zero-based and the control's selection one-based, so picking the
          // first item stores 1. The selection is stored before the event is posted, so handlers
          // already read the new one.
          c->impl().selected = index + 1;
          c->postEvent(ev::kItemSelected, index + 1);
        }
      });
      // Only an editable box has a line edit. A drop-down list gets neither automatic Tab nor the
      // edited flag.
      if (QLineEdit* edit = box->lineEdit()) {
        tabOnWhenFull(weak, edit, w);
        markEditedByOperator(weak, edit, w);
      }
      break;
    }
    case Kind::SingleLineEdit:
      tabOnWhenFull(weak, static_cast<QLineEdit*>(w), w);
      markEditedByOperator(weak, static_cast<QLineEdit*>(w), w);
      break;
    case Kind::MultiLineEdit:
      // textChanged also fires for text set by the program. setValueOf raises settingText around
      // setPlainText, so those changes do not count as edits.
      QObject::connect(static_cast<QPlainTextEdit*>(w), &QPlainTextEdit::textChanged, w, [weak] {
        if (auto c = weak.lock(); c && !c->impl().settingText) c->impl().edited = true;
      });
      break;
    case Kind::TabPage: {
      auto* page = static_cast<TabPageWidget*>(w);
      // A click on the tab only posts an event; the page does not bring itself forward here.
      QObject::connect(page->tab, &QPushButton::clicked, w, [weak] { post(weak, ev::kTabActivate); });
      break;
    }
    case Kind::Menu:
      // menuOpen is cleared whenever the menu hides, whether an item was chosen, the menu was
      // dismissed, or unbuild hid it.
      QObject::connect(static_cast<QMenu*>(w), &QMenu::aboutToHide, w, [weak] {
        if (auto c = weak.lock()) c->impl().menuOpen = false;
      });
      break;
    default:
      break;
  }
}

}  // namespace

// Stretches every drawing-area child of a dialog over the dialog's full client size, then
// re-places its children so their lower-left positions are measured from the new bottom edge. Does
// nothing before the window exists or while it has no children.
void fillDrawingArea(Control& dialog) {
  auto& m = dialog.impl();
  if (!m.widget || m.children.empty()) return;
  for (auto& child : m.children) {
    if (child->kind() != Kind::DrawingArea || !child->impl().widget) continue;
    child->impl().widget->setGeometry(0, 0, m.widget->width(), m.widget->height());
    placeChildren(*child);
  }
}

// Unlike controlOf, this looks at the object itself only, not its parents. It gives null when the
// object is unregistered or its control is gone.
Control::Ref registeredExactly(const QObject* o) {
  auto it = registry().constFind(o);
  return it == registry().constEnd() ? nullptr : it->lock();
}

// True once any QCoreApplication, or a class derived from it, exists.
bool haveGui() {
  return QCoreApplication::instance() != nullptr;
}

// Line ends become LF before conversion. CRLF must go first: replacing lone CR first would turn
// each CRLF into two breaks. Example: "a\r\nb\rc" becomes "a\nb\nc".
QString qs(const std::string& cp1252) {
  std::string t = core::replaceAll(cp1252, "\r\n", "\n");
  t = core::replaceAll(t, "\r", "\n");
  return QString::fromStdString(core::toUtf8(t));
}

// No line-end conversion happens here; valueOf turns a multi-line edit's LF back into CRLF itself.
std::string cp(const QString& text) {
  return core::fromUtf8(text.toStdString());
}

// Parses "size.words". For example, "12.Arial Bold" gives 12 points, family Arial and bold.
// Without a dot the whole name is words and the size is 10 points. Style words are matched after
// core::upper in either listed spelling; the remaining words, joined by single spaces, form the
// family. An empty name returns the application font unchanged.
QFont toQFont(const std::string& name) {
  QFont f = QApplication::font();
  if (name.empty()) return f;
  double points = 10;
  std::string face = name;
  if (auto dot = name.find('.'); dot != std::string::npos) {
    points = core::val(name.substr(0, dot));
    face = name.substr(dot + 1);
  }
  bool bold = false;
  bool italic = false;
  bool underline = false;
  std::string family;
  std::size_t i = 0;
  while (i < face.size()) {
    while (i < face.size() && face[i] == ' ') ++i;
    std::size_t j = face.find(' ', i);
    if (j == std::string::npos) j = face.size();
    std::string word = face.substr(i, j - i);
    const std::string up = core::upper(word);
    if (up == "FETT" || up == "BOLD") {
      bold = true;
    } else if (up == "KURSIV" || up == "ITALIC") {
      italic = true;
    } else if (up == "UNTERSTRICHEN" || up == "UNDERLINE") {
      underline = true;
    } else if (!word.empty()) {
      family += (family.empty() ? "" : " ") + word;
    }
    i = j;
  }
  // Points become pixels at 96 per inch: 12 points gives lround(16.0) = 16 pixels. A size that
  // rounds below 1, such as 0, gives 1 pixel.
  if (!family.empty()) f.setFamily(mappedFamily(qs(family)));
  // Points at the usual 96 dots per inch, so the pixel layout keeps its proportions.
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(points * 96.0 / 72.0))));
  // All three styles are always set, so a style not named is switched off even if the application
  // font had it.
  f.setBold(bold);
  f.setItalic(italic);
  f.setUnderline(underline);
  return f;
}

// Walks up from the object to the first registered ancestor, so an inner child such as a combo
// box's line edit resolves to its control.
Control::Ref controlOf(const QObject* object) {
  for (const QObject* o = object; o != nullptr; o = o->parent()) {
    auto it = registry().constFind(o);
    if (it != registry().constEnd()) return it->lock();
    // Windows of their own that are not the program's (boxes, file dialogs) end the search.
    if (o->isWidgetType() && static_cast<const QWidget*>(o)->isWindow()) return nullptr;
  }
  return nullptr;
}

// The help text is the caption of the control linked as helpLink, and only when that control is a
// HelpLabel; otherwise it is empty.
std::string helpText(const Control& c) {
  Control::Ref label = asControl(c.get("helpLink"));
  return label && label->kind() == Kind::HelpLabel ? label->impl().caption : "";
}

// Entries whose key is not the control's current widget are skipped, so each control's tooltip is
// set only once, on its own widget. Switching off also hides a tooltip already on screen.
void applyToolkitTooltips(bool on) {
  for (auto it = registry().cbegin(); it != registry().cend(); ++it) {
    Control::Ref c = it->lock();
    if (!c || c->impl().widget != it.key()) continue;
    c->impl().widget->setToolTip(on ? qs(helpText(*c)) : QString());
  }
  if (!on) QToolTip::hideText();
}

// The destroyed handler has no context object, so it runs for every registered widget. It removes
// the entry, so a reused address can never map to the old control.
void registerWidget(QWidget* widget, Control& control) {
  registry().insert(widget, weakOf(control));
  QObject::connect(widget, &QObject::destroyed, [](QObject* o) { registry().remove(o); });
}

// The desktop has no client widget. Children of the desktop therefore get a null parent in build
// and become top-level windows.
QWidget* clientOf(const Control::Ref& container) {
  if (!container || container->kind() == Kind::Desktop) return nullptr;
  return container->impl().client;
}

// Before the client widget exists, the stored height is used.
int clientHeight(const Control& container) {
  QWidget* w = container.impl().client;
  return w != nullptr ? w->height() : container.impl().size.height;
}

Qt::WindowFlags dialogWindowFlags(bool maximiseButton) {
  // The buttons named one by one: a window that names none of them gets every button from the
  // window manager, the maximise button included, whatever was switched off.
  Qt::WindowFlags flags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
  if (maximiseButton) flags |= Qt::WindowMaximizeButtonHint;
  return flags;
}

// Order: the widget is made for its kind, then window flags are set, then it is registered and its
// signals connected, then its settings are applied, and only then is it placed and shown. A menu
// returns before placing, since only popupMenu shows it.
void build(Control& c) {
  installEventWatcher();
  auto& m = c.impl();
  Control::Ref parent = m.parent.lock();
  QWidget* pw = clientOf(parent);
  QWidget* w = nullptr;
  switch (c.kind()) {
    case Kind::Dialog: {
      // The window is parented to the parent's top-level window, if there is one, so it stays with
      // that window. Its client is a drawing area, and the dialog's other controls are built
      // inside that area.
      auto* win = new QWidget(pw != nullptr ? pw->window() : nullptr, dialogWindowFlags(m.maxButton));
      if (m.minSize.width > 0 || m.minSize.height > 0) win->setMinimumSize(m.minSize.width, m.minSize.height);
      if (m.icon > 0) win->setWindowIcon(iconOf(m.icon));
      setApplicationModal(win, m.modal);
      w = win;
      Control::Ref area = static_cast<Dialog&>(c).drawingArea();
      auto* da = new QWidget(win);
      da->setMouseTracking(true);
      auto& am = area->impl();
      am.widget = da;
      am.client = da;
      am.status = kStatusCreated;
      registerWidget(da, *area);
      applyFont(*area);
      applyColours(*area);
      {
        std::lock_guard lock(treeMutex());
        // Under the tree lock, the dialog's children become just its drawing area.
        m.children.clear();
        m.children.push_back(area);
      }
      m.client = da;
      break;
    }
    case Kind::Static:
      if (staticShape(m.staticType) == StaticShape::GroupBox)
        w = new QGroupBox(pw);
      else
        w = new StaticWidget(pw);
      break;
    case Kind::PushButton: {
      auto* b = new QPushButton(pw);
      b->setAutoDefault(false);
      w = b;
      break;
    }
    case Kind::SingleLineEdit: {
      auto* e = new QLineEdit(pw);
      e->setText(qs(m.text));
      w = e;
      break;
    }
    case Kind::MultiLineEdit: {
      auto* e = new QPlainTextEdit(pw);
      e->setPlainText(qs(m.text));
      w = e;
      break;
    }
    case Kind::ComboBox: {
      auto* box = new QComboBox(pw);
      // Every type except the drop-down list is editable. NoInsert keeps Enter from adding the
      // typed text as a new item.
      box->setEditable(m.comboType != combo::kDropDownList);
      box->setInsertPolicy(QComboBox::NoInsert);
      for (const auto& item : m.items) box->addItem(qs(item));
      // selected is one-based, so 0 gives index -1, which means no selection; an editable box then
      // shows the stored text instead.
      box->setCurrentIndex(m.selected - 1);
      if (m.selected == 0 && box->isEditable()) box->setEditText(qs(m.text));
      w = box;
      break;
    }
    case Kind::CheckBox: {
      auto* box = new QCheckBox(pw);
      box->setChecked(m.checked);
      w = box;
      break;
    }
    case Kind::SpinButton:
      w = new QSpinBox(pw);
      break;
    case Kind::Browse:
      w = buildBrowse(c, pw);
      break;
    case Kind::RadioGroup:
      w = buildRadioGroup(c, pw);
      break;
    case Kind::TabPage:
      w = new TabPageWidget(pw);
      break;
    case Kind::Menu:
      w = new QMenu();
      break;
    case Kind::TipWindow:
      w = buildTipWindow(pw);
      break;
    default:
      // Any other kind throws, DrawingArea included, since only a dialog's build creates one.
      throw core::RuntimeFailure(c.className() + " kann so nicht erzeugt werden");
  }
  // A control other than a dialog directly on the desktop is a pop-up without a frame.
  if (pw == nullptr && c.kind() != Kind::Dialog && c.kind() != Kind::Menu)
    w->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
  // A tooltip's pop-up lets the mouse through to the window below it.
  if (c.kind() == Kind::TipWindow) w->setWindowFlag(Qt::WindowTransparentForInput);
  // A dialog already has its drawing area as client; for every other control the widget is its own
  // client.
  m.widget = w;
  if (!m.client) m.client = w;
  registerWidget(w, c);
  w->setMouseTracking(true);
  // Mouse tracking on inner children too, so movement over, for example, a combo box's line edit
  // is reported without a button held.
  for (QWidget* inner : w->findChildren<QWidget*>()) inner->setMouseTracking(true);
  connectSignals(c, w);
  w->setEnabled(m.enabled);
  applyFont(c);
  applyColours(c);
  applyEditable(c);
  applyTabStop(c);
  applyCaption(c);
  if (toolkitTooltips()) w->setToolTip(qs(helpText(c)));
  if (c.kind() == Kind::Menu) return;
  place(c);
  w->setVisible(m.visible);
  // Records the position and size as placed, read back through positionOf and sizeOf.
  m.shownPos = positionOf(c);
  m.shownSize = sizeOf(c);
}

// Only hides a menu and clears menuOpen; the widget itself stays.
void unbuild(Control& c) {
  auto& m = c.impl();
  if (c.kind() == Kind::Menu && m.widget) static_cast<QMenu*>(m.widget.data())->hide();
  m.menuOpen = false;
}

// Pixel height of one combo box row. It sets the closed box's height and is used to count the
// visible rows of the list.
constexpr int kComboRowHeight = 20;

// Turns lower-left positions into the toolkit's top-left ones. A window is measured against its
// parent's absolute corner and the desktop height; a child against its parent widget's height.
// Example: a child at y 10 and 20 high in a 200-high parent gets toolkit y 200 - 10 - 20 = 170.
// Drawing areas are sized by fillDrawingArea and menus by popupMenu, so both are skipped.
void place(Control& c) {
  auto& m = c.impl();
  QWidget* w = m.widget;
  if (w == nullptr || c.kind() == Kind::DrawingArea || c.kind() == Kind::Menu) return;
  if (w->isWindow()) {
    Control::Ref parent = m.parent.lock();
    const Point base = parent ? absoluteOf(*parent) : Point{};
    const int bottom = base.y + m.pos.y;
    w->setGeometry(base.x + m.pos.x, desktopHeight() - bottom - m.size.height, m.size.width, m.size.height);
    if (c.kind() == Kind::Dialog) fillDrawingArea(c);
    return;
  }
  const int parentHeight = w->parentWidget() != nullptr ? w->parentWidget()->height() : 0;
  if (c.kind() == Kind::ComboBox) {
    // The given height holds the drop-down list; the closed box is one row at the top.
    const int row = std::min(m.size.height, kComboRowHeight);
    // Example: a given height of 100 puts the box's top where the full 100 would begin, with a
    // 20-pixel row and (100 - 20) / 20 = 4 visible items. A given height of 15 gives a 15-pixel
    // row and at least 1 item.
    w->setGeometry(m.pos.x, parentHeight - m.pos.y - m.size.height, m.size.width, row);
    static_cast<QComboBox*>(w)->setMaxVisibleItems(std::max(1, (m.size.height - row) / kComboRowHeight));
    return;
  }
  w->setGeometry(m.pos.x, parentHeight - m.pos.y - m.size.height, m.size.width, m.size.height);
  if (c.kind() == Kind::TabPage) applyMask(c);
  placeChildren(c);
}

// A dialog's only child is its drawing area, so it is refilled. Any other container re-places each
// child that is not a window of its own; those windows place themselves from absolute positions.
void placeChildren(Control& container) {
  if (container.kind() == Kind::Dialog) {
    fillDrawingArea(container);
    return;
  }
  for (auto& child : container.impl().children) {
    QWidget* w = child->impl().widget;
    if (w != nullptr && !w->isWindow()) place(*child);
  }
}

// The desktop is the origin. A window reads its corner from its real geometry, so an operator's
// move counts. A drawing area adds no offset and sits at its dialog's lower-left corner.
Point absoluteOf(const Control& c) {
  const auto& m = c.impl();
  if (c.kind() == Kind::Desktop) return {};
  if (m.widget && m.widget->isWindow() && c.kind() != Kind::Menu) return screenLowerLeft(m.widget);
  Control::Ref parent = m.parent.lock();
  const Point base = parent ? absoluteOf(*parent) : Point{};
  if (c.kind() == Kind::DrawingArea) return base;
  return {base.x + m.pos.x, base.y + m.pos.y};
}

// For a window, its current screen corner minus its parent's absolute corner; for anything else,
// the stored position.
Point positionOf(const Control& c) {
  const auto& m = c.impl();
  if (c.kind() == Kind::Desktop || c.kind() == Kind::DrawingArea) return {};
  if (m.widget && m.widget->isWindow() && c.kind() != Kind::Menu) {
    const Point abs = screenLowerLeft(m.widget);
    Control::Ref parent = m.parent.lock();
    const Point base = parent ? absoluteOf(*parent) : Point{};
    return {abs.x - base.x, abs.y - base.y};
  }
  return m.pos;
}

// Windows and drawing areas report their real widget size, which the operator or fillDrawingArea
// may have changed. Other controls, menus included, report the stored size.
Size sizeOf(const Control& c) {
  const auto& m = c.impl();
  if (c.kind() == Kind::Desktop) {
    QScreen* s = QGuiApplication::primaryScreen();
    return s != nullptr ? Size{s->geometry().width(), s->geometry().height()} : Size{};
  }
  if (m.widget && (m.widget->isWindow() || c.kind() == Kind::DrawingArea) && c.kind() != Kind::Menu)
    return {m.widget->width(), m.widget->height()};
  return m.size;
}

// Reads from the widget once it exists, else from the stored fields. A multi-line edit gives CRLF
// line ends. An editable combo box gives its current text, which may be typed text rather than an
// item.
core::Value valueOf(const Control& c) {
  const auto& m = c.impl();
  QWidget* w = m.widget;
  switch (c.kind()) {
    case Kind::SingleLineEdit:
      return w != nullptr ? cp(static_cast<QLineEdit*>(w)->text()) : m.text;
    case Kind::MultiLineEdit:
      return w != nullptr ? core::replaceAll(cp(static_cast<QPlainTextEdit*>(w)->toPlainText()), "\n", "\r\n")
                          : m.text;
    case Kind::ComboBox:
      if (w != nullptr) return cp(static_cast<QComboBox*>(w)->currentText());
      return m.selected > 0 ? m.items[static_cast<std::size_t>(m.selected - 1)] : m.text;
    case Kind::CheckBox:
      return w != nullptr ? static_cast<QCheckBox*>(w)->isChecked() : m.checked;
    case Kind::RadioGroup:
      return radioValue(c);
    case Kind::SpinButton:
      return w != nullptr ? static_cast<double>(static_cast<QSpinBox*>(w)->value()) : m.spinValue;
    case Kind::Static:
    case Kind::PushButton:
    case Kind::TabPage:
    case Kind::Dialog:
    case Kind::HelpLabel:
      return m.caption;
    default:
      return {};
  }
}

void setValueOf(Control& c, const core::Value& v) {
  auto& m = c.impl();
  QWidget* w = m.widget;
  // Text values are used as they are, nil becomes empty, and anything else goes through
  // core::toDisplayText.
  const std::string text = v.isText() ? v.text() : (v.isNil() ? std::string() : core::toDisplayText(v));
  switch (c.kind()) {
    case Kind::SingleLineEdit:
      m.text = text;
      if (w != nullptr) static_cast<QLineEdit*>(w)->setText(qs(text));
      break;
    case Kind::MultiLineEdit:
      m.text = text;
      // Raised only while the program sets the text, so the textChanged handler does not mark this
      // as an operator edit.
      m.settingText = true;
      if (w != nullptr) static_cast<QPlainTextEdit*>(w)->setPlainText(qs(text));
      m.settingText = false;
      break;
    case Kind::ComboBox: {
      m.text = text;
      // With duplicates the last match wins: for items "a", "b", "a" and text "a", found is 3. No
      // match leaves 0, which clears the box's selection.
      int found = 0;
      for (std::size_t i = 0; i < m.items.size(); ++i)
        if (m.items[i] == text) found = static_cast<int>(i) + 1;
      m.selected = found;
      if (auto* box = static_cast<QComboBox*>(w)) {
        // The blocker suppresses the box's signals during these programmatic changes.
        const QSignalBlocker quiet(box);
        box->setCurrentIndex(found - 1);
        if (box->isEditable()) box->setEditText(qs(text));
      }
      break;
    }
    case Kind::CheckBox:
      m.checked = v.logicalOr(false);
      if (w != nullptr) static_cast<QCheckBox*>(w)->setChecked(m.checked);
      break;
    case Kind::RadioGroup:
      setRadioValue(c, v);
      break;
    case Kind::SpinButton:
      m.spinValue = v.isNumber() ? v.number() : core::val(text);
      // The spin box holds integers, so the value is rounded to the nearest; the box keeps it
      // inside its range.
      if (w != nullptr) static_cast<QSpinBox*>(w)->setValue(static_cast<int>(std::lround(m.spinValue)));
      break;
    case Kind::Static:
    case Kind::PushButton:
    case Kind::TabPage:
    case Kind::Dialog:
    case Kind::HelpLabel:
      // Setting a value clears the bitmap, so a bitmap button or static goes back to showing text.
      m.caption = text;
      m.bitmap = 0;
      applyCaption(c);
      break;
    default:
      break;
  }
}

// Before the widget exists, only a static's automatic size is recomputed. Otherwise the change is
// shown and the widget repainted at the end.
void applyCaption(Control& c) {
  auto& m = c.impl();
  QWidget* w = m.widget;
  if (w == nullptr) {
    if (c.kind() == Kind::Static) applyAutoSize(c);
    return;
  }
  switch (c.kind()) {
    case Kind::Dialog:
      w->setWindowTitle(qs(m.caption));
      break;
    case Kind::Static:
      applyStaticLook(c);
      applyAutoSize(c);
      break;
    case Kind::PushButton: {
      auto* b = static_cast<QPushButton*>(w);
      if (m.bitmap > 0) {
        // The icon is 6 pixels smaller than the button each way, but never under 8: a 40 by 30
        // button gets a 34 by 24 icon.
        const QSize inner(std::max(8, m.size.width - 6), std::max(8, m.size.height - 6));
        b->setText(QString());
        b->setIcon(QIcon(bitmapPixmap(m.bitmap, inner)));
        b->setIconSize(inner);
      } else {
        b->setIcon(QIcon());
        b->setText(qs(m.caption));
      }
      break;
    }
    case Kind::CheckBox:
      static_cast<QCheckBox*>(w)->setText(checkBoxText(c, static_cast<QCheckBox*>(w)->isChecked()));
      break;
    case Kind::RadioGroup:
      applyRadioGroup(c);
      break;
    case Kind::TabPage:
      static_cast<TabPageWidget*>(w)->tab->setText(qs(m.caption));
      applyMask(c);
      break;
    default:
      break;
  }
  w->update();
}

// An empty font name leaves the widget's font as it is. A static is always re-sized, because its
// text metrics may have changed.
void applyFont(Control& c) {
  auto& m = c.impl();
  if (m.widget && !m.font.empty()) m.widget->setFont(toQFont(m.font));
  if (c.kind() == Kind::Static) applyAutoSize(c);
}

// Starts from the application palette for the widget's class, so a colour that was removed goes
// back to the default. Edits use the Base and Text roles, push buttons Button and ButtonText, and
// everything else Window and WindowText.
void applyColours(Control& c) {
  auto& m = c.impl();
  QWidget* w = m.widget;
  if (w == nullptr) return;
  const auto fg = qcolour(m.fg);
  const auto bg = qcolour(m.bg);
  QPalette pal = QApplication::palette(w);
  QPalette::ColorRole back = QPalette::Window;
  QPalette::ColorRole fore = QPalette::WindowText;
  switch (c.kind()) {
    case Kind::SingleLineEdit:
    case Kind::MultiLineEdit:
    case Kind::ComboBox:
    case Kind::SpinButton:
    case Kind::Browse:
      back = QPalette::Base;
      fore = QPalette::Text;
      break;
    case Kind::PushButton:
      back = QPalette::Button;
      fore = QPalette::ButtonText;
      break;
    default:
      break;
  }
  if (bg) pal.setColor(back, *bg);
  if (fg) pal.setColor(fore, *fg);
  w->setPalette(pal);
  // These kinds fill their background only when a background colour is set; a tab page always
  // fills, so its body covers what lies beneath.
  if (c.kind() == Kind::Dialog || c.kind() == Kind::DrawingArea || c.kind() == Kind::CheckBox ||
      c.kind() == Kind::TabPage)
    w->setAutoFillBackground(bg.has_value() || c.kind() == Kind::TabPage);
  if (c.kind() == Kind::Static) applyStaticLook(c);
}

// Only text statics with automatic size. The width is the widest line plus 2 pixels, and the
// height is the line height times the line count. An empty caption still counts as one line.
// Re-placing keeps the lower-left corner fixed and moves the top.
void applyAutoSize(Control& c) {
  auto& m = c.impl();
  if (c.kind() != Kind::Static || !m.autoSize || staticShape(m.staticType) != StaticShape::Text) return;
  const QFontMetrics fm(m.widget ? m.widget->font() : toQFont(m.font));
  int width = 0;
  int lines = 0;
  for (const QString& line : qs(m.caption).split(QLatin1Char('\n'))) {
    width = std::max(width, fm.horizontalAdvance(line));
    ++lines;
  }
  m.size = {width + 2, fm.height() * std::max(1, lines)};
  place(c);
}

// Copies the control's settings into a fresh look; the alignment is taken from the options field.
void applyStaticLook(Control& c) {
  auto& m = c.impl();
  if (!m.widget || c.kind() != Kind::Static) return;
  StaticLook look;
  look.shape = staticShape(m.staticType);
  look.text = qs(m.caption);
  look.alignment = m.options;
  look.bitmap = m.bitmap;
  look.fg = m.fg;
  look.bg = m.bg;
  setStaticLook(m.widget, look);
}

// The widget may be a QGroupBox, which shows the text only; colours and bitmaps are not applied to
// it.
void setStaticLook(QWidget* w, const StaticLook& look) {
  if (auto* s = dynamic_cast<StaticWidget*>(w)) {
    s->look = look;
    s->update();
  } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
    g->setTitle(look.text);
  }
}

// Gives nullopt for a widget that is no StaticWidget, and an empty string for a non-text shape. A
// blank text is returned as it is.
std::optional<QString> drawnStaticText(QWidget* w) {
  auto* s = dynamic_cast<StaticWidget*>(w);
  if (s == nullptr) return std::nullopt;
  if (s->look.shape != StaticShape::Text) return QString();
  if (s->look.text.trimmed().isEmpty()) return s->look.text;
  // A text that leaves no mark is not shown, whatever the static holds.
  const QImage image = s->grab().toImage();
  // Every pixel is compared with the top left one. If all match, for instance when the text colour
  // equals the background, no text is reported.
  const QRgb first = image.pixel(0, 0);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != first) return s->look.text;
  return QString();
}

void applyEditable(Control& c) {
  auto& m = c.impl();
  QWidget* w = m.widget;
  if (w == nullptr) return;
  switch (c.kind()) {
    case Kind::SingleLineEdit: {
      auto* e = static_cast<QLineEdit*>(w);
      e->setReadOnly(!m.editable);
      // 32767 is QLineEdit's default maximum, used when the buffer length is 0 or less.
      e->setMaxLength(m.bufferLength > 0 ? m.bufferLength : 32767);
      e->setAlignment(Qt::Alignment(qtAlignment(m.alignment)) | Qt::AlignVCenter);
      break;
    }
    case Kind::MultiLineEdit: {
      auto* e = static_cast<QPlainTextEdit*>(w);
      e->setReadOnly(!m.editable);
      e->setLineWrapMode(m.hScroll ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
      e->setHorizontalScrollBarPolicy(m.hScroll ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
      break;
    }
    case Kind::ComboBox: {
      auto* box = static_cast<QComboBox*>(w);
      const bool editable = m.comboType != combo::kDropDownList;
      // Switching editability creates or removes the line edit, so mouse tracking is set again on
      // the inner widgets.
      if (box->isEditable() != editable) {
        box->setEditable(editable);
        for (QWidget* inner : box->findChildren<QWidget*>()) inner->setMouseTracking(true);
      }
      if (QLineEdit* e = box->lineEdit()) {
        e->setReadOnly(!m.editable);
        e->setMaxLength(m.bufferLength > 0 ? m.bufferLength : 32767);
      }
      break;
    }
    case Kind::SpinButton: {
      auto* spin = static_cast<QSpinBox*>(w);
      // Both bounds are rounded, and the maximum is never below the minimum, so reversed bounds
      // give a single-value range. The value is set after the range so the box holds it inside
      // that range.
      spin->setRange(static_cast<int>(std::lround(m.spinMin)),
                     static_cast<int>(std::lround(std::max(m.spinMin, m.spinMax))));
      spin->setReadOnly(!m.editable);
      spin->setAccelerated(m.fastSpin);
      spin->setValue(static_cast<int>(std::lround(m.spinValue)));
      break;
    }
    default:
      break;
  }
}

void applyTabStop(Control& c) {
  auto& m = c.impl();
  if (!m.widget) return;
  switch (c.kind()) {
    case Kind::PushButton:
    case Kind::SingleLineEdit:
    case Kind::MultiLineEdit:
    case Kind::ComboBox:
    case Kind::CheckBox:
    case Kind::SpinButton:
    case Kind::Browse:
      // StrongFocus takes the focus by Tab and by click. ClickFocus takes it by click only, so Tab
      // and focusNext pass such a control by.
      m.widget->setFocusPolicy(m.tabStop ? Qt::StrongFocus : Qt::ClickFocus);
      break;
    case Kind::RadioGroup:
      applyRadioGroup(c);
      break;
    case Kind::Dialog:
      // The window takes the focus when asked or clicked, but Tab walks only its controls.
      m.widget->setFocusPolicy(Qt::ClickFocus);
      break;
    default:
      break;
  }
}

void applyMask(Control& c) {
  auto& m = c.impl();
  auto* page = dynamic_cast<TabPageWidget*>(m.widget.data());
  if (page == nullptr) return;
  // A negative offset means the tab goes after the others; any other value is used as given.
  int offset = m.tabOffset;
  if (offset < 0) {
    // After the tabs of the pages made before it.
    offset = 0;
    if (Control::Ref parent = m.parent.lock()) {
      for (const auto& sibling : parent->impl().children) {
        if (sibling.get() == &c) break;
        auto* other = sibling->kind() == Kind::TabPage
                          ? dynamic_cast<TabPageWidget*>(sibling->impl().widget.data())
                          : nullptr;
        // Example: an earlier page whose tab spans 0 to 59 puts this tab at 60. The earlier pages'
        // tabs must already be placed for this to hold.
        if (other != nullptr) offset = std::max(offset, other->tab->geometry().right() + 1);
      }
    }
  }
  const QFontMetrics fm(page->font());
  // The tab is as wide as its text plus 20 pixels, and kTabHeight high.
  const QRect tab(offset, 0, fm.horizontalAdvance(page->tab->text()) + 20, kTabHeight);
  page->tab->setGeometry(tab);
  QRegion region(tab);
  // A minimized page keeps only its tab. The strip beside the tab is always cut away, so sibling
  // pages' tabs show through.
  if (!m.minimized) region += QRect(0, kTabHeight, page->width(), std::max(0, page->height() - kTabHeight));
  page->setMask(region);
}

void popupMenu(Control& menu, const Control::Ref& over, Point pos,
               const std::vector<std::pair<std::string, bool>>& items) {
  auto& m = menu.impl();
  auto* qm = qobject_cast<QMenu*>(m.widget.data());
  if (qm == nullptr) return;
  // Clearing drops the previous popup's actions, so their item numbers can no longer fire.
  qm->clear();
  std::weak_ptr<Control> weak = weakOf(menu);
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].second) {
      qm->addSeparator();
      continue;
    }
    QAction* a = qm->addAction(qs(items[i].first));
    // Separators use up a number too, so numbers match positions: with Open, a separator and Quit,
    // choosing Quit posts 3.
    const int item = static_cast<int>(i) + 1;
    QObject::connect(a, &QAction::triggered, qm, [weak, item] { post(weak, ev::kActivate, item); });
  }
  // Without a widget to show it over, the lower-left point is measured on the desktop.
  QPoint global(pos.x, desktopHeight() - pos.y);
  if (over && over->impl().widget) {
    QWidget* ow = over->impl().widget;
    // Over a widget, the point is measured from that widget's lower-left corner: a widget 100 high
    // and point (10, 20) give local (10, 80).
    global = ow->mapToGlobal(QPoint(pos.x, ow->height() - pos.y));
  }
  m.menuOpen = true;
  // popup returns at once. menuOpen stays raised until aboutToHide clears it.
  qm->popup(global);
}

}  // namespace platform::gui::detail
