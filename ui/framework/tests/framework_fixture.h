// What the framework's window tests share: the program-wide variables a host program declares
// before its first dialog, a clean program after every test, and the host's main window with
// its status line.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "core/framework_globals.h"
#include "core/globals.h"
#include "platform/dbf/workarea.h"
#include "platform/gui/codes.h"
#include "platform/gui/control.h"
#include "platform/gui/testing/gui_testing.h"
#include "ui/framework/dialog_builder.h"
#include "ui/framework/failed_field.h"
#include "ui/framework/host_windows.h"

namespace framework_test {

class FrameworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::declareFrameworkGlobals({});
    core::globals().declare("yMDI", core::Value());
    core::globals().declare("ycr", "\r\n");
    core::globals().declare("Fo_Ari10", "10.Arial");
  }
  // No dialog, table or failed-field marker outlives its test.
  void TearDown() override {
    ui::framework::clearFailedField();
    platform::dbf::closeAll();
    platform::gui::testing::resetProgram();
  }
};

// The host's main window (yMDI) with its status line (oStatus): a strip across the bottom with
// the icon (named 1) and the text (named 2).
struct HostMainWindow {
  HostMainWindow(platform::gui::Point pos, platform::gui::Size size) {
    namespace gui = platform::gui;
    main = gui::Dialog::make();
    main->setCaption("Hotel");
    main->create(pos, size);
    core::globals().set("yMDI", core::Value(main));
    auto strip = gui::Static::make(main);
    strip->setType(gui::stype::kBackgroundRect);
    strip->create({0, 0}, {size.width, 25}, false);
    status = strip;
    auto picture = gui::Static::make(status);
    picture->setType(gui::stype::kBitmap);
    picture->create({4, 2}, {20, 20});
    icon = picture;
    ui::framework::setControlName(core::Value(icon), 1);
    text = gui::Static::make(status);
    text->create({30, 3}, {300, 20});
    ui::framework::setControlName(core::Value(text), 2);
    core::globals().set("oStatus", core::Value(status));
  }

  std::shared_ptr<platform::gui::Dialog> main;
  platform::gui::Control::Ref status, icon, text;
};

}  // namespace framework_test
