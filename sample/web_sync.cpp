/*
 * Runs the "Web-Abgleich" dialog. currentGuest reads the guest once from the gast table, and
 * openWebSync shows the guest's fields and wires three buttons to send, askStatus and
 * reportArrival. Each button makes one HTTP exchange with the update server and writes what it
 * learns into the answer controls kept in the shared WebSync. The button actions hold only a weak
 * reference to that state, so once openWebSync has returned and released it they do nothing.
 */
#include "sample/web_sync.h"

#include <memory>

#include "core/globals.h"
#include "core/text.h"
#include "masks/number_mask.h"
#include "net/server.h"
#include "net/xml_exchange.h"
#include "net/xml_text.h"
#include "platform/dbf/table.h"
#include "platform/dbf/workarea.h"
#include "platform/gui/codes.h"
#include "sample/dialog_parts.h"
#include "sample/guest_register.h"
#include "sample/runtime_errors.h"
#include "sample/web_service.h"
#include "ui/framework/dialog_builder.h"
#include "ui/framework/focus.h"
#include "ui/framework/push_bar.h"

using namespace core::literals;

namespace sample {

namespace gui = platform::gui;
namespace dbf = platform::dbf;
namespace fw = ui::framework;
using core::arr;
using core::Value;

namespace {

// Only the fields sent or reported. All stay zero or empty when the table has no record to read.
struct Guest {
  double nr = 0;
  std::string name, vorname, ort;
  double umsatz = 0;
  core::Date anreise, abreise;
};

// The dialog and its actions share this. The control references are filled in openWebSync before
// runWindow, so every action can use them.
struct WebSync {
  Value dialog;
  Guest guest;
  gui::Control::Ref kundennr, stand, punkte, meldung, seit, stufe;
};

Guest currentGuest() {
  Guest g;
  // The caller's selected work area is remembered and restored at the end, so reading the guest
  // leaves it unchanged.
  const int previous = dbf::selected();
  dbf::UseOptions readOnly;
  readOnly.readOnly = true;
  dbf::use("gast", 0, readOnly);
  dbf::Table& t = dbf::current();
  // yGast is a record number. A missing value, a non-number or one that is not positive falls back
  // to the first record.
  const Value rec = core::globals().getOr("yGast", Value());
  if (rec.isNumber() && rec.number() > 0)
    t.goTo(static_cast<std::uint32_t>(rec.number()));
  else
    t.goTop();
  // On an empty table, or a record number past the end, the default Guest is returned.
  if (!t.eof()) {
    g.nr = t.get("GAST_NR").numberOr(0);
    // Character fields come back padded with trailing blanks, and rtrim removes them before they
    // are shown or sent.
    g.name = core::rtrim(t.get("NAME").text());
    g.vorname = core::rtrim(t.get("VORNAME").text());
    g.ort = core::rtrim(t.get("ORT").text());
    g.umsatz = t.get("UMSATZ").numberOr(0);
    g.anreise = t.get("ANREISE").date();
    g.abreise = t.get("ABREISE").date();
  }
  dbf::closeArea();
  dbf::select(previous);
  return g;
}

std::string guestXml(const Guest& g) {
  return "<gast>\r\n" + net::XXML_ELT("nr", Value(g.nr)) + net::XXML_ELT("name", Value(g.name)) +
         net::XXML_ELT("vorname", Value(g.vorname)) + net::XXML_ELT("ort", Value(g.ort)) +
         net::XXML_ELT("umsatz", Value(g.umsatz)) + "</gast>";
}

void send(WebSync& sync) {
  net::ExchangeResult result;
  net::ExchangeOptions options;
  options.utf8Answer = true;
  net::XHTTP_POST(net::updateServerUrl() + kGuestSyncPath, guestXml(sync.guest), result, options);
  if (result.errorCode != 0) {
    showStatus("Der Web-Dienst hat nicht geantwortet", "E");
    return;
  }
  const std::string& answer = result.answer;
  // The message is shown before the mark is checked, so a refusal such as a guest without a name
  // still shows the service's reason.
  sync.meldung->setValue(net::XXML_DET(answer, "meldung", readAs("H")));
  if (!result.markFound) {
    showStatus("Der Web-Dienst hat den Abgleich abgelehnt", "W");
    // After a refusal, the customer number, date and points keep whatever an earlier exchange put
    // there.
    return;
  }
  sync.kundennr->setValue(net::XXML_DET(answer, "kundennr"));
  // The answer's date is read as a date and shown in the program's date text, not in the XML form.
  sync.stand->setValue(Value(net::XXML_DET(answer, "stand", readAs("D")).date().toText()));
  // Example: 6 points become "       6" at width 8, then "6" once trimmed.
  sync.punkte->setValue(
      Value(core::alltrim(core::str(net::XXML_DET(answer, "punkte", readAs("N")).number(), 8))));
  showStatus("Gast " + sync.guest.name + " abgeglichen");
}

// The customer record the service keeps, asked for with a GET of the guest's number; the
// answer carries it in the attributes of <kunde>.
void askStatus(WebSync& sync) {
  net::ExchangeResult result;
  net::ExchangeOptions options;
  // "#GET#" turns this exchange into a GET. The query text below is sent as the URL's query rather
  // than as a body.
  options.modePrefix = "#GET#";
  // Example: nr 7 becomes "     7" at width 6, trimmed to "7", giving "?nr=7".
  const std::string query = "?nr=" + core::alltrim(core::str(sync.guest.nr, 6));
  net::XHTTP_POST(net::updateServerUrl() + kGuestStatusPath, query, result, options);
  if (result.errorCode != 0) {
    showStatus("Der Web-Dienst hat nicht geantwortet", "E");
    return;
  }
  if (!result.markFound) {
    showStatus("Der Web-Dienst kennt den Gast nicht", "W");
    return;
  }
  const core::Date since = net::XXML_DET1(result.answer, "kunde", arr("seit", "D")).date();
  // An empty date is shown as empty text rather than as the text of an empty date.
  sync.seit->setValue(Value(since.empty() ? std::string() : since.toText()));
  sync.stufe->setValue(net::XXML_DET1(result.answer, "kunde", "stufe"));
  sync.kundennr->setValue(net::XXML_DET1(result.answer, "kunde", "nr"));
  showStatus("Kundenstand von " + sync.guest.name + " abgefragt");
}

// The guest's stay announced to the service as form data; it answers with the bare mark.
void reportArrival(WebSync& sync) {
  const Guest& g = sync.guest;
  if (g.anreise.empty()) {
    showStatus("Der Gast hat keinen Tag der Anreise", "W");
    return;
  }
  net::ExchangeResult result;
  net::ExchangeOptions options;
  // The service refuses any body whose aktion is not "anreise". This prefix supplies it, so the
  // form below carries only the number and the days.
  options.modePrefix = "aktion=anreise&";
  // The service answers this form with plain text, not XML, so the success mark is the bare
  // "==OK==".
  options.successMark = "==OK==";
  const std::string form = "nr=" + core::alltrim(core::str(g.nr, 6)) +
                           "&anreise=" + net::XXML_DAT(g.anreise) + "&abreise=" + net::XXML_DAT(g.abreise);
  // Only the arrival day is checked locally. A missing departure is left to the service, whose
  // "FEHLER: ..." then lands in the message field.
  net::XHTTP_POST(net::updateServerUrl() + kArrivalReportPath, form, result, options);
  if (result.errorCode != 0) {
    showStatus("Der Web-Dienst hat nicht geantwortet", "E");
    return;
  }
  if (!result.markFound) {
    // Here the whole answer text is the reason, shown in the message field.
    sync.meldung->setValue(Value(core::alltrim(result.answer)));
    showStatus("Der Web-Dienst hat die Anreise nicht angenommen", "W");
    return;
  }
  showStatus("Anreise von " + g.name + " am " + g.anreise.toText() + " gemeldet");
}

}  // namespace

void openWebSync() {
  auto sync = std::make_shared<WebSync>();
  sync->guest = currentGuest();
  // The lambdas capture a weak_ptr, so they do not keep the state alive beyond the dialog's owner
  // in this function.
  std::weak_ptr<WebSync> weak = sync;
  const Value keys = arr(arr("Absenden", action([weak] {
                               if (auto s = weak.lock()) send(*s);
                             }),
                             gui::key::kEnter, "Den Gast an den Web-Dienst senden"),
                         arr("Kundenstand", action([weak] {
                               if (auto s = weak.lock()) askStatus(*s);
                             }),
                             Value(), "Den Kundenstand des Gastes beim Web-Dienst abfragen"),
                         arr("Melden", action([weak] {
                               if (auto s = weak.lock()) reportArrival(*s);
                             }),
                             Value(), "Die Anreise des Gastes dem Web-Dienst melden"),
                         arr("106_", closeAction(), gui::key::kEscape, "Fenster schließen"_w));
  sync->dialog = fw::XDLG(Value(mainWindow()), "Web-Abgleich", arr(520, 410, "F"), "C", keys);
  gui::Control::Ref area = areaOf(sync->dialog);
  fw::XPUSH(Value(area), keys);
  // y counts upward from the bottom. The rows start 30 below the area's top and each later row
  // sits 24 lower.
  const int top = area->size().height - 30;

  caption(area, "Gast", {10, top}, 300, true);
  const Guest& g = sync->guest;
  const std::pair<const char*, std::string> sent[] = {{"Gast Nr.", core::alltrim(core::str(g.nr, 6))},
                                                      {"Name", g.name},
                                                      {"Vorname", g.vorname},
                                                      {"Ort", g.ort},
                                                      {"Umsatz", core::alltrim(masks::YSTR(g.umsatz, 7, 2))}};
  int y = top - 26;
  for (const auto& [label, value] : sent) {
    labelledEdit(area, label, {20, y}, 120, 240)->setValue(Value(value));
    y -= 24;
  }
  caption(area, "Antwort des Web-Dienstes", {10, y - 6}, 300, true);
  // The answer fields start 32 below the last guest row and step down 24 each. For example,
  // "Stufe" ends 120 below "Kundennummer".
  y -= 32;
  sync->kundennr = labelledEdit(area, "Kundennummer", {20, y}, 120, 140);
  sync->stand = labelledEdit(area, "Abgeglichen am", {20, y - 24}, 120, 140);
  sync->punkte = labelledEdit(area, "Bonuspunkte", {20, y - 48}, 120, 140);
  sync->meldung = labelledEdit(area, "Meldung", {20, y - 72}, 120, 370);
  sync->seit = labelledEdit(area, "Kunde seit", {20, y - 96}, 120, 140);
  sync->stufe = labelledEdit(area, "Stufe", {20, y - 120}, 120, 140);

  // The exchange log is the program's setting; the switch shows and changes it.
  auto log = gui::CheckBox::make(area);
  log->setCaption("Protokoll");
  log->setFont("10.Arial");
  log->setTabStop(true);
  // The switch starts from the global setting, off when it was never set.
  log->setValue(core::globals().getOr("p2HTTPlog", false));
  log->setHandler(gui::ev::kActivate, Value(core::Callback([](const std::vector<Value>& a) {
                    // The handler writes the new state straight back to the global. A call without
                    // arguments turns the log off.
                    core::globals().set("p2HTTPlog", Value(!a.empty() && a[0].logicalOr(false)));
                    return Value();
                  })));
  log->create({400, top - 26}, {100, 20});

  // The WebSync state lives until this call returns.
  runWindow(sync->dialog);
}

}  // namespace sample
