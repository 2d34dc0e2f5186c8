// zBrowse in the real widgets under the offscreen window system (argument "sort": the
// sorting and the copy only):
//   - paging does not grow with the table: a list over 1,000,000 rows against the same list
//     over 1,000 rows (both with an index), each paged down 50 pages and up again as the page
//     keys do it; printed: the median time per page of each and their ratio (near 1);
//   - sorting 100,000 rows of an array list by a column (names, numbers, dates written as
//     text), against std::stable_sort of the same cells already prepared for comparing, in
//     the same order rules; printed: the median of each and their ratio (target: at most 1.5);
//   - copying 100,000 rows of an array list to the clipboard, against putting the finished
//     text on the clipboard; printed: the median time (target: at most 0.5 s) and the ratio.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/date.h"
#include "core/globals.h"
#include "core/object.h"
#include "core/value.h"
#include "data/clipcopy.h"
#include "platform/dbf/workarea.h"
#include "platform/gui/application.h"
#include "platform/gui/clipboard.h"
#include "platform/gui/codes.h"
#include "platform/gui/control.h"
#include "platform/gui/events.h"
#include "ui/browse/sort_key.h"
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

double millisecondsOf(const std::function<void()>& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

constexpr long kSortRows = 100000;
constexpr int kSortRounds = 5;

// 100,000 guests in random order: a name, a number and an arrival date written as text.
core::Value guests() {
  const auto& zGast = core::defineClass("zGast", {"Name", "Nr", "Anreise"});
  std::mt19937 random(2026);
  core::Value list = core::Value::array();
  list.elements().reserve(kSortRows);
  const core::Date first = core::Date::fromYmd(2020, 1, 1);
  for (long i = 0; i < kSortRows; ++i) {
    core::Value g = zGast.create();
    core::setMember(g, "Name", "Gast " + std::to_string(random() % 1000000));
    core::setMember(g, "Nr", static_cast<double>(random() % 1000000) / 100);
    core::setMember(g, "Anreise",
                    core::toDisplayText(core::Value(first + static_cast<long>(random() % 2000))));
    list.elements().push_back(g);
  }
  return list;
}

// An array list over the guests, placed and shown.
struct GuestList {
  std::shared_ptr<gui::Dialog> dialog;
  std::shared_ptr<ui::browse::ZBrowse> browse;

  explicit GuestList(const core::Value& rows) {
    dialog = gui::Dialog::make();
    dialog->create({100, 100}, {640, 420}, false);
    browse = ui::browse::ZBROWSE().New(dialog->drawingArea());
    browse->set("Spalten", arr(arr("Name", "Name", 20), arr("Nr", "Nr", 10), arr("Anreise", "Anreise", 10)));
    browse->set("Array", rows);
    browse->set("lSort", true);
    browse->Create();
    browse->PosSize(arr(20, 70), arr(580, 225));
  }
  ~GuestList() {
    browse->Destroy();
    dialog->destroy();
  }
};

void benchSorting() {
  const core::Value rows = guests();
  const char* const members[] = {"Name", "Nr", "Anreise"};
  for (int column = 1; column <= 3; ++column) {
    const char* member = members[column - 1];
    std::vector<double> ours, baseline;
    for (int r = 0; r < kSortRounds; ++r) {
      // Each round from the same random order.
      core::Value shuffled = core::Value::array(rows.elements());
      {
        GuestList list(shuffled);
        ours.push_back(millisecondsOf([&] { list.browse->SortAuf(true, column); }));
      }
      std::vector<ui::browse::SortKey> keys;
      keys.reserve(kSortRows);
      for (const auto& row : rows.elements())
        keys.push_back(ui::browse::prepareSortKey(core::memberOf(row, member)));
      baseline.push_back(millisecondsOf([&] {
        std::stable_sort(keys.begin(), keys.end(),
                         [](const ui::browse::SortKey& x, const ui::browse::SortKey& y) {
                           return !ui::browse::keyGE(x, y);
                         });
      }));
    }
    const double o = median(ours), b = median(baseline);
    std::printf(
        "zBrowse sort, 100,000 rows by %-8s %8.1f ms; std::stable_sort of the prepared keys %8.1f ms;"
        " ratio %5.2f  (target: at most 1.5)\n",
        member, o, b, o / b);
  }
}

void benchCopy() {
  const core::Value rows = guests();
  GuestList list(rows);
  std::vector<double> ours, baseline;
  for (int r = 0; r < kSortRounds; ++r) {
    ours.push_back(millisecondsOf([&] { list.browse->Clip(); }));
    const std::string text = gui::clipboardText();
    baseline.push_back(millisecondsOf([&] { gui::setClipboardText(text); }));
  }
  const double o = median(ours), b = median(baseline);
  std::printf(
      "zBrowse copy of 100,000 rows:      %8.1f ms (target: at most 500 ms); the finished text onto"
      " the clipboard %8.1f ms; ratio %5.2f\n",
      o, b, o / b);
}

void benchPaging() {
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
}

}  // namespace

int main(int argc, char** argv) {
  // "zbrowse_bench sort": only the sorting and the copy.
  const bool sortOnly = argc > 1 && std::string(argv[1]) == "sort";
  return gui::runWithWindowSystem(argc, argv, [sortOnly] {
    core::globals().declare("ycr", "\r\n");
    core::globals().declare("yDate0", core::Date());
    data::setStatusMessage([](const std::string&, const std::string&) {});  // no box per copy
    if (!sortOnly) benchPaging();
    benchSorting();
    benchCopy();
    return 0;
  });
}
