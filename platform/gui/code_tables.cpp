// The window system's numbers that need no toolkit: event names, the colour palette and the
// static types (codes.h). The toolkit's key and colour mappings live with each window layer.
#include <array>

#include "platform/gui/codes.h"

namespace platform::gui {

namespace {

struct EventRow {
  int code;
  const char* name;
};

// The event codes.
constexpr std::array kEvents{
    EventRow{ev::kKeyboard, "keyboard"},
    EventRow{ev::kClose, "close"},
    EventRow{ev::kSetFocus, "setInputFocus"},
    EventRow{ev::kKillFocus, "killInputFocus"},
    EventRow{ev::kMove, "move"},
    EventRow{ev::kActivate, "activate"},
    EventRow{ev::kItemSelected, "itemSelected"},
    EventRow{ev::kItemMarked, "itemMarked"},
    EventRow{ev::kLeftDown, "leftButtonDown"},
    EventRow{ev::kRightDown, "rightButtonDown"},
    EventRow{ev::kMotion, "motion"},
    EventRow{ev::kLeftDoubleClick, "leftButtonDoubleClick"},
    EventRow{ev::kHeaderRightDown, "headerRightDown"},
    EventRow{ev::kTabActivate, "tabActivate"},
    EventRow{ev::kLeave, "leave"},
    EventRow{ev::kPaint, "paint"},
    EventRow{ev::kResize, "resize"},
};

struct ColourRow {
  int code;
  std::uint32_t rgb;
};

// The colour numbers. 1, 5, 6, 7, -47, -56 and -57 are the ones the program names; the rest
// complete a small palette.
constexpr std::array kColours{
    ColourRow{colour::kWhite, 0xFFFFFF},
    ColourRow{colour::kBlack, 0x000000},
    ColourRow{0, 0x808080},
    ColourRow{colour::kButtonFace, 0xE6E6E6},
    ColourRow{2, 0xC00000},
    ColourRow{3, 0xFF80C0},
    ColourRow{4, 0x008000},
    ColourRow{colour::kButtonText, 0x000000},
    ColourRow{colour::kDialogPale, 0xEEF2F7},
    ColourRow{colour::kFocusField, 0xFFFFC8},
    ColourRow{8, 0x000080},
    ColourRow{9, 0x800000},
    ColourRow{10, 0x800080},
    ColourRow{11, 0x006000},
    ColourRow{12, 0x008080},
    ColourRow{13, 0x806000},
    ColourRow{14, 0xA0A0A0},
    ColourRow{15, 0xD8D8D8},
    ColourRow{colour::kFieldWindow, 0xFFFFFF},
    ColourRow{colour::kTooltipText, 0x000000},
    ColourRow{colour::kTooltipBack, 0xFFFFE1},
};

struct StaticRow {
  int type;
  StaticShape shape;
};

// The static types.
constexpr std::array kStatics{
    StaticRow{stype::kText, StaticShape::Text},
    StaticRow{stype::kGroupBox, StaticShape::GroupBox},
    StaticRow{stype::kBitmap, StaticShape::Bitmap},
    StaticRow{stype::kFilledRect, StaticShape::FilledForeground},
    StaticRow{stype::kBackgroundRect, StaticShape::FilledBackground},
    StaticRow{stype::kOutline, StaticShape::Outline},
};

}  // namespace

std::string eventName(int code) {
  for (const auto& row : kEvents)
    if (row.code == code) return row.name;
  return "";
}

std::optional<std::uint32_t> colourRgb(int code) {
  for (const auto& row : kColours)
    if (row.code == code) return row.rgb;
  return std::nullopt;
}

StaticShape staticShape(int type) {
  for (const auto& row : kStatics)
    if (row.type == type) return row.shape;
  return StaticShape::Text;
}

}  // namespace platform::gui
