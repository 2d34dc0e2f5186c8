// The sample program on temporary drives, run as the program thread from its main window, and
// the reading of what its lists show.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/text.h"
#include "platform/dbf/table.h"
#include "platform/dbf/workarea.h"
#include "platform/gui/control.h"
#include "platform/gui/testing/gui_testing.h"
#include "platform/thread/thread.h"
#include "sample/guest_register.h"
#include "tests/support/temp_drives.h"
#include "ui/browse/zbrowse.h"
#include "ui/classes/classes.h"
#include "ui/framework/host_windows.h"
#include "ui/tooltips/tip_engine.h"

namespace sample_testing {

namespace gui = platform::gui;
namespace gt = platform::gui::testing;
using Rows = std::vector<std::vector<std::string>>;

class SampleProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sample::writeDemoData(kDir);
    sample::startRegister(kDir);
  }
  void TearDown() override {
    if (tips) tips->stop();
    tips.reset();
    gui::setToolkitTooltips(true);
    gt::resetProgram();
  }

  // The program thread as the program runs it: with the tip engine watching its windows (made
  // on this thread, so that it watches this thread's events) and the toolkit's tips off.
  static void runProgram() {
    platform::thread::cargo() = ui::classes::ZTHREAD().create();
    startTips();
    sample::runMainWindow(sample::openMainWindow());
  }
  static void startTips() {
    gui::setToolkitTooltips(false);
    tips = std::make_shared<ui::tooltips::zTipEngine>();
    tips->start("Tooltips");
  }
  // The lines of the tip the engine shows after the mouse came to rest on the control; empty
  // when no tip comes.
  static std::vector<std::string> tipLines(const gui::Control::Ref& control) {
    const std::vector<std::string> before = shownTip();
    const gui::Point at = control->absolutePosition();
    std::vector<std::string> lines;
    // A rest that another event cut short (a repaint of a busy machine) is begun again.
    for (int attempt = 0; attempt < 3; ++attempt) {
      gt::moveMouseOnDesktop({at.x + 60, at.y + 60});  // the toolkit drops a move to where the mouse is
      gt::moveMouseOnDesktop({at.x + 5, at.y + 5});
      if (gt::waitUntil(
              [&] {
                lines = shownTip();
                return !lines.empty() && lines != before;  // the tip of the control the mouse came to
              },
              std::chrono::seconds(5)))
        return lines;
    }
    return {};
  }
  // The lines of the tip on the screen now; empty when none is.
  static std::vector<std::string> shownTip() {
    std::vector<std::string> lines;
    auto tip = tips ? tips->tip() : nullptr;
    if (tip && tip->isVisible())
      for (const auto& line : tip->drawn().lines) lines.push_back(line.text);
    return lines;
  }
  static inline std::shared_ptr<ui::tooltips::zTipEngine> tips;
  // The main window, once its buttons are there.
  static gui::Control::Ref waitForMainWindow() {
    gui::Control::Ref main = gt::waitForWindow("G\xE4steverzeichnis");
    if (main) gt::waitUntil([&] { return gt::findByCaption(main, "Beenden") != nullptr; });
    return main;
  }
  // The main window's button with that caption pressed; the window with that title.
  static gui::Control::Ref open(const gui::Control::Ref& main, const std::string& button,
                                const std::string& title) {
    gui::Control::Ref b;
    if (!gt::waitUntil([&] { return (b = gt::findByCaption(main, button)) != nullptr; })) return nullptr;
    gt::click(b);
    return gt::waitForWindow(title);
  }
  // The lists of a window, in the order they were made.
  static std::vector<std::shared_ptr<ui::browse::ZBrowse>> lists(const gui::Control::Ref& window) {
    std::vector<std::shared_ptr<ui::browse::ZBrowse>> out;
    for (const auto& c :
         gt::findAll(window, [](const gui::Control::Ref& c) { return c->kind() == gui::Kind::Browse; }))
      if (auto b = std::dynamic_pointer_cast<ui::browse::ZBrowse>(c)) out.push_back(b);
    return out;
  }
  // The window's first list once ready(list) holds; nullptr when it never does.
  static std::shared_ptr<ui::browse::ZBrowse> firstListWhen(
      const gui::Control::Ref& window, const std::function<bool(const ui::browse::ZBrowse&)>& ready) {
    std::shared_ptr<ui::browse::ZBrowse> list;
    const bool came = gt::waitUntil([&] {
      auto found = lists(window);
      list = found.empty() ? nullptr : found.front();
      return list && ready(*list);
    });
    return came ? list : nullptr;
  }
  static Rows trimmed(Rows rows) {
    for (auto& r : rows)
      for (auto& cell : r) cell = core::rtrim(cell);
    return rows;
  }
  static std::vector<std::string> column(const Rows& rows, std::size_t i) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(core::rtrim(r.at(i)));
    return out;
  }
  // The texts of a window's single-line edits, in the order they were made.
  static std::vector<std::string> editTexts(const gui::Control::Ref& window) {
    std::vector<std::string> out;
    for (const auto& e : gt::findAll(
             window, [](const gui::Control::Ref& c) { return c->kind() == gui::Kind::SingleLineEdit; }))
      out.push_back(gt::shownText(e));
    return out;
  }
  // The push button of a window that shows that icon.
  static gui::Control::Ref iconButton(const gui::Control::Ref& window, int bitmap) {
    auto found = gt::findAll(window, [bitmap](const gui::Control::Ref& c) {
      return c->kind() == gui::Kind::PushButton && c->bitmapCaption() == bitmap;
    });
    return found.empty() ? nullptr : found.front();
  }
  // The text of a window's first multi-line edit ("" when it has none).
  static std::string pageText(const gui::Control::Ref& window) {
    auto found =
        gt::findAll(window, [](const gui::Control::Ref& c) { return c->kind() == gui::Kind::MultiLineEdit; });
    return found.empty() ? "" : found.front()->value().textOr("");
  }
  // The main window's status line as the operator reads it: the message without its kind, and
  // the kind ("E", "W", "I") from the mark before the text or the icon beside it.
  static std::string statusLine() {
    std::string text = core::ltrim(gt::shownText(statusPart(2)));
    for (const std::string mark : {"Fehler: ", "Achtung: "})
      if (core::startsWith(text, mark)) text = text.substr(mark.size());
    return text;
  }
  static std::string statusKind() {
    const gui::Control::Ref line = statusPart(0), icon = statusPart(1);
    if (icon != line) return icon->bitmapCaption() == 150 ? "E" : icon->bitmapCaption() == 151 ? "W" : "I";
    const std::string text = core::ltrim(gt::shownText(line));
    return core::startsWith(text, "Fehler: ") ? "E" : core::startsWith(text, "Achtung: ") ? "W" : "I";
  }

  // The settings table's data of a row as stored ("<none>" without the row).
  static std::string stored(const std::string& fname) {
    platform::dbf::Table ini(platform::dbf::hostPath(kDir + "ini", ".dbf"), {.readOnly = true});
    for (ini.goTop(); !ini.eof(); ini.skip(1))
      if (core::rtrim(ini.get("FNAME").text()) == fname) return core::rtrim(ini.get("DATA").text());
    return "<none>";
  }

  static inline const std::string kDir = "C:\\ZOV\\";
  testing_support::TempDrives drives;

 private:
  // Part n of the status line (1 icon, 2 text) where it has parts, else the line itself.
  static gui::Control::Ref statusPart(int n) {
    const core::Value line = core::globals().getOr("oStatus", core::Value());
    if (n > 0)
      if (auto part = gui::asControl(ui::framework::childByName(line, n))) return part;
    return gui::asControl(line);
  }
};

}  // namespace sample_testing
