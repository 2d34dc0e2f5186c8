// A tooltip's pop-up: a window of its own on the desktop, without frame, that takes no input
// and never comes between the operator and the window below. It draws what it is told: a box
// filled in one colour and outlined in another, and text lines at given positions. Where the
// lines go (their spacing, the margins) is the tip engine's business; the pop-up only measures
// text in its own font and draws.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/codes.h"
#include "platform/gui/control.h"

namespace platform::gui {

struct TipLine {
  Point pos;  // lower left corner of the line in the pop-up (y upwards)
  std::string text;
  friend bool operator==(const TipLine&, const TipLine&) = default;
};

struct TipDrawing {
  int fillColour = colour::kTooltipBack;  // the box, from (0, 0) to (width - 1, height - 1)
  int textColour = colour::kTooltipText;  // the lines and the box's outline
  std::vector<TipLine> lines;
};

class TipWindow : public Control {
 public:
  // Made on the desktop, which is its parent and owner.
  static std::shared_ptr<TipWindow> make();
  // Width and height of one line of text in the pop-up's font (its presentation space).
  Size measure(const std::string& line) const;
  // Draws the drawing from now on (the box fills the whole window).
  void paint(TipDrawing drawing);
  // What the window draws now, read back from it (empty before paint and when not created).
  TipDrawing drawn() const;

 protected:
  TipWindow();
};

}  // namespace platform::gui
