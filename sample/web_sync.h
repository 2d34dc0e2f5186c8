// "Web-Abgleich": the current guest (yGast, the record the guest list stood on; the first
// guest before the list was opened) sent as XML to the web service of the update server
// (web_service.h), and the answer's customer number, date, bonus points and message shown in
// the dialog. "Kundenstand" asks the service for the guest's customer record with a GET of his
// number and shows the attributes of its answer (since when, which level); "Melden" announces
// the guest's stay as form data, which the service answers with the bare mark "==OK==".
// "Protokoll" switches the HTTP exchange log (p2HTTPlog): each exchange then
// leaves what was sent and what came back in HTTP_LOG below the data directory.
#pragma once

namespace sample {

void openWebSync();

}  // namespace sample
