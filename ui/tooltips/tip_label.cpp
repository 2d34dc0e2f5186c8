/*
 * Creates tip labels and links them to controls through each control's "helpLink" member. make
 * registers the class once, builds the label, then stores text and origin via init. tipLabelOf
 * reads the link back.
 */
#include "ui/tooltips/tip_label.h"

#include <atomic>
#include <mutex>

#include "core/object.h"
#include "platform/gui/application.h"

namespace ui::tooltips {

namespace {
std::atomic<int> gLangID{0};
std::once_flag gClassOnce;

void ensureClass() {
  // call_once keeps definition and initClass to a single run even when first makes race; a
  // language set before the first make is then reset to 1.
  std::call_once(gClassOnce, [] {
    core::defineClass("zTipLabel", {"nID", "cOrigin"});
    zTipLabel::initClass();
  });
}
}  // namespace

zTipLabel::zTipLabel(const std::string& text) : HelpLabel(text) {
  declareMember("nID", std::string());
  declareMember("cOrigin", std::string(kOriginAny));
}

std::shared_ptr<zTipLabel> zTipLabel::make(const std::string& text, const std::string& origin) {
  ensureClass();
  // Plain new because the constructor is protected, which make_shared cannot reach.
  auto label = std::shared_ptr<zTipLabel>(new zTipLabel(text));
  label->init(text, origin);
  return label;
}

void zTipLabel::initClass() {
  gLangID = 1;
}

void zTipLabel::setLanguage(int langID) {
  gLangID = langID;
}

int zTipLabel::nLangID() {
  return gLangID;
}

void zTipLabel::init(const std::string& text, const std::string& origin) {
  set("nID", text);
  set("cOrigin", origin);
  // The toolkit's own tooltip shows the same text where no tip engine runs (the constructor has
  // given the label its first text already).
  if (platform::gui::haveWindowSystem()) setCaption(text);
}

std::string zTipLabel::getID() const {
  // Yields an empty string when nID holds no text.
  return get("nID").textOr("");
}

void zTipLabel::setID(const std::string& text) {
  set("nID", text);
}

std::string zTipLabel::origin() const {
  // Falls back to kOriginAny when cOrigin holds no text.
  return get("cOrigin").textOr(kOriginAny);
}

std::shared_ptr<zTipLabel> tipLabelOf(const platform::gui::Control::Ref& control) {
  if (!control) return nullptr;
  // The cast yields nullptr when helpLink holds a control that is not a zTipLabel.
  return std::dynamic_pointer_cast<zTipLabel>(platform::gui::asControl(control->get("helpLink")));
}

core::Value attachTipLabel(const core::Value& control, const std::string& text, const std::string& origin) {
  core::Value label(zTipLabel::make(text, origin));
  // Overwrites any label the control held before.
  platform::gui::requireControl(control)->set("helpLink", label);
  return label;
}

}  // namespace ui::tooltips
