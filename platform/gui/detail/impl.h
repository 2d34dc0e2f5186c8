// The toolkit side of the object model. Included only by the window layer's own sources.
// Everything in Control::Impl except the fields marked otherwise belongs to the window thread.
#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/codes.h"
#include "platform/gui/control.h"
#include "platform/gui/detail/backend.h"
#include "platform/gui/detail/control_state.h"

namespace platform::gui {

namespace detail {
class BrowseModel;
}

// The control's state (control_state.h) and the Qt windows that show it.
struct Control::Impl : detail::ControlState {
  QPointer<QWidget> widget;  // the control's own window
  QPointer<QWidget> client;  // where the windows of its children go
  detail::BrowseModel* model = nullptr;
};

namespace detail {

// Texts: Windows-1252 in the program, Unicode in the toolkit. Line breaks become '\n'.
QString qs(const std::string& cp1252);
std::string cp(const QString& text);

QFont toQFont(const std::string& name);
// Bitmaps and icons by the system's number (bitmaps.cpp): our own drawing where there is one,
// else a numbered placeholder.
QPixmap bitmapPlaceholder(int number, QSize size);
// The framework's own icons (icons.cpp): whether a number has one, and the icon drawn at a size
// (transparent where nothing is drawn).
bool hasIcon(int number);
QPixmap iconPixmap(int number, QSize size);
QPixmap bitmapPixmap(int number, QSize size);
QIcon iconOf(int number);

// The control a toolkit object belongs to: the nearest registered window at or above it.
Control::Ref controlOf(const QObject* object);
// The control registered for exactly this window (none for a window inside a control).
Control::Ref registeredExactly(const QObject* window);
void registerWidget(QWidget* widget, Control& control);
// The text of the control's help label ("" without one).
std::string helpText(const Control& c);

// The window flags of a dialog's window: title, system menu, minimise and close buttons, and
// the maximise button when wanted.
Qt::WindowFlags dialogWindowFlags(bool maximiseButton);
// Window thread: build the control's window(s), place, apply settings, destroy.
void build(Control& control);
void place(Control& control);
void placeChildren(Control& container);
// A dialog's drawing areas cover its whole client area.
void fillDrawingArea(Control& dialog);
void unbuild(Control& control);
QWidget* clientOf(const Control::Ref& container);
int clientHeight(const Control& container);
Point absoluteOf(const Control& control);
Point positionOf(const Control& control);
Size sizeOf(const Control& control);
core::Value valueOf(const Control& control);
void setValueOf(Control& control, const core::Value& v);
// items: (caption, is a separator) in order; an item's number counts the separators too.
void popupMenu(Control& menu, const Control::Ref& over, Point pos,
               const std::vector<std::pair<std::string, bool>>& items);
// The browse's window (browse.cpp).
QWidget* buildBrowse(Control& browse, QWidget* parent);
// A tooltip's pop-up window (tip_window.cpp).
QWidget* buildTipWindow(QWidget* parent);
// The radio group's window and its value (radio_group.cpp).
QWidget* buildRadioGroup(Control& group, QWidget* parent);
core::Value radioValue(const Control& group);
void setRadioValue(Control& group, const core::Value& v);
void applyRadioGroup(Control& group);
// The caption a check box shows now: its state's name when it has state captions.
QString checkBoxText(const Control& box, bool checked);
void applyCaption(Control& control);
void applyFont(Control& control);
void applyColours(Control& control);
void applyAutoSize(Control& control);
void applyStaticLook(Control& control);
void applyEditable(Control& control);
void applyTabStop(Control& control);
void applyMask(Control& control);  // tab pages

// Statics draw themselves from these.
struct StaticLook {
  StaticShape shape = StaticShape::Text;
  QString text;
  int alignment = align::kLeft;
  int bitmap = 0;
  int fg = colour::kDefault;
  int bg = colour::kDefault;
};
void setStaticLook(QWidget* staticWidget, const StaticLook& look);
// The text a static's window draws: "" when it draws none (nullopt for other windows).
std::optional<QString> drawnStaticText(QWidget* staticWidget);

std::optional<QColor> qcolour(int code);
// The program's key code of a toolkit key press (0 for a key without one, such as Shift alone).
int keyCodeFromToolkit(int qtKey, int qtModifiers, const QString& text);
// The toolkit key of a program key code without Shift, Alt or Ctrl (0 for none in the table).
int toolkitKeyOf(int code);
int qtAlignment(int alignment);

// The watcher of the operator's input (input_watcher.cpp); installing it again does nothing.
void installEventWatcher();
// Keys the window thread holds back until the program has handled the key before, and clicks
// and other input held behind them (window thread).
int heldInputCount();

}  // namespace detail
}  // namespace platform::gui

namespace platform::gui::detail {
// How many boxes (message and confirmation) were shown since the start.
int boxesShown();
// True when a box or file dialog is open and the input for target does not belong to it.
bool inputBlockedByBox(QWidget* target);
void bringBoxToFront();
// True for an open box or file dialog window.
bool isBox(QWidget* window);
// Application-modal framework windows (dialog.cpp): while one is shown, input for the program's
// other windows is dropped; boxes and the windows opened over it keep theirs.
void setApplicationModal(QWidget* window, bool on);
bool inputBlockedByModal(QWidget* target);
void bringModalToFront();
void prepareApplication();
}  // namespace platform::gui::detail
