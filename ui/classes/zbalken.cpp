/*
 * Builds and drives a modal progress dialog. make resolves the owner (the application window when
 * the argument is not a control) and the parent (the drawing area of the global yMDI, only when
 * that is a dialog), declares the four members and calls init. init sizes, places and creates the
 * window, builds the bar, the percentage and one value line per text, and stores those controls in
 * the members. progress reads the members back on each call, so it needs init to have run first.
 */
#include "ui/classes/zbalken.h"

#include <algorithm>

#include "core/globals.h"
#include "core/text.h"
#include "platform/gui/codes.h"
#include "ui/fields/static_text.h"

namespace ui::classes {

namespace gui = platform::gui;
using core::Value;

namespace {
constexpr int kWidth = 400;
constexpr int kBarWidth = 330;

// The global Fo_Ari10 when it is set and is text, else "10.Arial".
std::string font() {
  return core::globals().getOr("Fo_Ari10", Value("10.Arial")).textOr("10.Arial");
}

// Right-aligned label that starts as "0"; it is created at once on the area and serves both the
// percentage and each value line.
std::shared_ptr<gui::Static> valueLabel(const gui::Control::Ref& area, gui::Point at, gui::Size size) {
  auto s = gui::Static::make(area);
  s->setCaption("0");
  s->setFont(font());
  s->setOptions(gui::align::kRight);
  s->create(at, size);
  return s;
}
}  // namespace

std::shared_ptr<ZBalken> ZBalken::make(const Value& ownerValue, const std::string& title,
                                       const Value& texts) {
  gui::Control::Ref owner = gui::asControl(ownerValue);
  if (!owner) owner = gui::appWindow();
  gui::Control::Ref main = gui::asControl(core::globals().getOr("yMDI", Value()));
  gui::Control::Ref parent;
  // Any other yMDI (NIL, a non-dialog) leaves parent null.
  if (main && main->kind() == gui::Kind::Dialog) parent = static_cast<gui::Dialog&>(*main).drawingArea();
  auto bar = std::shared_ptr<ZBalken>(new ZBalken(parent, owner));
  bar->declareMember("oFrame");
  bar->declareMember("oBlock");
  bar->declareMember("oPercent");
  bar->declareMember("aText", Value::array());
  bar->init(title, texts);
  return bar;
}

void ZBalken::init(const std::string& title, const Value& textsArg) {
  const Value texts = textsArg.isArray() ? textsArg : Value::array();
  const int n = static_cast<int>(texts.size());
  // Each value line adds 25 pixels: two texts give h = 130 + 50 = 180.
  const int h = 130 + 25 * n;
  gui::Control::Ref owner = this->owner();
  // A null owner or the desktop falls back to the desktop size.
  const gui::Size os = owner && owner->kind() != gui::Kind::Desktop ? owner->size() : gui::desktopSize();
  // Centred on the owner as a dialog of position code "C": on its place too, unless the owner
  // is the application window.
  gui::Point pos{(os.width - kWidth) / 2 - 4, (os.height - h) / 2 - 25};
  // Example: an 800 x 600 owner and h 180 give (196, 185); an owner other than the application
  // window then adds its own position.
  if (owner && owner->kind() != gui::Kind::Desktop && owner != gui::appWindow()) {
    pos.x += owner->position().x;
    pos.y += owner->position().y;
  }
  setCaption(title);
  setMaximiseButton(false);
  setModal(true);
  create(pos, {kWidth, h});
  gui::Control::Ref area = drawingArea();
  // y starts at the bar's lower edge and only decreases, so the percentage row and each value line
  // come 30 and then 25 pixels lower.
  int y = h - 80;
  auto frame = gui::Static::make(area);
  frame->setType(gui::stype::kOutline);
  frame->create({30, y}, {kBarWidth, 25});
  auto block = gui::Static::make(area);
  block->setType(gui::stype::kFilledRect);
  // The filled block starts 20 wide over the frame's left end; progress sets its real width.
  block->create({30, y}, {20, 25});
  y -= 30;
  // The label sits 4 above the row's y so its 15-pixel text lines up with the captions that
  // XSTRING places at y.
  auto percent = valueLabel(area, {130, y + 4}, {60, 15});
  ui::fields::XSTRING(Value(area), "%", core::arr(200, y));
  Value labels = Value::array();
  // labels gets one entry per text in the same order, so labels[k] belongs to texts[k]; non-text
  // entries are shown through toDisplayText.
  for (const Value& text : texts.elements()) {
    y -= 25;
    labels.elements().push_back(Value(valueLabel(area, {20, y + 4}, {70, 15})));
    ui::fields::XSTRING(Value(area), text.isText() ? text.text() : core::toDisplayText(text),
                        core::arr(100, y));
  }
  set("oFrame", Value(frame));
  set("oBlock", Value(block));
  set("oPercent", Value(percent));
  set("aText", labels);
}

ZBalken& ZBalken::progress(double share, const Value& valuesArg) {
  const Value values = valuesArg.isArray() ? valuesArg : Value::array();
  // A share beyond 0 … 1 would draw the block outside its frame.
  const double drawn = std::clamp(share, 0.0, 1.0);
  gui::requireControl(get("oBlock"))->setSize({static_cast<int>(kBarWidth * drawn), 25});
  // The percentage uses the unclamped share, so 1.3 shows 130 while the block is full.
  gui::requireControl(get("oPercent"))->setCaption(core::str(share * 100, 3, 0));
  const Value labels = get("aText");
  // Indices are 1-based; values shorter than the label list blank the remaining lines, and extra
  // values are ignored.
  for (std::size_t k = 1; k <= labels.size(); ++k) {
    // A NIL value, given or missing, shows as an empty caption.
    const Value v = k <= values.size() ? values[k] : Value();
    gui::requireControl(labels[k])->setCaption(v.isNil() ? ""
                                                         : (v.isText() ? v.text() : core::toDisplayText(v)));
  }
  return *this;
}

}  // namespace ui::classes
