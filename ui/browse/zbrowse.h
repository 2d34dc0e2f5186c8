// zBrowse: the framework's list over a table (table mode: File) or over an array of row
// objects (array mode: Array), built from compact column descriptions (Spalten), with column
// widths as shares of the list's width.
//
//   auto b = ui::browse::ZBROWSE().New(drawingArea);
//   b->set("Spalten", …); b->set("Array", records); b->set("lSort", false);
//   b->Create(); b->PosSize(arr(20, 70), arr(580, 225));
//
// Its members are found by name without regard to case (b->get("Pos")).
#pragma once

#include <functional>
#include <memory>

#include "core/value.h"
#include "platform/dbf/table.h"
#include "platform/gui/browse.h"

namespace ui::browse {

class ZBrowse : public platform::gui::Browse {
 public:
  std::string className() const override { return "zBrowse"; }

  void Init(const Ref& parent, const Ref& owner);
  void Create(const Ref& parent = nullptr, const Ref& owner = nullptr);
  long DBSkip(long nSkip, const core::Value& alias = {});
  long ArrSkip(long nSkip);
  // Places the list, turns the width shares into column widths and snaps the height to whole
  // rows; aPos and aSize are arrays, aSize is changed in place.
  void PosSize(const core::Value& aPos, const core::Value& aSize);
  double dbPos();
  void GoPos(double n);
  ZBrowse& Refresh();
  ZBrowse& Destroy();
  // Home and End go to the first and the last row (the navigation's go-to-first and
  // go-to-last), as Ctrl+Home and Ctrl+End do: the row cursor has no columns to move along.
  void handleEvent(const platform::gui::Event& e) override;

  // Sorting and copy (zbrowse_sort.cpp). Sort: the heading's menu at the mouse position over
  // the list (ascending, descending and the original order for a sortable array, then the copy
  // to the clipboard). SortAuf sorts Array in place by column n; Sort0 restores the order before
  // the first sort; Clip copies every row of the list, headings first, as TAB-separated text.
  void Sort(const core::Value& mousePos, const core::Value& column);
  void SortAuf(bool ascending, int n);
  void Sort0();
  void Clip();
  // The heading menu that Sort popped up last (nullptr before).
  std::shared_ptr<platform::gui::Menu> menu() const { return menu_; }

 private:
  friend struct ZBrowseClass;
  ZBrowse(const Ref& parent, const Ref& owner);
  void createTableMode();
  void createArrayMode();
  bool inRange();
  void goFirstRow(platform::dbf::Table& t);
  void goLastRow(platform::dbf::Table& t);
  long listSkip(long nSkip, const core::Value& alias);
  void listGoTo(long index, const core::Value& alias = {});
  std::shared_ptr<platform::gui::Menu> menu_;
  bool wholeTable_ = false;  // no range and no record list: the rows are the whole table's
};

// The text block of the browse's current row: the line break, then the cells of its columns
// separated by TAB (NIL an empty cell), each column's data callback called once, in order.
std::string ZLISTLINE(ZBrowse& browse);

struct ZBrowseClass {
  std::string name() const { return "zBrowse"; }
  // new(parent, owner): an instance on which Init has run.
  std::shared_ptr<ZBrowse> New(const platform::gui::Control::Ref& parent,
                               const platform::gui::Control::Ref& owner = nullptr) const;
};
const ZBrowseClass& ZBROWSE();

// Array mode: the cell of a row in the column that shows the member (found by name without
// regard to case).
core::Value arrayCell(const core::Value& row, const std::string& member);

// Width shares: each description's width as per mille of the sum of the created widths.
// Descriptions without a width get 5.
void normaliseWidth(core::Value& description);

}  // namespace ui::browse
