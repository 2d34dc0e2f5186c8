// The browse's window on Win32: the system's list view in report mode, holding only the rows
// the program read at its last refresh (the browse is virtual, browse.h).
#include <algorithm>

#include "platform/gui/codes.h"
#include "platform/gui/detail/bridge.h"
#include "platform/gui/events.h"
#include "platform/gui/win32/impl.h"

namespace platform::gui::detail {

namespace {

HWND listOf(const Browse& browse) {
  return browse.impl().hwnd;
}

// Any value other than right or centre, including unknown ones, aligns left.
int listAlignment(int alignment) {
  return alignment == align::kRight    ? LVCFMT_RIGHT
         : alignment == align::kCentre ? LVCFMT_CENTER
                                       : LVCFMT_LEFT;
}

void setCell(HWND list, int row, int column, const std::string& text) {
  std::wstring shown = wide(text);
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = shown.data();
  SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// Rebuilds the list view from the stored rows. A row's first cell becomes the item text and later
// cells become subitems; an empty row inserts a blank item. Redraw is off while rows are inserted.
// The filling flag makes onNotify ignore the selection changes this causes, so none is posted as
// kItemMarked.
void fill(Browse& browse) {
  auto& m = browse.impl();
  HWND list = m.hwnd;
  if (list == nullptr) return;
  m.filling = true;
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
  for (std::size_t r = 0; r < m.rows.size(); ++r) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = static_cast<int>(r);
    std::wstring first = m.rows[r].empty() ? std::wstring() : wide(m.rows[r][0]);
    item.pszText = first.data();
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    for (std::size_t c = 1; c < m.rows[r].size(); ++c)
      setCell(list, static_cast<int>(r), static_cast<int>(c), m.rows[r][c]);
  }
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  m.filling = false;
}

// Rows are 1-based, so row 3 selects list index 2. A row outside 1..rows.size(), or a list not yet
// created, is ignored. As in fill, the flag keeps this selection by the program from posting
// kItemMarked.
void select(Browse& browse, int row) {
  auto& m = browse.impl();
  if (m.hwnd == nullptr || row < 1 || row > static_cast<int>(m.rows.size())) return;
  m.filling = true;
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(m.hwnd, LVM_SETITEMSTATE, static_cast<WPARAM>(row - 1), reinterpret_cast<LPARAM>(&item));
  m.filling = false;
}

}  // namespace

HWND buildBrowseView(Control& browse, HWND parent) {
  auto& m = browse.impl();
  DWORD style = WS_CHILD | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER;
  if (m.tabStop) style |= WS_TABSTOP;
  HWND list = CreateWindowExW(0, WC_LISTVIEWW, L"", style, 0, 0, 0, 0, parent, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  return list;
}

// Reacts only to notifications sent by a Browse's own list window and always returns 0.
LRESULT onNotify(NMHDR* header) {
  auto control = controlOf(header->hwndFrom);
  if (!control || control->kind() != Kind::Browse || control->impl().hwnd != header->hwndFrom) return 0;
  auto& m = control->impl();
  switch (header->code) {
    case LVN_ITEMCHANGED: {
      auto* change = reinterpret_cast<NMLISTVIEW*>(header);
      // Posts only when an item goes from unselected to selected, outside fill and select. The
      // index turns 1-based: item 0 is row 1.
      if (!m.filling && (change->uNewState & LVIS_SELECTED) != 0 && (change->uOldState & LVIS_SELECTED) == 0)
        control->postEvent(ev::kItemMarked, change->iItem + 1);
      break;
    }
    case NM_DBLCLK: {
      auto* click = reinterpret_cast<NMITEMACTIVATE*>(header);
      // A double click outside any row gives iItem -1 and is ignored.
      if (click->iItem >= 0) control->postEvent(ev::kItemSelected, click->iItem + 1);
      break;
    }
    default:
      break;
  }
  return 0;
}

void applyBrowseOptions(Browse&) {
  // One look on Win32: rows are chosen whole, columns keep the widths the program gives.
}

void showBrowseColumns(Browse& browse, const std::vector<std::shared_ptr<BrowseColumn>>& columns) {
  // Headings, widths and alignments are read on the calling thread; only this copy is used on the
  // GUI thread.
  std::vector<std::tuple<std::wstring, int, int>> look;
  for (const auto& col : columns) look.emplace_back(wide(col->heading()), col->width(), col->alignment());
  onGui([&] {
    HWND list = listOf(browse);
    if (list == nullptr) return;
    // Column 0 is deleted until none is left, when the message returns FALSE.
    while (SendMessageW(list, LVM_DELETECOLUMN, 0, 0)) {
    }
    for (std::size_t i = 0; i < look.size(); ++i) {
      auto& [heading, width, alignment] = look[i];
      LVCOLUMNW column{};
      column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
      column.fmt = listAlignment(alignment);
      // A negative width becomes 0.
      column.cx = std::max(0, width);
      column.pszText = heading.data();
      column.iSubItem = static_cast<int>(i);
      SendMessageW(list, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
    }
    // Refilling re-enters every row's cells under the new columns.
    fill(browse);
  });
}

// Cell colours are not used on Win32. The rows are stored even before the list exists, so its
// first fill shows them.
void showBrowseRows(Browse& browse, std::vector<std::vector<std::string>> rows, std::vector<CellColours>,
                    int current) {
  onGui([&] {
    browse.impl().rows = std::move(rows);
    fill(browse);
    select(browse, current);
  });
}

void showBrowseRow(Browse& browse, int row, std::vector<std::string> cells, CellColours) {
  onGui([&] {
    auto& m = browse.impl();
    // A row outside the stored rows is ignored. The stored copy is updated even without a window,
    // so a later fill shows the new cells.
    if (row < 1 || row > static_cast<int>(m.rows.size())) return;
    m.rows[static_cast<std::size_t>(row - 1)] = cells;
    if (m.hwnd == nullptr) return;
    for (std::size_t c = 0; c < cells.size(); ++c) setCell(m.hwnd, row - 1, static_cast<int>(c), cells[c]);
  });
}

void showBrowseScrollBar(Browse& browse, int value, int maximum, int) {
  // The scroll state is only recorded, not shown; its third field is true only when maximum > 0,
  // so value 5 with maximum 0 gives false.
  onGui([&] { browse.impl().scroll = {value, maximum, maximum > 0}; });
}

Browse::ScrollBarState browseScrollBar(const Browse& browse) {
  return onGui([&] { return browse.impl().scroll; });
}

// Returns a copy of the rows stored at the last refresh or row update.
std::vector<std::vector<std::string>> browseShownRows(const Browse& browse) {
  return onGui([&] { return browse.impl().rows; });
}

}  // namespace platform::gui::detail
