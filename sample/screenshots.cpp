// The sample program's windows as PNG files for review, drawn offscreen:
//   zov_sample_screenshots OUTDIR
// writes sample_main.png, sample_hilfe.png, sample_einstellungen.png and
// sample_rechnungslauf.png and sample_gast.png (the guest card) into OUTDIR; the demo data directory is
// written into OUTDIR/data.
#include <filesystem>
#include <iostream>
#include <thread>

#include "platform/fs/fs.h"
#include "platform/gui/application.h"
#include "platform/gui/testing/gui_testing.h"
#include "platform/thread/thread.h"
#include "sample/guest_register.h"
#include "ui/classes/classes.h"

namespace t = platform::gui::testing;
using namespace std::chrono_literals;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "zov_sample_screenshots OUTDIR\n";
    return 2;
  }
  const std::filesystem::path out = std::filesystem::absolute(argv[1]);
  std::filesystem::create_directories(out / "data");
  std::string dir = "Z:" + (out / "data").string() + "/";
  for (char& c : dir)
    if (c == '/') c = '\\';
  return platform::gui::runWithWindowSystem(argc, argv, [&] {
    int failures = 0;
    auto save = [&](const platform::gui::Control::Ref& w, const char* name) {
      if (!w || !t::savePng(w, (out / name).string())) {
        std::cerr << "not written: " << name << "\n";
        ++failures;
      }
    };
    auto main = std::make_shared<platform::gui::Control::Ref>();
    t::MainRun run([&] {
      platform::thread::cargo() = ui::classes::ZTHREAD().create();
      sample::writeDemoData(dir);
      sample::startRegister(dir);
      const core::Value m = sample::openMainWindow();
      *main = platform::gui::asControl(m);
      sample::runMainWindow(m);
    });
    auto mainWindow = t::waitForWindow("G\xE4steverzeichnis");
    t::waitUntil([&] { return t::findByCaption(mainWindow, "Beenden") != nullptr; });
    save(mainWindow, "sample_main.png");
    t::click(t::findByCaption(mainWindow, "Hilfe"));
    save(t::waitForWindow("Hilfe"), "sample_hilfe.png");
    t::click(t::findByCaption(mainWindow, "Einstellungen"));
    auto settings = t::waitForWindow("Einstellungen");
    t::waitUntil([&] { return t::findByCaption(settings, "OK") != nullptr; });
    save(settings, "sample_einstellungen.png");
    t::click(t::findByCaption(settings, "Abbrechen"));
    t::click(t::findByCaption(mainWindow, "Rechnungslauf"));
    auto billing = t::waitForWindow("Rechnungslauf");
    t::waitUntil([&] { return t::findByCaption(billing, "Umsatz") != nullptr; });
    std::this_thread::sleep_for(250ms);
    save(billing, "sample_rechnungslauf.png");
    t::waitUntil([&] { return !billing->isCreated(); });
    t::click(t::findByCaption(mainWindow, "Gast bearbeiten"));
    auto card = t::waitForWindow("Gast bearbeiten");
    t::waitUntil([&] { return card && t::findByCaption(card, "Notiz") != nullptr; });
    std::this_thread::sleep_for(250ms);
    save(card, "sample_gast.png");
    if (card) t::closeWindow(card);
    t::waitUntil([&] { return !card || !card->isCreated(); });
    t::closeWindow(mainWindow);
    run.wait(10s);
    std::cout << (failures == 0 ? "written to " : "incomplete: ") << out.string() << "\n";
    return failures;
  });
}
