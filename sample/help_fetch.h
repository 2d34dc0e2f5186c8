// "Hilfe laden": the help text of the guest list, GAESTE.HLP in the data directory. When it is
// missing it is fetched from the update server (hilfe/gaeste.hlp) behind the wait window; a
// failure is explained in a box "Abbruch" and nothing opens. The text is shown in a window of
// its own.
#pragma once

namespace sample {

void openHelpFile();

}  // namespace sample
