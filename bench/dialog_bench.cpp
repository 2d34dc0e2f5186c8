// Building and showing a dialog of 60 bound controls with XDLG and filling them by name with
// XP_SETDATA, against the same windows made and filled directly through the window layer.
// Prints the median times and their ratio (the framework's aim: at most 1.5).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/framework_globals.h"
#include "core/globals.h"
#include "core/object.h"
#include "platform/gui/application.h"
#include "platform/gui/control.h"
#include "ui/classes/classes.h"
#include "ui/framework/binding.h"
#include "ui/framework/dialog_builder.h"

namespace gui = platform::gui;
using core::Value;
using Clock = std::chrono::steady_clock;

namespace {

// Times two ways of building the same dialog of 60 single-line edits and giving each edit a text.
// One way uses XDLG and finds each edit by name through XP_SETDATA; the other makes the windows
// directly and sets values on held references. main runs both once to warm up, then alternates
// them for 15 rounds and prints each median and their ratio. Each timing stops before the dialog
// is destroyed, so teardown is never counted.
constexpr int kControls = 60;

gui::Point slot(int i) {
  // Three columns 200 apart, rows 25 apart: i = 7 gives column 1, row 2, so (210, 70).
  return {10 + (i % 3) * 200, 20 + (i / 3) * 25};
}

std::string nameOf(int i) {
  return "FELD" + std::to_string(i);
}

double framework() {
  const auto start = Clock::now();
  const Value dlg = ui::framework::XDLG({}, "Sechzig Felder", core::arr(640, 560, "F"));
  // The edits become children of the dialog's drawing area, unlike plain(), which parents them to
  // the dialog itself.
  gui::Control::Ref area = static_cast<gui::Dialog&>(*gui::requireControl(dlg)).drawingArea();
  for (int i = 0; i < kControls; ++i) {
    auto e = gui::SingleLineEdit::make(area);
    // The cargo's Name is the key XP_SETDATA finds the edit by, so it must match nameOf(i) in the
    // filling loop below.
    Value cargo(ui::classes::ZFELD().create());
    core::setMember(cargo, "Name", nameOf(i));
    core::setMember(cargo, "Typ", "C");
    e->setCargo(cargo);
    e->create(slot(i), {180, 20});
  }
  for (int i = 0; i < kControls; ++i)
    ui::framework::XP_SETDATA(dlg, nameOf(i), Value("Wert " + std::to_string(i)));
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  gui::requireControl(dlg)->destroy();
  return seconds;
}

double plain() {
  const auto start = Clock::now();
  auto dialog = gui::Dialog::make();
  dialog->setCaption("Sechzig Felder");
  dialog->create({188, 79}, {640, 560});
  std::vector<gui::Control::Ref> edits;
  for (int i = 0; i < kControls; ++i) {
    auto e = gui::SingleLineEdit::make(dialog);
    e->create(slot(i), {180, 20});
    edits.push_back(e);
  }
  for (int i = 0; i < kControls; ++i) edits[i]->setValue(Value("Wert " + std::to_string(i)));
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  dialog->destroy();
  return seconds;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  // With 15 samples, index 7 is the true middle; for an even count this takes the upper of the two
  // middle values.
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  return gui::runWithWindowSystem(argc, argv, [] {
    core::declareFrameworkGlobals({});
    core::globals().declare("yMDI", Value());
    framework();  // warm-up: fonts, styles, class table
    plain();
    std::vector<double> f, p;
    // Alternating the two runs puts the machine's other load on both alike.
    for (int round = 0; round < 15; ++round) {
      f.push_back(framework());
      p.push_back(plain());
    }
    const double mf = median(f), mp = median(p);
    std::printf(
        "dialog of %d controls: XDLG + XP_SETDATA %.2f ms, window layer directly %.2f ms, ratio %.2f\n",
        kControls, mf * 1000, mp * 1000, mf / mp);
    return 0;
  });
}
