// The Win32 side of the object model. Included only by the Win32 window layer's own sources.
// Everything in Control::Impl belongs to the window thread (the process's main thread), except
// what control_state.h marks otherwise.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h, which it builds on.
#include <commctrl.h>

#include <string>
#include <vector>

#include "platform/gui/browse.h"
#include "platform/gui/control.h"
#include "platform/gui/detail/backend.h"
#include "platform/gui/detail/control_state.h"

namespace platform::gui {

// The control's state (control_state.h) and the Win32 windows that show it.
struct Control::Impl : detail::ControlState {
  HWND hwnd = nullptr;    // the control's own window
  HWND client = nullptr;  // where the windows of its children go (a dialog's drawing area)
  // browse: the rows it shows, its vertical scroll bar, and whether the program is filling it
  std::vector<std::vector<std::string>> rows;
  Browse::ScrollBarState scroll;
  bool filling = false;
};

namespace detail {

// Window messages of the layer's own.
inline constexpr UINT kRunCall = WM_APP + 1;  // lParam: the call to run on the window thread

// Texts: Windows-1252 in the program, UTF-16 in the system. CR LF stays, a CR alone becomes CR LF.
std::wstring wide(const std::string& cp1252);
std::string narrow(const std::wstring& text);
std::string windowText(HWND window);

// The control a window belongs to: the nearest registered window at or above it.
Control::Ref controlOf(HWND window);
void registerWindow(HWND window, Control& control);
void unregisterWindow(HWND window);

// Window thread: build the control's window, place it, apply its settings, take it away.
void build(Control& control);
void unbuild(Control& control);
void place(Control& control);
HWND clientOf(const Control::Ref& container);
int clientHeight(HWND client);
Point absoluteOf(const Control& control);
Point positionOf(const Control& control);
Size sizeOf(const Control& control);
core::Value valueOf(const Control& control);
void setValueOf(Control& control, const core::Value& v);
void applyCaption(Control& control);
void applyFont(Control& control);
void applyColours(Control& control);
void applyAutoSize(Control& control);
void applyStaticLook(Control& control);
void applyEditable(Control& control);
void applyTabStop(Control& control);
void registerWindowClasses();

// The controls' own windows (controls.cpp): a static draws itself; the others are the system's.
HWND buildControlWindow(Control& control, HWND parent);
// How often a window has been drawn since it was made (the test driver counts redraws).
int paintsOf(HWND window);
void countPaint(HWND window);
// The browse's list view (browse_view.cpp).
HWND buildBrowseView(Control& browse, HWND parent);
// What the drawing area does with a control's notification (WM_COMMAND, WM_NOTIFY).
void onCommand(HWND control, int code);
LRESULT onNotify(NMHDR* header);

// Fonts by the program's names ("10.Arial", "10.Arial Fett"), made once and kept.
HFONT fontOf(const std::string& name);
// The program's icon by number (the program file's icon resource); nullptr without one.
HICON iconOf(int number, int side);
COLORREF colourRef(int code, COLORREF fallback);
// A brush of a colour number, made once and kept.
HBRUSH brushOf(int code);

// The operator's input (keyboard.cpp): the hook that watches every message the window thread
// takes, with the input rules of boxes and modal windows and the marker key of the test driver.
void installInputHook();
int keyCodeOf(WPARAM virtualKey, bool shift, bool ctrl, bool alt);
// The test driver's marker key: input that the driver sends ends with it, and the hook counts
// it when the window thread takes it, so the driver knows that everything before it has been
// handled, inside a box's or the file dialog's own loop too.
void postMarkerKey(HWND target);
int markerKeysSeen();
// Boxes and file dialogs open now (boxes.cpp).
bool isBoxWindow(HWND window);
bool boxIsOpen();
bool isQuestionBox(HWND box);
// How many boxes (message and confirmation) were shown since the start.
int boxesShown();
HWND newestBox();
// Application-modal framework windows (windows.cpp).
bool inputBlockedByModal(HWND target);

}  // namespace detail
}  // namespace platform::gui
