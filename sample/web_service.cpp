#include "sample/web_service.h"

#include <cmath>

#include "core/text.h"
#include "net/xml_text.h"

using namespace core::literals;

namespace sample {

net::ReadOptions readAs(const char* type) {
  net::ReadOptions options;
  options.type = type;
  return options;
}

std::string guestSyncAnswer(const std::string& request, const core::Date& today) {
  const std::string name = core::alltrim(net::XXML_DET(request, "name", readAs("H")).textOr(""));
  if (name.empty())
    return "<antwort>\r\n" + net::XXML_ELT("meldung", "Der Gast hat keinen Namen.") + "</antwort>";
  const double nr = net::XXML_DET(request, "nr", readAs("N")).numberOr(0);
  const double umsatz = net::XXML_DET(request, "umsatz", readAs("N")).numberOr(0);
  const std::string vorname = core::alltrim(net::XXML_DET(request, "vorname", readAs("H")).textOr(""));
  const std::string ort = core::alltrim(net::XXML_DET(request, "ort", readAs("H")).textOr(""));
  const std::string message = "Gast " + name + (vorname.empty() ? "" : ", " + vorname) +
                              (ort.empty() ? "" : " aus " + ort) + " abgeglichen";
  return "<antwort>\r\n<OK/>\r\n" +
         net::XXML_ELT("kundennr", "ZOV-" + core::padLeft(std::to_string(std::lround(nr)), 6, '0')) +
         net::XXML_ELT("stand", core::Value(today)) +
         net::XXML_ELT("punkte", core::Value(std::floor(umsatz / 10))) + net::XXML_ELT("meldung", message) +
         "</antwort>";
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
