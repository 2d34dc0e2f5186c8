/*
 * CLICKDATE opens a modal calendar and returns the clicked date or NIL. A shared Grid holds the
 * shown year and month, the 42 day buttons and the choice. The arrow buttons call turn, which
 * recomputes the cells through monthGrid and relabels the buttons in show. Day handlers reach the
 * Grid through a weak pointer and the dialog through a shared Value slot. OpenMark and CloseOnExit
 * live for the whole call, so the yClickDate flag is reset and the dialog destroyed however
 * XP_LOOP returns.
 */
#include "ui/fields/click_date.h"

#include <memory>
#include <vector>

#include "core/globals.h"
#include "core/object.h"
#include "core/text.h"
#include "platform/clock/clock.h"
#include "platform/gui/codes.h"
#include "platform/gui/control.h"
#include "ui/framework/binding.h"
#include "ui/framework/closing.h"
#include "ui/framework/dialog_builder.h"
#include "ui/framework/focus.h"

namespace ui::fields {

namespace gui = platform::gui;
using core::Value;

namespace {

const char* const kMonths[] = {"Januar", "Februar", "M\xE4rz",   "April",   "Mai",      "Juni",
                               "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
const char* const kWeekdays[] = {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"};

constexpr int kCell = 33;  // distance of the columns
constexpr int kWidth = 250;
constexpr int kHeight = 235;

// yClickDate is true exactly while the grid is open, whatever ends it.
struct OpenMark {
  OpenMark() { core::globals().set("yClickDate", true); }
  ~OpenMark() { core::globals().set("yClickDate", false); }
  OpenMark(const OpenMark&) = delete;
  OpenMark& operator=(const OpenMark&) = delete;
};

struct Grid {
  int year = 0;
  int month = 0;
  // Cell i holds its day or 0, and buttons[i] shows cell i.
  std::array<int, 42> days{};
  std::shared_ptr<gui::Static> title;
  std::vector<gui::Control::Ref> buttons;
  Value chosen;

  void show() {
    days = monthGrid(year, month);
    title->setCaption(monthTitle(year, month));
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      const int day = days[i];
      buttons[i]->setCaption(day > 0 ? std::to_string(day) : "");
      // Empty cells are hidden; the click handler also refuses a 0 cell.
      buttons[i]->setVisible(day > 0);
    }
  }
  // Counts months from year 0: December 2026 turned by 1 gives m = 24324, so year 2027, month 1;
  // January 2026 turned by -1 gives 24311, so December 2025.
  void turn(int months) {
    int m = year * 12 + (month - 1) + months;
    year = m / 12;
    month = m % 12 + 1;
    show();
  }
};

// The callback ignores its arguments and always returns NIL.
Value action(std::function<void()> fn) {
  return Value(core::Callback([fn = std::move(fn)](const std::vector<Value>&) {
    fn();
    return Value();
  }));
}

gui::Control::Ref pushButton(const gui::Control::Ref& area, const std::string& caption, gui::Point at,
                             gui::Size size, Value onPress) {
  auto b = gui::PushButton::make(area);
  b->setCaption(caption);
  b->setFont("10.Arial");
  b->setTabStop(false);
  b->setHandler(gui::ev::kActivate, std::move(onPress));
  b->create(at, size);
  return b;
}

// Puts the chosen day into the field in the form its type keeps.
void takeOver(const Value& field, core::Date day) {
  gui::Control::Ref c = gui::asControl(field);
  if (!c) return;
  const Value cargo = c->cargo();
  const Value typ =
      cargo.isObject() && cargo.object()->hasMember("Typ") ? core::memberOf(cargo, "Typ") : Value();
  if (typ.isText() && typ.text() == "D2") {
    const std::string t = day.dtos();  // YYYYMMDD
    ui::framework::XP_SETDATA0(field, Value(t.substr(6, 2) + t.substr(4, 2) + t.substr(0, 4)));
  } else if (typ.isText()) {
    ui::framework::XP_SETDATA0(field, Value(day));
  } else {
    c->setValue(day.toText());
  }
  ui::framework::XCP_SET_CHA(field);
}

}  // namespace

std::array<int, 42> monthGrid(int year, int month) {
  std::array<int, 42> cells{};
  const core::Date first = core::Date::fromYmd(year, month, 1);
  // An invalid month or year gives all 42 cells as 0.
  if (first.empty()) return cells;
  // With dow 1 = Sunday, a Monday maps to column 0 and a Sunday to column 6.
  const int mondayFirst = (first.dow() + 5) % 7;  // dow: 1 = Sunday
  for (int day = 1; day <= 31; ++day) {
    // Stops at the first day the month lacks, such as 30 February; the last index is at most 6 +
    // 30 = 36.
    if (core::Date::fromYmd(year, month, day).empty()) break;
    cells[static_cast<std::size_t>(mondayFirst + day - 1)] = day;
  }
  return cells;
}

std::string monthTitle(int year, int month) {
  // A month outside 1 to 12 gives an empty title.
  if (month < 1 || month > 12) return "";
  return std::string(kMonths[month - 1]) + " " + std::to_string(year);
}

core::Date dateOfFieldText(const std::string& text) {
  const std::string t = core::alltrim(text);
  // Eight characters without a dot are read as DDMMYYYY: "24122026" gives 24 December 2026.
  // Anything else goes to fromText.
  if (t.size() == 8 && t.find('.') == std::string::npos)
    return core::Date::fromYmd(static_cast<int>(core::val(t.substr(4, 4))),
                               static_cast<int>(core::val(t.substr(2, 2))),
                               static_cast<int>(core::val(t.substr(0, 2))));
  return core::Date::fromText(t);
}

Value CLICKDATE(const std::string& fieldText, const Value& owner, const Value& field, const Value& /*unused*/,
                bool modifiable) {
  OpenMark open;
  core::Date start = dateOfFieldText(fieldText);
  if (start.empty()) start = platform::clock::today();
  auto grid = std::make_shared<Grid>();
  grid->year = start.year();
  grid->month = start.month();

  // The slot is filled only after XDLG returns, yet close must already exist for the Escape key
  // entry.
  auto dialogRef = std::make_shared<Value>();
  auto close = [dialogRef] {
    if (gui::Control::Ref d = gui::asControl(*dialogRef)) d->destroy();
  };
  const Value keys = core::arr(core::arr(Value(), action(close), gui::key::kEscape));
  const Value dlg = ui::framework::XDLG(owner, "Kalender", core::arr(kWidth, kHeight, "F"), "C", keys);
  *dialogRef = dlg;
  auto dialog = std::static_pointer_cast<gui::Dialog>(gui::requireControl(dlg));
  dialog->setModal(true);
  gui::Control::Ref area = dialog->drawingArea();

  // top is 200: weekday heads sit at 175, and the six button rows run from 150 down to 25.
  const int top = kHeight - 35;
  pushButton(area, "<", {10, top}, {30, 22}, action([grid] { grid->turn(-1); }));
  pushButton(area, ">", {kWidth - 40, top}, {30, 22}, action([grid] { grid->turn(1); }));
  grid->title = gui::Static::make(area);
  grid->title->setFont("10.Arial Fett");
  grid->title->setOptions(gui::align::kCentre);
  grid->title->create({45, top}, {kWidth - 90, 22});
  for (int col = 0; col < 7; ++col) {
    auto head = gui::Static::make(area);
    head->setFont("10.Arial");
    head->setOptions(gui::align::kCentre);
    head->setCaption(kWeekdays[col]);
    head->create({10 + kCell * col, top - 25}, {30, 20});
  }
  for (int cell = 0; cell < 42; ++cell) {
    const int row = cell / 7, col = cell % 7;
    // The handlers live on buttons that the Grid itself holds, so a strong pointer would form a
    // cycle.
    std::weak_ptr<Grid> weakGrid = grid;
    grid->buttons.push_back(pushButton(area, "", {10 + kCell * col, top - 50 - 25 * row}, {30, 22},
                                       action([weakGrid, cell, close, field, modifiable] {
                                         auto g = weakGrid.lock();
                                         // A gone Grid or an empty cell does nothing, and the
                                         // dialog stays open.
                                         if (!g || g->days[static_cast<std::size_t>(cell)] == 0) return;
                                         const core::Date day = core::Date::fromYmd(
                                             g->year, g->month, g->days[static_cast<std::size_t>(cell)]);
                                         g->chosen = Value(day);
                                         if (modifiable) takeOver(field, day);
                                         close();
                                       })));
  }
  grid->show();
  // However the loop ends, a failure in a handler included, the calendar does not stay open, and
  // the reference its key entries held is let go.
  struct CloseOnExit {
    std::shared_ptr<Value> dialog;
    ~CloseOnExit() {
      // The dialog is destroyed only when still created, since close may already have destroyed
      // it; clearing the slot releases the Value the handlers share.
      if (gui::Control::Ref d = gui::asControl(*dialog); d && d->isCreated()) d->destroy();
      *dialog = Value();
    }
  } closeOnExit{dialogRef};
  ui::framework::XP_LOOP(dlg);
  // NIL unless a day button set chosen.
  return grid->chosen;
}

}  // namespace ui::fields
