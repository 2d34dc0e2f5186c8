// The list's paging cost does not grow with the table: a zBrowse over a table of 1,000,000
// rows against the same list over 1,000 rows (both with an index), each paged down 50 pages
// and up again as the page keys do it, in the real widgets under the offscreen window system.
// Printed: the median time per page of each and their ratio (a virtual list stays near 1).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "core/value.h"
#include "platform/dbf/workarea.h"
#include "platform/gui/application.h"
#include "platform/gui/codes.h"
#include "platform/gui/control.h"
#include "platform/gui/events.h"
#include "ui/browse/tests/numbered_table.h"
#include "ui/browse/zbrowse.h"

namespace gui = platform::gui;
using core::arr;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kPages = 50;
constexpr int kRounds = 15;

// A list over a numbered table of that many rows, placed and shown.
struct List {
  std::shared_ptr<gui::Dialog> dialog;
  std::shared_ptr<ui::browse::ZBrowse> browse;

  explicit List(long rows) {
    const std::string file = ui::browse::testing::numberedTables().table(rows);
    dialog = gui::Dialog::make();
    dialog->create({100, 100}, {640, 420}, false);
    browse = ui::browse::ZBROWSE().New(dialog->drawingArea());
    browse->set("Spalten", arr(arr("Nr", "NR", 8), arr("Name", "NAME", 20)));
    browse->set("File", file);
    browse->set("Index", file);
    browse->Create();
    browse->PosSize(arr(20, 70), arr(580, 225));
  }
  ~List() {
    browse->Destroy();
    dialog->destroy();
  }
  // Microseconds per page for kPages pages down and as many up, as the page keys move.
  double round() {
    auto page = [&](int action) {
      browse->handleEvent(gui::Event{gui::ev::kBrowseScroll, core::Value(action), {}, browse});
    };
    const auto start = Clock::now();
    for (int i = 0; i < kPages; ++i) page(gui::Browse::kPageDown);
    for (int i = 0; i < kPages; ++i) page(gui::Browse::kPageUp);
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / (2 * kPages);
  }
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  return gui::runWithWindowSystem(argc, argv, [] {
    List small(1000), large(1000000);
    // Rounds of the two alternate, so that a busy machine slows both alike.
    std::vector<double> smallRounds, largeRounds;
    for (int r = 0; r < kRounds; ++r) {
      smallRounds.push_back(small.round());
      largeRounds.push_back(large.round());
    }
    const double s = median(smallRounds), l = median(largeRounds);
    std::printf("zBrowse paging, 1,000 rows:      %8.1f us per page (median of %d rounds)\n", s, kRounds);
    std::printf("zBrowse paging, 1,000,000 rows:  %8.1f us per page\n", l);
    std::printf("ratio 1,000,000 / 1,000 rows:    %8.2f  (target: at most 1.5)\n", l / s);
    return 0;
  });
}
