// What a control keeps of itself, whatever toolkit shows it: its place in the tree and every
// setting the program gave it. Each window layer's Control::Impl adds its own windows to it.
// Everything here except the fields marked otherwise belongs to the window thread.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/value.h"
#include "platform/gui/codes.h"
#include "platform/gui/control.h"

namespace platform::gui::detail {

struct ControlState {
  // Set when made, read-only afterwards (any thread).
  Kind kind;
  Control* self = nullptr;
  std::weak_ptr<Control> parent;

  // Window thread only.
  std::weak_ptr<Control> owner;
  std::vector<Control::Ref> children;  // changed here under detail::treeMutex(), read anywhere under it
  int status = kStatusInit;
  Point pos;
  Size size;
  bool visible = true;
  std::string caption;
  int bitmap = 0;
  std::string font;
  int fg = colour::kDefault;
  int bg = colour::kDefault;
  bool enabled = true;
  bool tabStop = false;
  bool editable = true;
  // statics
  int staticType = stype::kText;
  int options = align::kLeft;
  bool autoSize = false;
  // edits
  std::string text;
  int bufferLength = 0;
  int alignment = align::kLeft;
  bool autoTab = false;
  bool edited = false;       // the operator changed the text since the control was made
  bool settingText = false;  // the program sets the text now: no edit of the operator
  bool hScroll = true;
  // combo box
  int comboType = combo::kDropDown;
  std::vector<std::string> items;
  int selected = 0;
  // check box
  bool checked = false;
  std::string checkedCaption;  // state captions of a yes/no box ("" when none)
  std::string uncheckedCaption;
  // radio group
  std::vector<std::pair<core::Value, std::string>> radioRows;
  int radioStyle = 1;
  int radioChosen = 0;
  // spin button
  double spinMin = 0;
  double spinMax = 100;
  double spinValue = 0;
  bool fastSpin = false;
  std::weak_ptr<Control> master;
  // dialog
  Size minSize;
  bool maxButton = true;
  bool taskList = true;
  bool modal = false;
  int icon = 0;
  Point shownPos;  // the last position and size told to the program
  Size shownSize;
  // tab page
  bool minimized = false;
  int tabOffset = -1;
  // browse
  bool hScrollBar = true;
  bool userResize = true;
  int cursorMode = 3;
  // menu
  bool menuOpen = false;
};

}  // namespace platform::gui::detail
