#include "data/windows.h"

#include <filesystem>
#include <string>

#include "data/hooks.h"
#include "platform/dbf/table.h"
#include "platform/fs/fs.h"
#include "platform/gui/boxes.h"

namespace data {

namespace {

// The index as the program names its files ("C:\ZOV\gast.ntx").
std::string rebuiltIndexText(const std::filesystem::path& index) {
  const std::string name = platform::fs::fromHost(index).value_or(index.string());
  return "Index " + name + " war besch\xE4" + "digt und wurde neu aufgebaut.";
}

}  // namespace

void showInWindows() {
  setMessageSink(
      [](const std::string& text, const std::string& title) { platform::gui::messageBox(text, title); });
  // Through the table layer's box, so that a program that shows it over its main window shows
  // this one there too.
  platform::dbf::Table::setRebuildNotice(
      [](const std::filesystem::path& index) { showMessage(rebuiltIndexText(index)); });
}

}  // namespace data
