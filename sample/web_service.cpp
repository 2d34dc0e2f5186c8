/*
 * Builds the demo web service's answers as plain strings, with no state shared between calls.
 * guestSyncAnswer reads a guest from XML and answers with a customer number, the given day, bonus
 * points and a message. guestStatusAnswer derives a whole customer record from the number in a
 * query. arrivalReportAnswer checks a stay sent as form data. guestStatusAnswer and
 * arrivalReportAnswer both use formValue to pick names out of "a=1&b=2" text.
 */
#include "sample/web_service.h"

#include <algorithm>
#include <cmath>

#include "core/text.h"
#include "net/xml_text.h"

using namespace core::literals;

namespace sample {

// Only the type letter is set; every other reader option keeps its default.
net::ReadOptions readAs(const char* type) {
  net::ReadOptions options;
  options.type = type;
  return options;
}

std::string guestSyncAnswer(const std::string& request, const core::Date& today) {
  // The name is trimmed first, so a name of only blanks counts as missing and the answer carries
  // no <OK/>.
  const std::string name = core::alltrim(net::XXML_DET(request, "name", readAs("H")).textOr(""));
  if (name.empty())
    return "<antwort>\r\n" + net::XXML_ELT("meldung", "Der Gast hat keinen Namen.") + "</antwort>";
  // A missing or unreadable nr or umsatz becomes 0 rather than refusing the guest.
  const double nr = net::XXML_DET(request, "nr", readAs("N")).numberOr(0);
  const double umsatz = net::XXML_DET(request, "umsatz", readAs("N")).numberOr(0);
  const std::string vorname = core::alltrim(net::XXML_DET(request, "vorname", readAs("H")).textOr(""));
  const std::string ort = core::alltrim(net::XXML_DET(request, "ort", readAs("H")).textOr(""));
  const std::string message = "Gast " + name + (vorname.empty() ? "" : ", " + vorname) +
                              (ort.empty() ? "" : " aus " + ort) + " abgeglichen";
  // Example: nr 7 becomes "7", padded to "000007", giving "ZOV-000007". umsatz 60 gives floor(6) =
  // 6 points, and 59.9 gives 5.
  return "<antwort>\r\n<OK/>\r\n" +
         net::XXML_ELT("kundennr", "ZOV-" + core::padLeft(std::to_string(std::lround(nr)), 6, '0')) +
         net::XXML_ELT("stand", core::Value(today)) +
         net::XXML_ELT("punkte", core::Value(std::floor(umsatz / 10))) + net::XXML_ELT("meldung", message) +
         "</antwort>";
}

namespace {

// The value of a name in form data or a query ("a=1&b=2"); "" when it is missing.
std::string formValue(const std::string& form, const std::string& name) {
  std::size_t at = 0;
  // "<=" lets an empty last pair after a trailing "&" be checked too. The first pair whose text
  // starts with "name=" wins, so "nr" never matches "nrx=1". The value is returned as raw text
  // after the "=", with no decoding.
  while (at <= form.size()) {
    // find gives npos when no "&" follows, and min clamps that, so the last pair runs to the end
    // of the text.
    const std::size_t end = std::min(form.find('&', at), form.size());
    const std::string pair = form.substr(at, end - at);
    if (core::startsWith(pair, name + "=")) return pair.substr(name.size() + 1);
    at = end + 1;
  }
  return "";
}

}  // namespace

std::string guestStatusAnswer(const std::string& query) {
  const long nr = std::lround(core::val(formValue(query, "nr")));
  // A missing nr is refused here along with zero and negative numbers.
  if (nr <= 0) return "<status><meldung>Keine Gastnummer</meldung></status>";
  // Example: nr 7 gives 7 % 16 = 7, so the customer has been one since 1 April 2017, and 7 is odd,
  // so "Gold". nr 16 wraps back to 2010.
  const core::Date since = core::Date::fromYmd(2010 + static_cast<int>(nr % 16), 4, 1);
  return "<status><OK/><kunde nr=\"ZOV-" + core::padLeft(std::to_string(nr), 6, '0') + "\" seit=\"" +
         net::XXML_DAT(since) + "\" stufe=\"" + (nr % 2 == 1 ? "Gold" : "Silber") + "\"/></status>";
}

std::string arrivalReportAnswer(const std::string& body) {
  // Dashes are removed so "YYYY-MM-DD" becomes the "YYYYMMDD" form that fromDtos reads.
  const core::Date anreise = core::Date::fromDtos(core::replaceAll(formValue(body, "anreise"), "-", ""));
  const core::Date abreise = core::Date::fromDtos(core::replaceAll(formValue(body, "abreise"), "-", ""));
  // The action and the number are checked before the days, so a body lacking both gets "kein
  // Gast".
  if (formValue(body, "aktion") != "anreise" || core::val(formValue(body, "nr")) <= 0)
    return "FEHLER: kein Gast";
  // dtos strings have a fixed width, so comparing them as text orders them as days. Arrival and
  // departure on the same day pass.
  if (anreise.empty() || abreise.empty() || abreise.dtos() < anreise.dtos()) return "FEHLER: Tage fehlen";
  return "==OK==";
}

std::string guestListHelpText() {
  return "Hilfe zur Gästeliste\r\n\r\n"_w +
         "Die Liste zeigt alle Gäste nach Namen geordnet. Ein Klick mit der rechten Maustaste auf "_w +
         "eine Spaltenüberschrift kopiert die Liste in die Zwischenablage; die Anreisen lassen sich "_w +
         "dort auch nach jeder Spalte sortieren.\r\n\r\n" +
         "Suchen: den Anfang des Namens oder die Gastnummer eingeben.\r\n" +
         "Neu: legt einen Gast an; der Satz eines gelöschten Gastes wird dabei wieder verwendet.\r\n"_w +
         "Löschen: leert den Satz des Gastes und löscht ihn.\r\n"_w +
         "Drucken: schreibt die Liste in die Datei GASTLIST.TXT im Datenverzeichnis.";
}

}  // namespace sample
