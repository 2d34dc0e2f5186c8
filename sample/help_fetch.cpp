/*
 * Shows the guest list's help text in a dialog over the main window. net::XHTTP_MAKE_FILE first
 * has to report kHelpFile as present. The file is then read whole, and its text goes into a
 * read-only page under a button bar whose one Escape button closes the dialog. A failure before
 * the dialog is made ends in an error on the status line, and no window opens.
 */
#include "sample/help_fetch.h"

#include <memory>

#include "core/failure.h"
#include "core/text.h"
#include "net/make_file.h"
#include "platform/fs/fs.h"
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
namespace fw = ui::framework;
using core::arr;
using core::Value;

void openHelpFile() {
  std::string error;
  if (!net::XHTTP_MAKE_FILE(kHelpFile, kHelpSubPath, false, &error)) {
    showStatus(error, "E");
    return;
  }
  std::string text;
  try {
    text = platform::fs::readFile(kHelpFile);
  } catch (const core::RuntimeFailure&) {
    showStatus(std::string("Die Datei ") + kHelpFile + " kann nicht gelesen werden.", "E");
    return;
  }
  const Value keys = arr(arr("106_", closeAction(), gui::key::kEscape, "Fenster schließen"_w));
  const Value dlg = fw::XDLG(Value(mainWindow()), "Hilfe zur Gästeliste"_w, arr(520, 330, "F"), "C", keys);
  gui::Control::Ref area = areaOf(dlg);
  fw::XPUSH(Value(area), keys);
  const gui::Size size = area->size();
  auto page = gui::MultiLineEdit::make(area);
  page->setEditable(false);
  page->setHorizontalScroll(false);
  page->setFont("10.Arial");
  page->setValue(text);
  // The page keeps 10 points free at each side: an area of 500 by 300 gives a page of 480 by 240.
  page->create({10, 50}, {size.width - 20, size.height - 60});
  showStatus(std::string("Hilfetext ") + kHelpFile);
  runWindow(dlg);
}

}  // namespace sample
