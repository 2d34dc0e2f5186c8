// What the shared, toolkit-free part of the window layer asks of the window layer below it.
// Each window layer (Qt, Win32) implements these; window thread unless said otherwise.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/gui/browse.h"
#include "platform/gui/control.h"

namespace platform::gui::detail {

// True while the window system exists (any thread).
bool haveGui();

// Guards the children lists: the window thread changes them under it, and any thread may read
// the tree under it.
std::mutex& treeMutex();

// Any thread: the control shows the text as its tooltip ("" for none); the application's
// boxes show the main window's icon.
void applyTooltip(Control& control, const std::string& text);
void applyAppIcon(const Control::Ref& window);
// Whether help labels set the toolkit's tooltips (setToolkitTooltips).
bool toolkitTooltips();
// Window thread: the toolkit's own tooltips of every control switched to their help texts, or off.
void applyToolkitTooltips(bool on);

// The browse's window: its columns, the rows read at a refresh with the current row (1-based),
// one row again, the vertical scroll bar, and what it shows.
using CellColours = std::vector<std::pair<int, int>>;  // {foreground, background} per cell
void showBrowseColumns(Browse& browse, const std::vector<std::shared_ptr<BrowseColumn>>& columns);
void showBrowseRows(Browse& browse, std::vector<std::vector<std::string>> rows,
                    std::vector<CellColours> colours, int current);
void showBrowseRow(Browse& browse, int row, std::vector<std::string> cells, CellColours colours);
void showBrowseScrollBar(Browse& browse, int value, int maximum, int page);
Browse::ScrollBarState browseScrollBar(const Browse& browse);
std::vector<std::vector<std::string>> browseShownRows(const Browse& browse);
// Horizontal scroll bar, column resizing and cursor mode as the control's state says.
void applyBrowseOptions(Browse& browse);

}  // namespace platform::gui::detail
