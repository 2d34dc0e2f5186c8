// The demo web service that the sample program talks to: it takes a guest sent as XML and
// answers with the customer record the service keeps for it, and it offers the help texts
// that the program fetches when they are missing. The demo server (zov_sample_server) and the
// tests serve the same answers.
//
//   POST /zov/service/gastabgleich     <gast><nr>7</nr><name>Schäfer</name>...<umsatz>60</umsatz></gast>
//   -> <antwort><OK/><kundennr>ZOV-000007</kundennr><stand>2026-12-12</stand><punkte>6</punkte>
//      <meldung>...</meldung></antwort>          (one point per 10 of turnover)
//   A guest without a name is refused: the answer has no <OK/>, only the <meldung>.
//   GET /zov/service/gaststatus?nr=7   the customer record the service keeps for a guest:
//   -> <status><OK/><kunde nr="ZOV-000007" seit="2017-04-01" stufe="Gold"/></status>
//      (a customer since April of 2010 + nr; "Gold" from 5 stays on, here the odd numbers)
//   POST /zov/service/anreise          a stay announced as form data:
//      aktion=anreise&nr=7&anreise=2026-12-07&abreise=2026-12-09
//   -> "==OK==" when the number and both days are given and the stay does not end before it
//      begins, else "FEHLER: " and why
//   GET /zov/program/hilfe/gaeste.hlp  the help text of the guest list
//
// Bodies go over the wire as UTF-8; the functions here take and give Windows-1252 text.
#pragma once

#include <string>

#include "core/date.h"
#include "net/xml_text.h"

namespace sample {

inline constexpr const char* kGuestSyncPath = "/zov/service/gastabgleich";
inline constexpr const char* kGuestStatusPath = "/zov/service/gaststatus";
inline constexpr const char* kArrivalReportPath = "/zov/service/anreise";
inline constexpr const char* kHelpFile = "GAESTE.HLP";
inline constexpr const char* kHelpSubPath = "hilfe/";
inline constexpr const char* kHelpPath = "/zov/program/hilfe/gaeste.hlp";

std::string guestSyncAnswer(const std::string& request, const core::Date& today);
std::string guestListHelpText();
// query: the request's query without "?" ("nr=7").
std::string guestStatusAnswer(const std::string& query);
// body: the form data as sent.
std::string arrivalReportAnswer(const std::string& body);

// The XML reader's options for one value of that type letter ("C", "D", "H", "N", "L").
net::ReadOptions readAs(const char* type);

}  // namespace sample
