// The push-button bar. A dialog's buttons come from the same key entries as its hot keys:
//
//   {caption, action, key code, help text, animation}     only the caption is required
//
//   caption  105             icon 105 with its standard text ("Weiter")
//            "101_Drucken"   icon 101, text "Drucken"; "105_" icon 105 with an empty text
//            "Suchen"        a text button ("abc_x", "000_x" are text buttons too)
//            {105, "Weiter"} used as it is
//   "#OK"    {"#OK", ok, cancel}   -> OK (105, Enter) and Cancel (106, Escape)
//   "#DRUCK" {"#DRUCK", "P"}       -> Drucken (101, Alt+P, P(obj, 1)) and
//                                     Druckvorschau (103, Alt+S, P(obj, 2))
//
// XPUSH rewrites the array in place (pseudo entries expanded, NIL elements removed, captions as
// {caption, text}) and places the buttons along the bottom of the drawing area: icons 23 x 23
// in slots of 100 pixels holding three, 33 apart; text buttons 90 x 23, a slot each; rows 30
// apart from y = 10 upwards; the closing icons (100, 105, 106, 107, 140, 144) flush right.
// Every press is written to the trace (yTrace) before its action runs.
#pragma once

#include <string>

#include "core/value.h"

namespace ui::framework {

// Expands "#DRUCK" and "#OK" in place; a value that is no array is left alone.
void XPUSH_PREPARE(const core::Value& keys);
// Makes the buttons in the drawing area (its cargo a zDialog) and places them; returns them
// (an empty array when the area is narrower than 100 pixels: aPush is then left as it was).
core::Value XPUSH(const core::Value& area, const core::Value& keys);
// The standard text of an icon number ("" for numbers without one).
std::string XPUSH_TEXT(long icon);
// The tooltip text of a key entry: its help text, and for a named key a line break and
// " (Taste Esc)".
std::string XPUSH_MAGTEXT(const core::Value& entry);
// The name of a key code in the button tips ("Esc", "F2", "Strg+C"); "" for other codes.
std::string keyName(long keyCode);
// A press callback (x, y, obj) that runs the action through XPUSH_ACT.
core::Value XPUSH_ACT0(const core::Value& action);
// Traces the press and calls the action with (x, y, obj). While a field of the button's dialog
// holds a value that failed its check, only the close (106) and help (140) buttons act.
void XPUSH_ACT(const core::Value& action, const core::Value& x, const core::Value& y, const core::Value& obj);
// Places the buttons of the area's aPush; false when not even one fits in a row.
bool XPUSH_POS(const core::Value& area);
// One button beside the entry row just built (pos NIL: after the row's field columns), width
// x 22, a tab stop.
core::Value XPUSH0(const core::Value& parent, const core::Value& pos, int width, const core::Value& caption,
                   const core::Value& action = {}, const core::Value& help = {});

// Icon numbers the bar and the dialogs use by name.
namespace icon {
inline constexpr int kSave = 100;
inline constexpr int kPrint = 101;
inline constexpr int kBack = 102;
inline constexpr int kPreview = 103;
inline constexpr int kOk = 105;
inline constexpr int kClose = 106;
inline constexpr int kSaveAndBack = 107;
inline constexpr int kHelp = 140;
inline constexpr int kSend = 144;
}  // namespace icon

}  // namespace ui::framework
