#include "ui/tooltips/tip_engine.h"

#include <algorithm>
#include <cstdlib>

#include "core/failure.h"
#include "core/globals.h"
#include "core/text.h"
#include "data/work_areas.h"
#include "platform/clock/clock.h"
#include "platform/gui/codes.h"
#include "platform/thread/thread.h"
#include "ui/classes/classes.h"
#include "ui/fields/static_text.h"
#include "ui/tooltips/plan_text.h"
#include "ui/tooltips/tip_label.h"

namespace ui::tooltips {

namespace {

constexpr double kDaySeconds = 86400;

std::optional<gui::Point> mousePosition(const core::Value& mp1) {
  if (!mp1.isArray() || mp1.size() < 2 || !mp1[1].isNumber() || !mp1[2].isNumber()) return std::nullopt;
  return gui::toPoint(mp1);
}

bool near(gui::Point a, gui::Point b) {
  return std::abs(a.x - b.x) <= kMoveTolerance && std::abs(a.y - b.y) <= kMoveTolerance;
}

// The occupancy plan that owns a plan control: the parent of the control's parent.
core::Value planOf(const gui::Control::Ref& control) {
  gui::Control::Ref parent = control->parent();
  gui::Control::Ref plan = parent ? parent->parent() : nullptr;
  return plan ? core::Value(plan) : core::Value();
}

}  // namespace

zTipEngine::zTipEngine() : zTipEngine(TipSources{}) {}

zTipEngine::zTipEngine(TipSources sources) : sources_(std::move(sources)) {
  producerID = std::this_thread::get_id();
  nTipSensitivity = kRestSeconds;
  if (!sources_.newestEvent) {
    std::weak_ptr<gui::EventQueue> producerQueue = gui::threadQueue();
    sources_.newestEvent = [producerQueue] {
      auto queue = producerQueue.lock();
      return queue ? queue->newest() : gui::Event{};
    };
  }
  if (!sources_.secondsSinceMidnight) sources_.secondsSinceMidnight = platform::clock::secondsSinceMidnight;
  if (!sources_.sleep) sources_.sleep = [this](long hundredths) { Thread::sleep(hundredths); };
}

zTipEngine::~zTipEngine() {
  stop();
}

void zTipEngine::atStart() {
  lTipIsShown = false;
  oTip.reset();
  oLastMotionXCP.reset();
  oLastTipXCP.reset();
  oBlockedXCP.reset();
  aLastMotionPos.reset();
  aLastShowPos.reset();
  seen_.reset();
  looks_ = 0;
  platform::thread::cargo() = classes::ZTHREAD().create();
  // The toolkit's own tooltip would come up beside the engine's tip.
  toolkitTipsBefore_ = gui::toolkitTooltips();
  gui::setToolkitTooltips(false);
}

void zTipEngine::execute() {
  for (;;) {
    try {
      cycle();
    } catch (const core::RuntimeFailure&) {
      // A tip is not worth ending the program for (a window gone, a plan that answers oddly).
      sources_.sleep(kCycleHundredths);
    }
  }
}

void zTipEngine::atEnd() {
  // The pop-up does not outlive its engine.
  try {
    hideTip();
    if (toolkitTipsBefore_) gui::setToolkitTooltips(*toolkitTipsBefore_);
  } catch (const core::RuntimeFailure&) {
    // The window system has gone already, and the pop-up with it.
  }
  data::XDBCLOSEALL();
}

double zTipEngine::now() const {
  return sources_.secondsSinceMidnight();
}

double zTipEngine::since(double time) const {
  double elapsed = now() - time;
  // Times are seconds since midnight: a time from before midnight lies almost a day ahead.
  if (elapsed < -kDaySeconds / 2) elapsed += kDaySeconds;
  return elapsed;
}

void zTipEngine::cycle() {
  showBusyPointer();
  sources_.sleep(kCycleHundredths);
  gui::Event e = sources_.newestEvent();
  // A paint tells nothing about the mouse: the event seen before stands.
  if (e.code == gui::ev::kPaint && seen_) e = gui::Event{seen_->code, seen_->mp1, {}, seen_->obj.lock()};
  seen_ = SeenEvent{e.code, e.mp1, e.obj};
  if (++looks_ < kCyclesPerWeighing) return;
  looks_ = 0;
  weigh(std::move(e));
}

void zTipEngine::showBusyPointer() {
  auto& globals = core::globals();
  const core::Value busy = globals.getOr("yTmBusy", 0);
  if (!busy.isNumber() || busy.number() == 0 || since(busy.number()) <= kBusyDelaySeconds) return;
  if (gui::Control::Ref main = gui::asControl(globals.getOr("yMDI", {}))) {
    gui::Control::Ref area = main;
    if (main->kind() == gui::Kind::Dialog) area = static_cast<gui::Dialog&>(*main).drawingArea();
    area->setWaitPointer(true);
  }
  globals.set("yTmBusy", 0);
}

void zTipEngine::weigh(gui::Event e) {
  // Inner windows of a composite control (the list of a combo box, a browse's cells) report
  // the mouse for the control they belong to already, so e.obj is the outer control.
  const gui::Control::Ref control = e.obj;
  if (control && control == oBlockedXCP.lock()) return;
  const std::optional<gui::Point> pos = mousePosition(e.mp1);
  std::shared_ptr<zTipLabel> label;
  // A control that has been destroyed since shows no tip, though the event is still the newest.
  if (e.code == gui::ev::kMotion && pos && control && control->isCreated()) label = tipLabelOf(control);
  if (label && gui::inputShutOut(control)) {
    // A window shut out by a box or a modal dialog cannot be used: its controls show no tips.
    oLastMotionXCP.reset();
    hideTip();
    return;
  }
  if (label) {
    if (label->origin() == kOriginPlan) label->setID(planTipText(askPlan(planOf(control), *pos)));
    oBlockedXCP.reset();
    const std::string text = label->getID();
    if (control == oLastMotionXCP.lock() && text == oLastMotionnID && aLastShowPos &&
        near(*pos, *aLastShowPos)) {
      if (aLastMotionPos && *pos == *aLastMotionPos) {
        if (since(restStart_) > nTipSensitivity) showTip();
      } else {
        aLastMotionPos = pos;
        restStart_ = now();
      }
      return;
    }
    const gui::Control::Ref lastTip = oLastTipXCP.lock();
    if (lastTip && control != lastTip && control->parent() == lastTip->parent()) {
      // On to a neighbour: its tip follows at once while the last one is fresh.
      hideTip();
      watch(control, *pos, text);
      if (nLastTipTime > 0 && since(nLastTipTime) <= kReshowSeconds) showTip();
      return;
    }
    watch(control, *pos, text);
    hideTip();
    return;
  }
  if (e.code == gui::ev::kPaint) return;
  if (control && control == oLastTipXCP.lock()) oBlockedXCP = control;
  oLastMotionXCP.reset();
  hideTip();
}

void zTipEngine::watch(const gui::Control::Ref& control, gui::Point pos, const std::string& text) {
  oLastMotionXCP = control;
  oLastMotionnID = text;
  aLastMotionPos = pos;
  aLastShowPos = pos;
  restStart_ = now();
}

void zTipEngine::showTip() {
  if (lTipIsShown) return;
  const gui::Control::Ref control = oLastMotionXCP.lock();
  if (!control) return;
  DisplayToolTip(control);
  if (oTip && !oTip->drawn().lines.empty()) oTip->show();
  lTipIsShown = true;
  oLastTipXCP = control;
  oBlockedXCP.reset();
}

void zTipEngine::hideTip() {
  if (!lTipIsShown) return;
  if (oTip) {
    oTip->hide();
    oTip->destroy();
  }
  oTip.reset();
  lTipIsShown = false;
  nLastTipTime = now();
}

void zTipEngine::DisplayToolTip(const gui::Control::Ref& control) {
  const auto label = tipLabelOf(control);
  const std::string text = label ? label->getID() : "";
  gui::Point pos = CALCABSOLUTEPOSITION(aLastMotionPos.value_or(gui::Point{}), control);
  pos.x += kTipOffset.x;
  pos.y += kTipOffset.y;
  oTip = gui::TipWindow::make();
  oTip->create(pos, {0, 0}, false);
  PaintTheTip(text);
}

void zTipEngine::PaintTheTip(const std::string& text) {
  std::vector<std::string> lines = fields::textLines(text, kDefaultLineLength);
  for (auto& line : lines) line = core::rtrim(line);
  int width = 0;
  int height = 0;
  for (const auto& line : lines) {
    const gui::Size measured = oTip->measure(line);
    width = std::max(width, measured.width);
    height += measured.height + kExtraHeightPerLine;
  }
  width += kExtraWidth;
  // Inside the screen: 3 pixels from its right and top edges.
  const gui::Size screen = gui::desktopSize();
  gui::Point pos = oTip->position();
  pos.x = std::min(pos.x, screen.width - width - kScreenDistance);
  pos.y = std::min(pos.y, screen.height - height - kScreenDistance);
  oTip->setPosSize(pos, {width, height});
  if (lines.empty()) return;
  gui::TipDrawing drawing;
  drawing.fillColour = gui::colour::kTooltipBack;
  drawing.textColour = gui::colour::kTooltipText;
  const int count = static_cast<int>(lines.size());
  for (int i = 0; i < count; ++i)
    drawing.lines.push_back(
        {{kTextMargin, kTextMargin + kLineSpacing * (count - 1 - i)}, lines[static_cast<std::size_t>(i)]});
  oTip->paint(std::move(drawing));
}

gui::Point CALCABSOLUTEPOSITION(gui::Point pos, const gui::Control::Ref& control) {
  gui::Control::Ref window = control;
  if (window && core::startsWith(core::upper(window->className()), "ZBELEINTR")) {
    // A plan entry lies in the plan's fifth window, whatever its own parent is.
    gui::Control::Ref parent = window->parent();
    const core::Value list = parent && parent->hasMember("Win") ? parent->get("Win") : core::Value();
    if (list.isArray() && list.size() >= 5)
      if (gui::Control::Ref fifth = gui::asControl(list[5])) window = fifth;
  }
  for (; window && window->kind() != gui::Kind::Desktop; window = window->parent()) {
    const gui::Point at = window->position();
    pos.x += at.x;
    pos.y += at.y;
  }
  return pos;
}

}  // namespace ui::tooltips
