// Small pieces the sample program's dialogs share: an action from a C++ function, the main
// window, captions and labelled fields placed at a position of a drawing area.
#pragma once

#include <functional>
#include <string>

#include "core/value.h"
#include "platform/gui/control.h"

namespace sample {

// A callback that runs fn and ignores its (mp1, mp2, obj).
core::Value action(std::function<void()> fn);
// The callback with the control that the event came from (a button's obj).
core::Value actionOn(std::function<void(const core::Value& obj)> fn);

// The close button's and the window's close action: the dialog of the object it gets is
// closed (XMODAL_CL).
core::Value closeAction();

platform::gui::Control::Ref mainWindow();
// The drawing area of a framework dialog.
platform::gui::Control::Ref areaOf(const core::Value& dialog);

// A caption (bold or not) at a position.
platform::gui::Control::Ref caption(const platform::gui::Control::Ref& area, const std::string& text,
                                    platform::gui::Point at, int width, bool bold = false);
// A caption and, labelWidth to its right, a single-line edit of the given width; read-only
// unless editable.
platform::gui::Control::Ref labelledEdit(const platform::gui::Control::Ref& area, const std::string& label,
                                         platform::gui::Point at, int labelWidth, int width,
                                         bool editable = false);

}  // namespace sample
