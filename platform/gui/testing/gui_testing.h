// Driving the real windows from tests: run a body as the program thread "Main" and learn how
// it ended; find the open box or dialog, read its title and text, press its buttons; click,
// type, close; count redraws; save any window as a PNG. Every function may be called from any
// thread but the window thread; each does its work on the window thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/control.h"

namespace platform::gui::testing {

using namespace std::chrono_literals;
using Millis = std::chrono::milliseconds;

// --- running the program ---------------------------------------------------------------------

struct Outcome {
  enum class How { Returned, Ended, Hung };
  How how = How::Hung;
  int exitCode = 0;
  std::string reason;  // of a program end (platform::endProgram, a run-time failure)
  std::string describe() const;
};

// Starts body as the program thread "Main"; the program's end is caught instead of ending the
// process. The destructor waits for the run and stops the other program threads.
class MainRun {
 public:
  explicit MainRun(std::function<void()> body);
  ~MainRun();
  MainRun(const MainRun&) = delete;
  MainRun& operator=(const MainRun&) = delete;
  // Waits for the body to return or the program to end, then stops every other program thread.
  Outcome wait(Millis timeout = 60s);
  // True while the body has neither returned nor ended the program.
  bool running() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
  bool waited_ = false;
};

Outcome runAsMain(std::function<void()> body, Millis timeout = 60s);

// Between tests: stops the program threads, closes every box and window, empties the calling
// thread's event queue and forgets the program-wide variables.
void resetProgram();

// --- boxes ----------------------------------------------------------------------------------

struct BoxView {
  std::string title;  // as the box shows them (Windows-1252, line breaks as "\r\n")
  std::string text;
  std::vector<std::string> buttons;
  bool question = false;      // the question icon
  std::string ownerTitle;     // the title of the window the box stands over ("" for none)
  std::string defaultButton;  // the caption of the button that Enter presses ("" for none)
};
// The open message or confirmation box, waiting for one to appear at most timeout.
std::optional<BoxView> waitForBox(Millis timeout = 10s);
std::optional<BoxView> openBox();
// Presses the button of the open box with that caption; false when there is none.
bool pressBoxButton(const std::string& caption);
// The operator's click on the button of the open box with that caption (through the window
// layer's input rules, unlike pressBoxButton); false when there is none.
bool clickBoxButton(const std::string& caption);
// Closes the open box with its close button.
bool closeBox();
// A named key given by its program key code (key::kEnter, key::kEscape ...) pressed in the open
// box, on the control that has its focus, as the operator presses it; false when none is open.
bool pressBoxKey(int keyCode);
int boxesShown();

// --- file dialog ------------------------------------------------------------------------------
// The title of the open file dialog, waiting at most timeout for one.
std::optional<std::string> waitForFileDialog(Millis timeout = 10s);
// Chooses a host file in the open file dialog; false when none is open.
bool chooseInFileDialog(const std::string& hostPath);
bool cancelFileDialog();
// Types a name into the open file dialog's name field, as the operator does.
bool typeFileName(const std::string& name);
// Presses the button of the open file dialog that shows that caption ("Öffnen").
bool pressFileDialogButton(const std::string& caption);
// What the open file dialog shows: its title, its labels and its buttons' captions (without
// the mnemonic marks).
struct FileDialogView {
  std::string title;
  std::vector<std::string> labels;
  std::vector<std::string> buttons;
  std::string fileName;  // the name field
  std::string filter;    // the file type shown
  // The listed entries as shown, one row each: name, size, type, date.
  std::vector<std::vector<std::string>> rows;
};
std::optional<FileDialogView> openFileDialog();

// --- windows ----------------------------------------------------------------------------------
// The shown top-level dialog with that title, waiting at most timeout.
Control::Ref waitForWindow(const std::string& title, Millis timeout = 10s);
// Every control below root (depth first, in creation order) for which match is true.
std::vector<Control::Ref> findAll(const Control::Ref& root,
                                  const std::function<bool(const Control::Ref&)>& match);
// The text the operator sees on a control, read from its window (Windows-1252): what a static
// draws ("" when it draws nothing), a button's or check box's text, a dialog's title, an
// edit's content.
std::string shownText(const Control::Ref& control);
// The first control below root that shows that text.
Control::Ref findByCaption(const Control::Ref& root, const std::string& caption);

// The operator's hands: a mouse click on a button or check box, the close button of a dialog,
// typing into the control with the focus, a key press (toolkit key number and modifiers from
// the toolkit's own key table, e.g. Qt::Key_F1), a right click on a browse heading, marking or
// double-clicking a browse row.
void click(const Control::Ref& control);
// Two clicks in quick succession, as the operator's double click.
void doubleClick(const Control::Ref& control);
// The window system's close button (refused, as by the toolkit, while a modal window blocks it).
void closeWindow(const Control::Ref& dialog);
void typeText(const Control::Ref& control, const std::string& text);
void pressKey(const Control::Ref& control, int toolkitKey, int toolkitModifiers = 0,
              const std::string& text = "");
// Runs the operator's actions (the functions here) in one turn of the window thread, as input
// piles up while the program thread is busy.
void inOneTurn(const std::function<void()>& actions);
// How many typed keys the window thread holds back until the program has handled the key
// before them in their field, with the clicks and other input held behind such keys.
int inputHeldBack();
// A named key given by its program key code (key::kUp, key::kEnter, key::kF1 ...) pressed on
// the control.
void pressProgramKey(const Control::Ref& control, int keyCode);
// Tab (Shift+Tab when backwards) pressed on the control.
void pressTab(const Control::Ref& control, bool backwards = false);
void moveMouse(const Control::Ref& control, Point lowerLeftPos);
void rightClickHeading(const Control::Ref& browse, int column);
void markRow(const Control::Ref& browse, int row);
// Drags the browse's vertical scroll bar to a share (0 to 1) of its way.
void dragBrowseScrollBar(const Control::Ref& browse, double share);
// Chooses the item with that caption in the open pop-up menu; false when there is none.
bool chooseMenuItem(const Control::Ref& menu, const std::string& caption);
void doubleClickRow(const Control::Ref& browse, int row);
// The operator's click on the radio button of a row (1-based) of a radio group.
void clickRadioRow(const Control::Ref& group, int row);

// The control's window as the toolkit places it: upper left corner in the parent's window and
// size, for checking the lower-left conversion.
struct HostRect {
  int x = 0, y = 0, width = 0, height = 0;
};
HostRect hostGeometry(const Control::Ref& control);
// The font family and pixel size the toolkit uses for a control, and whether it is bold.
struct HostFont {
  std::string family;
  int pixelSize = 0;
  bool bold = false;
};
HostFont hostFont(const Control::Ref& control);
// The colour (0xRRGGBB) the toolkit paints at a point of the control (lower-left coordinates).
std::uint32_t pixelAt(const Control::Ref& control, Point lowerLeftPos);
// The colour painted near the upper left corner of a browse cell (row and column 1-based).
std::uint32_t cellPixel(const Control::Ref& browse, int row, int column);
// The icon a window shows in its title bar, as ARGB pixels at side x side; the same for the
// open box (or file dialog).
std::vector<std::uint32_t> windowIconPixels(const Control::Ref& window, int side = 32);
std::vector<std::uint32_t> openBoxIconPixels(int side = 32);
// The control's tooltip text as the toolkit shows it.
std::string hostTooltip(const Control::Ref& control);

// Saves the control's window as drawn now to a PNG file; false when it cannot.
bool savePng(const Control::Ref& control, const std::string& hostPath);
// The window with a pop-up over it (a tooltip) as the operator sees them together, to a PNG file.
bool savePngWithPopup(const Control::Ref& window, const Control::Ref& popup, const std::string& hostPath);
// The window with the open box over it, to a PNG file.
bool saveOpenBoxOverPng(const Control::Ref& window, const std::string& hostPath);
// The open box (or, without one, the open file dialog) as drawn now, to a PNG file.
bool saveOpenBoxPng(const std::string& hostPath);
// A window's title-bar icon at side x side pixels, to a PNG file.
bool saveIconPng(const Control::Ref& window, int side, const std::string& hostPath);
// Width and height of a PNG file ({0, 0} when it cannot be read).
Size pngSize(const std::string& hostPath);

// Counts how often the control's window is drawn, from the moment it is made.
class RepaintCounter {
 public:
  explicit RepaintCounter(const Control::Ref& control);
  ~RepaintCounter();
  RepaintCounter(const RepaintCounter&) = delete;
  RepaintCounter& operator=(const RepaintCounter&) = delete;
  int count() const;
  // Waits until count() reaches n; false when it did not within the timeout.
  bool waitFor(int n, Millis timeout = 30s) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The operator's mouse moved to a desktop position (lower left, y upwards): the window system
// finds the window and the control below it, as for the real mouse.
void moveMouseOnDesktop(Point desktopPos);
// The mouse left the window for another program's, as the window system reports it (the
// window hears it, and the control the mouse was last on).
void mouseLeavesWindow(const Control::Ref& window);
// Another program's window became the active one.
void programDeactivated();
// True when the control's window shows the system's wait pointer.
bool showsWaitPointer(const Control::Ref& control);

// Waits until pred holds, checking every few milliseconds; false after the timeout.
bool waitUntil(const std::function<bool()>& pred, Millis timeout = 10s);

// Every wait of the driver ends with the event it waits for; its timeout only ends the wait for
// an event that never comes. A timeout given is a bound for a machine of ordinary speed: it is
// stretched by patience() for slower runs (sanitizer builds, a shared machine: the factor in
// ZOV_TEST_SLOWDOWN), so a slow run is never taken for a failure. Waits for a window, a box or
// the file dialog also end at once when the program run they wait on has ended.
Millis patience(Millis timeout);

}  // namespace platform::gui::testing
