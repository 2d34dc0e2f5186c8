#include "net/make_file.h"

#include "core/globals.h"
#include "core/text.h"
#include "net/hooks.h"
#include "net/http_download.h"
#include "net/server.h"
#include "platform/fs/fs.h"

using namespace core::literals;

namespace net {

bool XHTTP_MAKE_FILE(const std::string& fileName, const std::string& subPath, bool silent,
                     std::string* errorText) {
  const std::string ycr = core::globals().getOr("ycr", "\r\n").textOr("\r\n");
  const std::string abortLine = ycr + "Die Funktion muss daher abgebrochen werden.";
  if (platform::fs::fileExists(fileName)) return true;

  auto fail = [&](const std::string& text) {
    if (errorText != nullptr) *errorText = text;
    if (!silent) showMessage(text + abortLine, "Abbruch");
    return false;
  };

  FileFetch fetched;
  {
    // Closed however the fetch ends: a run-time error inside it must not leave the window
    // standing over the program.
    struct WaitWindow {
      std::function<void()> close;
      ~WaitWindow() {
        if (close) close();
      }
    } wait;
    if (!silent)
      wait.close =
          showWaitWindow("Die benötigte Datei "_w + fileName + " wird aus dem Internet" + ycr + "geladen.");
    // Written into a file of its own first and put in place only when whole: a file cut short
    // (a full disk) is never left behind to be taken as fetched by the next call.
    fetched =
        XHTTP_READ_FILE_TO(updateServerUrl() + "/zov/program/" + subPath + core::lower(fileName), fileName);
  }

  if (fetched == FileFetch::NotFetched)
    return fail("Die Datei " + fileName + " konnte nicht aus dem Internet geladen werden.");
  if (fetched == FileFetch::NotWritten || !platform::fs::fileExists(fileName))
    return fail("Die Datei " + fileName + " kann nicht gespeichert werden.");
  return true;
}

}  // namespace net
