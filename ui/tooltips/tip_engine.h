// The tip engine: a thread of its own that watches the newest event of the thread that made it
// (the producer, whose windows carry the tip labels) without taking it, and shows a control's
// tip text in a small pop-up next to the mouse when the mouse rests on the control. It also
// switches the main window to the wait pointer once the program has been busy for a moment
// (yTmBusy), and writes the occupancy plan's texts into its labels.
//
// Every 10 ms it looks; every 10th look is weighed:
//   - a rest of more than 1 s on a labelled control shows its tip, 6 px right of and 40 px below
//     the mouse; moves within 60 px of where the watch started restart the rest, a visible tip
//     stays;
//   - moving from a tip onto a neighbour (same parent) shows the neighbour's tip at once when
//     the last tip was hidden at most 0.5 s before;
//   - any other event hides the tip; when it is addressed to the control whose tip was shown
//     (a click), that control is blocked until the mouse is on another labelled control. The
//     mouse leaving the program's windows, or the program losing the activation, is such an
//     event (without a control);
//   - controls of a window that a box or a modal dialog shuts out show no tip.
// While it runs, the toolkit's own tooltips are off; they come back when it ends.
// The controls it remembers are weak references: a control may go at any time.
//
// Tests give the engine their own clock and event source and drive it one look at a time
// (cycle()); the product starts it as a thread (start()).
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/gui/control.h"
#include "platform/gui/events.h"
#include "platform/gui/tip_window.h"
#include "platform/thread/thread_object.h"

namespace ui::tooltips {

namespace gui = platform::gui;

inline constexpr long kCycleHundredths = 1;        // a look every 10 ms
inline constexpr int kCyclesPerWeighing = 10;      // every 10th look is weighed
inline constexpr double kRestSeconds = 1.0;        // nTipSensitivity
inline constexpr double kBusyDelaySeconds = 0.15;  // busy this long: wait pointer
inline constexpr double kReshowSeconds = 0.5;      // a neighbour's tip at once within this
inline constexpr int kMoveTolerance = 60;          // pixels in x and in y
inline constexpr gui::Point kTipOffset{6, -40};    // from the mouse to the pop-up
inline constexpr int kTextMargin = 4;              // left of the lines, below the last one
inline constexpr int kExtraWidth = 8;              // beside the widest line
inline constexpr int kExtraHeightPerLine = 4;
inline constexpr int kLineSpacing = 16;
inline constexpr int kScreenDistance = 3;      // from the screen's right and top edges
inline constexpr int kDefaultLineLength = 79;  // the memo-line splitting's default

// What the engine watches and how it tells time. Empty members take the product's: the newest
// event of the producer's queue, the time of day, the thread's own sleep.
struct TipSources {
  std::function<gui::Event()> newestEvent;
  std::function<double()> secondsSinceMidnight;
  std::function<void(long hundredths)> sleep;
};

class zTipEngine : public platform::thread::Thread {
 public:
  // init: made in the producer thread, whose events are watched.
  zTipEngine();
  explicit zTipEngine(TipSources sources);
  ~zTipEngine() override;

  // One look of the watch loop; execute() repeats it. Runs on the engine's thread (or on the
  // test's, which then is the engine's).
  void cycle();
  void showTip();
  void hideTip();

  // Whether a tip is shown: any thread may ask.
  bool tipIsShown() const { return lTipIsShown; }
  // The pop-up and the producer, for the engine's thread.
  std::shared_ptr<gui::TipWindow> tip() const { return oTip; }
  std::thread::id producer() const { return producerID; }

 protected:
  void atStart() override;
  void execute() override;
  void atEnd() override;

 private:
  void DisplayToolTip(const gui::Control::Ref& control);
  void PaintTheTip(const std::string& text);
  void showBusyPointer();
  void weigh(gui::Event e);
  void watch(const gui::Control::Ref& control, gui::Point pos, const std::string& text);
  double now() const;
  double since(double time) const;

  TipSources sources_;
  std::thread::id producerID;
  std::weak_ptr<gui::Control> oLastMotionXCP;
  std::string oLastMotionnID;
  std::optional<gui::Point> aLastShowPos;
  std::weak_ptr<gui::Control> oLastTipXCP;
  std::weak_ptr<gui::Control> oBlockedXCP;
  double nLastTipTime = 0;
  std::optional<gui::Point> aLastMotionPos;
  std::shared_ptr<gui::TipWindow> oTip;
  std::atomic<bool> lTipIsShown{false};
  double nTipSensitivity = kRestSeconds;

  // The watch loop's own: when the rest began, the event seen in the last look, the looks
  // since the last weighing.
  double restStart_ = 0;
  struct SeenEvent {
    int code = gui::ev::kNone;
    core::Value mp1;
    std::weak_ptr<gui::Control> obj;
  };
  std::optional<SeenEvent> seen_;
  int looks_ = 0;
  // Whether the toolkit showed tooltips of its own before the engine ran (none before start).
  std::optional<bool> toolkitTipsBefore_;
};

// The position on the desktop of a position in a control (both lower left, y upwards). An
// occupancy plan entry (class name beginning with "ZBELEINTR") is counted from the fifth window
// of its parent's Win list.
gui::Point CALCABSOLUTEPOSITION(gui::Point pos, const gui::Control::Ref& control);

}  // namespace ui::tooltips
