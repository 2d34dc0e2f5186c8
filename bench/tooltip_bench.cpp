// What the tip engine costs while the mouse rests on a labelled button with its tip shown: the
// engine's own thread's CPU time over 10 s of wall time, and the whole program's, against the
// same program resting for 10 s without the engine (the baseline measured in this run). The
// engine's aim: at most 1 % of one core.
//   tooltip_bench [SECONDS]   (default 10)
#include <pthread.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "core/framework_globals.h"
#include "core/value.h"
#include "platform/gui/application.h"
#include "platform/gui/control.h"
#include "platform/gui/testing/gui_testing.h"
#include "ui/tooltips/tip_engine.h"
#include "ui/tooltips/tip_label.h"

namespace gui = platform::gui;
using Clock = std::chrono::steady_clock;

namespace {

double processCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double threadCpuSeconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The engine, telling which thread it runs in so its CPU clock can be read.
class MeasuredEngine : public ui::tooltips::zTipEngine {
 public:
  ~MeasuredEngine() override { stop(); }
  std::atomic<bool> started{false};
  clockid_t cpuClock{};

 protected:
  void atStart() override {
    zTipEngine::atStart();
    pthread_getcpuclockid(pthread_self(), &cpuClock);
    started = true;
  }
};

struct Share {
  double wall = 0;
  double process = 0;
  double engine = 0;
};

Share rest(double seconds, MeasuredEngine* engine) {
  Share s;
  const double engineBefore = engine ? threadCpuSeconds(engine->cpuClock) : 0;
  const double processBefore = processCpuSeconds();
  const auto start = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  s.wall = std::chrono::duration<double>(Clock::now() - start).count();
  s.process = processCpuSeconds() - processBefore;
  s.engine = engine ? threadCpuSeconds(engine->cpuClock) - engineBefore : 0;
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  return gui::runWithWindowSystem(argc, argv, [seconds] {
    core::declareFrameworkGlobals({});
    gui::setToolkitTooltips(false);
    auto dialog = gui::Dialog::make();
    dialog->setCaption("Ruhende Maus");
    dialog->create({100, 100}, {300, 100});
    auto button = gui::PushButton::make(dialog);
    button->setCaption("Weiter");
    button->create({20, 20}, {90, 30});
    ui::tooltips::attachTipLabel(core::Value(button), "Weiter = Funktion ausf\xFChren");
    gui::testing::moveMouse(button, {30, 15});

    const Share baseline = rest(seconds, nullptr);

    MeasuredEngine engine;
    engine.start("Tooltips");
    while (!engine.started) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // the tip is shown by now
    const Share watched = rest(seconds, &engine);
    const bool tipShown = engine.tipIsShown();
    engine.stop();

    std::printf("mouse resting %.1f s on a labelled button (tip shown: %s)\n", watched.wall,
                tipShown ? "yes" : "no");
    std::printf("  engine thread CPU / wall:            %.4f %% of one core (aim: at most 1 %%)\n",
                100.0 * watched.engine / watched.wall);
    std::printf("  program CPU / wall with the engine:  %.4f %%\n", 100.0 * watched.process / watched.wall);
    std::printf("  program CPU / wall without (baseline): %.4f %%\n",
                100.0 * baseline.process / baseline.wall);
    std::printf("  the engine's share, program with / without: +%.4f %% of one core\n",
                100.0 * (watched.process / watched.wall - baseline.process / baseline.wall));
    return 0;
  });
}
