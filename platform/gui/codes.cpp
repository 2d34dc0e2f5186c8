/*
 * Maps the program's key, colour and alignment codes onto the toolkit's values. qcolour splits the
 * 0xRRGGBB that colourRgb gives into a QColor, and qtAlignment picks a horizontal alignment flag.
 * toolkitKeyOf and keyCodeFromToolkit share one table of key pairs: the first looks a row up by
 * program code, the second by toolkit key, adding the modifier flags.
 */
#include "platform/gui/codes.h"

#include <Qt>
#include <array>

#include "core/text.h"
#include "platform/gui/detail/impl.h"

namespace platform::gui {

namespace {

// Several toolkit keys share one code (Return and Enter, Tab and Backtab), so a lookup by code
// returns the first matching row.
struct KeyRow {
  int qtKey;
  int code;
};

// The keys that are no characters, and the characters the toolkit names as keys.
constexpr std::array kKeys{
    KeyRow{Qt::Key_Return, key::kEnter},  KeyRow{Qt::Key_Enter, key::kEnter},
    KeyRow{Qt::Key_Escape, key::kEscape}, KeyRow{Qt::Key_Tab, key::kTab},
    KeyRow{Qt::Key_Backtab, key::kTab},   KeyRow{Qt::Key_Backspace, key::kBackspace},
    KeyRow{Qt::Key_PageUp, key::kPageUp}, KeyRow{Qt::Key_PageDown, key::kPageDown},
    KeyRow{Qt::Key_End, key::kEnd},       KeyRow{Qt::Key_Home, key::kHome},
    KeyRow{Qt::Key_Left, key::kLeft},     KeyRow{Qt::Key_Up, key::kUp},
    KeyRow{Qt::Key_Right, key::kRight},   KeyRow{Qt::Key_Down, key::kDown},
    KeyRow{Qt::Key_Insert, key::kInsert}, KeyRow{Qt::Key_Delete, key::kDelete},
    KeyRow{Qt::Key_F1, key::kF1},         KeyRow{Qt::Key_F2, key::kF1 + 1},
    KeyRow{Qt::Key_F3, key::kF1 + 2},     KeyRow{Qt::Key_F4, key::kF1 + 3},
    KeyRow{Qt::Key_F5, key::kF1 + 4},     KeyRow{Qt::Key_F6, key::kF1 + 5},
    KeyRow{Qt::Key_F7, key::kF1 + 6},     KeyRow{Qt::Key_F8, key::kF1 + 7},
    KeyRow{Qt::Key_F9, key::kF1 + 8},     KeyRow{Qt::Key_F10, key::kF1 + 9},
    KeyRow{Qt::Key_F11, key::kF1 + 10},   KeyRow{Qt::Key_F12, key::kF1 + 11},
};

}  // namespace

namespace detail {

std::optional<QColor> qcolour(int code) {
  auto rgb = colourRgb(code);
  if (!rgb) return std::nullopt;
  // Each shift takes one byte: 0xE6E6E6 gives red, green and blue of 230.
  return QColor(static_cast<int>((*rgb >> 16) & 0xFF), static_cast<int>((*rgb >> 8) & 0xFF),
                static_cast<int>(*rgb & 0xFF));
}

int qtAlignment(int alignment) {
  switch (alignment) {
    case align::kCentre:
      return Qt::AlignHCenter;
    case align::kRight:
      return Qt::AlignRight;
    // Any other number, unknown ones included, aligns left.
    default:
      return Qt::AlignLeft;
  }
}

int toolkitKeyOf(int code) {
  for (const auto& row : kKeys)
    if (row.code == code) return row.qtKey;
  // 0 for codes that have no row, such as plain characters.
  return 0;
}

int keyCodeFromToolkit(int qtKey, int qtModifiers, const QString& text) {
  const bool shift = (qtModifiers & Qt::ShiftModifier) != 0;
  const bool ctrl = (qtModifiers & Qt::ControlModifier) != 0;
  const bool alt = (qtModifiers & Qt::AltModifier) != 0;
  // Ctrl+F1 gives kF1 65648 + 524288 = 589936.
  const int flags = (shift ? key::kShift : 0) + (alt ? key::kAlt : 0) + (ctrl ? key::kCtrl : 0);
  for (const auto& row : kKeys) {
    if (row.qtKey != qtKey) continue;
    // A character row without Ctrl or Alt drops Shift, so Backtab gives plain 9; Ctrl+Enter gives
    // 65536 + 13 + 524288 = 589837.
    if (row.code >= key::kNamed) return row.code + flags;
    // A character key: its character, or with Ctrl or Alt a named key.
    return (ctrl || alt) ? key::kNamed + row.code + flags : row.code;
  }
  // Letters with Ctrl are control characters, with Alt the named letter.
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) {
    const int letter = 'A' + (qtKey - Qt::Key_A);
    // Ctrl+C: 'C' is 67, and 67 & 0x1F = 3.
    if (ctrl && !alt) return letter & 0x1F;
    // Alt+K: 262144 + 65536 + 75 = 327755.
    if (alt) return key::kAlt + key::kNamed + letter + (ctrl ? key::kCtrl : 0);
  }
  if (alt && qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
    return key::kAlt + key::kNamed + ('0' + (qtKey - Qt::Key_0));
  if (!text.isEmpty()) {
    std::string bytes = core::fromUtf8(text.left(1).toStdString());
    // Only a one-byte result counts; unsigned keeps bytes above 127 positive.
    if (bytes.size() == 1) return static_cast<unsigned char>(bytes[0]);
  }
  return 0;
}

}  // namespace detail
}  // namespace platform::gui
