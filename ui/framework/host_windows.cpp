/*
 * Connects the framework to the host application's status line, help window and list windows, all
 * reached through globals. Controls carry an integer name member, so XP_MESS finds the status
 * line's icon and text among the area's children. XHELP and XHELP1 build help-request callbacks
 * that show a topic in oHelp and then drop at most two pending events. XP_LISTREFRESH calls the
 * refresh callback of each list window in the main window that shows a given file.
 */
#include "ui/framework/host_windows.h"

#include "core/globals.h"
#include "core/object.h"
#include "core/text.h"
#include "data/compare.h"
#include "platform/clock/clock.h"
#include "platform/gui/control.h"
#include "platform/gui/events.h"

namespace ui::framework {

namespace gui = platform::gui;
using core::Value;

namespace {

constexpr const char* kNameMember = "name";

gui::Control::Ref global(std::string_view name) {
  return gui::asControl(core::globals().getOr(name, Value()));
}

// The area in which a window's children lie: a dialog's drawing area, any other control itself.
gui::Control::Ref areaOf(const gui::Control::Ref& window) {
  if (auto dialog = std::dynamic_pointer_cast<gui::Dialog>(window)) return dialog->drawingArea();
  return window;
}

// Does nothing when oHelp is missing, lacks showHelpTopic, or that member is no callback.
void showHelpTopic(const std::string& link) {
  const Value help = core::globals().getOr("oHelp", Value());
  if (!help.isObject() || !help.object()->hasMember("showHelpTopic")) return;
  if (const Value show = help.object()->get("showHelpTopic"); show.isCallback()) show.call({Value(link)});
}

// F1 posts a single key event on our platform, so a fetch that waited for two would hold the
// program until the operator acted twice more and drop what he did. Only events already
// there are dropped, two at most.
void discardPendingEvents(int most) {
  auto queue = gui::threadQueue();
  // Stops at the first empty check, so with one event pending only one is taken.
  for (int i = 0; queue && i < most && queue->pending() > 0; ++i) queue->take(0);
}

// The link function receives the third callback argument, the object that asked for help.
Value helpRequest(std::function<std::string(const Value& obj)> link) {
  return Value(core::Callback([link = std::move(link)](const std::vector<Value>& a) {
    showHelpTopic(link(a.size() > 2 ? a[2] : Value()));
    discardPendingEvents(2);
    return Value();
  }));
}

void hook(const gui::Control::Ref& c, const std::string& link, const Value& callback) {
  c->declareMember("helpTopic", Value(link));
  c->declareMember("helpRequest", callback);
}

}  // namespace

void setControlName(const Value& control, int name) {
  gui::requireControl(control)->declareMember(kNameMember, Value(name));
}

Value childByName(const Value& parent, int name) {
  gui::Control::Ref p = gui::asControl(parent);
  if (!p) return {};
  for (const auto& child : p->children()) {
    if (!child->hasMember(kNameMember)) continue;
    // The first child whose numeric name equals name wins; children without the member are
    // skipped.
    if (const Value n = child->get(kNameMember); n.isNumber() && n.number() == name) return Value(child);
  }
  return {};
}

void XP_MESS(const std::string& text, const std::string& kind, const Value&) {
  gui::Control::Ref main = global("yMDI");
  gui::Control::Ref status = global("oStatus");
  if (!main || !status) return;
  const int W = main->size().width;
  gui::Control::Ref area = areaOf(status);
  gui::Control::Ref icon = gui::asControl(childByName(Value(area), 1));
  gui::Control::Ref line = gui::asControl(childByName(Value(area), 2));
  // Hidden before the empty-text test, so an empty message clears an earlier one.
  status->hide();
  if (text.empty()) return;
  // Spans the main window's full width, 25 high, at its lower left corner.
  status->setPosSize({0, 0}, {W, 25});
  int bitmap = 0;
  if (kind == "E") bitmap = status_icon::kError;
  if (kind == "W") bitmap = status_icon::kWarning;
  if (kind == "I") bitmap = status_icon::kInformation;
  if (icon && bitmap != 0) icon->setBitmapCaption(bitmap);
  if (line) {
    line->setCaption(text);
    line->setSize({W - 100, 20});
  }
  status->show();
  status->toFront();
  // The keyboard dispatch compares this second of the day with the clock and hides the message
  // after more than 100 seconds.
  status->setCargo(platform::clock::secondsSinceMidnight());
}

void XHELP(const Value& control, const std::string& link) {
  gui::Control::Ref c = gui::asControl(control);
  if (!c) return;
  // The link is read from the requesting object at call time, not from c, so each hooked control
  // answers with its own helpTopic member.
  const Value callback = helpRequest([](const Value& obj) {
    gui::Control::Ref o = gui::asControl(obj);
    return o && o->hasMember("helpTopic") ? o->get("helpTopic").textOr("") : std::string();
  });
  hook(c, link, callback);
  // The drawing area gets the same hooks, so F1 pressed while the area is the target finds a
  // helpRequest as well.
  if (auto dialog = std::dynamic_pointer_cast<gui::Dialog>(c)) hook(dialog->drawingArea(), link, callback);
}

// The callback ignores its object and always shows this link.
Value XHELP1(const std::string& link) {
  return helpRequest([link](const Value&) { return link; });
}

// Only direct children of the main drawing area (the main window itself when it is no dialog) are
// scanned. file is compared with XEQ, and a child lacking file or a callable refresh is skipped.
void XP_LISTREFRESH(const std::string& file) {
  gui::Control::Ref main = global("yMDI");
  if (!main) return;
  for (const auto& child : areaOf(main)->children()) {
    if (!core::startsWith(core::upper(child->className()), "ZLIST")) continue;
    if (!child->hasMember("file") || !data::XEQ(child->get("file"), Value(file))) continue;
    if (!child->hasMember("refresh")) continue;
    if (const Value refresh = child->get("refresh"); refresh.isCallback()) refresh.call({Value(child)});
  }
}

}  // namespace ui::framework
