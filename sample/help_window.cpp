// The guest register's help window (oHelp): one window that shows the topic of a help link,
// with a button bar to close it. The framework asks oHelp only for showHelpTopic (F1 through
// XHELP, the help buttons of the dialogs).
#include <map>

#include "core/globals.h"
#include "core/object.h"
#include "platform/gui/boxes.h"
#include "platform/gui/codes.h"
#include "platform/gui/control.h"
#include "sample/guest_register.h"
#include "ui/framework/dialog_builder.h"
#include "ui/framework/modal.h"
#include "ui/framework/push_bar.h"

namespace sample {

namespace gui = platform::gui;
namespace fw = ui::framework;
using core::Value;

namespace {

const std::map<std::string, std::string>& topics() {
  static const std::map<std::string, std::string> texts = {
      {kHelpMain,
       "G\xE4steverzeichnis\r\n\r\n"
       "Einstellungen: Hausname, Ort und Zahl der Zimmer. Die Einstellungen kann immer nur ein "
       "Arbeitsplatz zur Zeit bearbeiten.\r\n"
       "Rechnungslauf: geht alle G\xE4ste durch und summiert ihren Umsatz.\r\n\r\n"
       "F1 zeigt die Hilfe zu dem Fenster, in dem Sie gerade arbeiten."},
      {kHelpBilling,
       "Rechnungslauf\r\n\r\n"
       "Der Rechnungslauf geht alle G\xE4ste durch und summiert ihren Umsatz. Das Fenster zeigt, "
       "wie weit er ist; danach steht die Summe in der Statuszeile."},
      {kHelpCard,
       "G\xE4stekarte\r\n\r\n"
       "Die Seite \"Gast\" h\xE4lt Anschrift, Aufenthalt und Umsatz des Gastes. Sichern (F2) schreibt "
       "nur, was Sie ge\xE4ndert haben; hat ein anderer Arbeitsplatz den Gast inzwischen ge\xE4ndert, "
       "sagt das Programm es vorher."},
      {kHelpCardMore,
       "G\xE4stekarte - Weitere Angaben\r\n\r\n"
       "Anrede, Zahlart, Kennzeichen, Telefon, Rabatt und die W\xFCnsche des Gastes. Die Telefonnummer "
       "nimmt Ziffern, Leerzeichen und + - / ( ) an."},
      {kHelpKeys,
       "Tasten\r\n\r\n"
       "F1 Hilfe zum Fenster, F2 Sichern, F12 dieser Index, Enter OK, Esc Abbrechen."},
      {kHelpSettings,
       "Einstellungen\r\n\r\n"
       "Hausname und Ort stehen im Kopf der Briefe und Rechnungen; die Zahl der Zimmer "
       "begrenzt den Belegungsplan.\r\n"
       "OK (Enter) sichert die Eingaben, Abbrechen (Esc) verl\xE4sst den Dialog; wurde etwas "
       "ge\xE4ndert, fragt das Programm vorher, ob gesichert werden soll."},
  };
  return texts;
}

const core::ClassDef& helpClass() {
  return core::defineClass("zHilfe", {"showHelpTopic", "oWin", "oText"});
}

// The window that help is shown for: a modal dialog that has the focus owns the help window
// (which is then modal over it, so that it can be read, scrolled and closed); else the main
// window does.
gui::Control::Ref helpOwner() {
  gui::Control::Ref focus = gui::asControl(gui::focusWindow());
  gui::Control::Ref window = focus ? gui::asControl(fw::XP_MAINWIN(Value(focus))) : nullptr;
  if (window && window->kind() == gui::Kind::Dialog &&
      std::static_pointer_cast<gui::Dialog>(window)->isModal())
    return window;
  return gui::asControl(core::globals().getOr("yMDI", Value()));
}

// The window, made when a topic is first shown, again after it was closed, and anew when
// another window is to own it.
void showTopic(const Value& help, const std::string& link) {
  auto found = topics().find(link);
  const std::string text =
      found != topics().end() ? found->second : "Zu \"" + link + "\" gibt es keine Hilfe.";
  gui::Control::Ref window = gui::asControl(core::memberOf(help, "oWin"));
  const gui::Control::Ref owner = helpOwner();
  if (window && window->isCreated() && window->owner() != owner && window != owner) window->destroy();
  if (!window || !window->isCreated()) {
    const Value close(core::Callback([](const std::vector<Value>& a) {
      fw::XMODAL_CL(a.size() > 2 ? a[2] : Value());
      return Value();
    }));
    const Value keys = core::arr(core::arr("106_", close, gui::key::kEscape,
                                           "Hilfe schlie\xDF"
                                           "en"));
    const Value dlg = fw::XDLG(Value(owner), "Hilfe", core::arr(440, 260, "F"), "RO", keys, false);
    window = gui::requireControl(dlg);
    if (owner && owner->kind() == gui::Kind::Dialog &&
        std::static_pointer_cast<gui::Dialog>(owner)->isModal())
      std::static_pointer_cast<gui::Dialog>(window)->setModal(true);
    gui::Control::Ref area = std::static_pointer_cast<gui::Dialog>(window)->drawingArea();
    fw::XPUSH(Value(area), keys);
    const gui::Size s = area->size();
    auto page = gui::MultiLineEdit::make(area);
    page->setHorizontalScroll(false);
    page->setEditable(false);
    page->setFont("10.Arial");
    page->create({5, 43}, {s.width - 10, s.height - 48});
    core::setMember(help, "oWin", Value(window));
    core::setMember(help, "oText", Value(std::static_pointer_cast<gui::Control>(page)));
  }
  gui::requireControl(core::memberOf(help, "oText"))->setValue(text);
  window->show();  // made hidden, shown once it holds its text
  window->toFront();
}

}  // namespace

Value makeHelpWindow() {
  Value help(helpClass().create());
  std::weak_ptr<core::Object> weak = help.object();
  core::setMember(help, "showHelpTopic", Value(core::Callback([weak](const std::vector<Value>& a) {
                    if (auto self = weak.lock()) showTopic(Value(self), a.empty() ? "" : a[0].textOr(""));
                    return Value();
                  })));
  return help;
}

void showHelpTopic(const std::string& link) {
  const Value help = core::globals().getOr("oHelp", Value());
  if (help.isObject() && help.object()->hasMember("showHelpTopic"))
    core::memberOf(help, "showHelpTopic").call({Value(link)});
}

void showHelp() {
  showHelpTopic(kHelpMain);
}

}  // namespace sample
