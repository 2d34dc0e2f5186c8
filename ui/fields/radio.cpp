/*
 * ZRadio sets its changed member on an activate event and then passes the event on to the radio
 * group. ZRADIO turns a list into key and caption pairs, keeps the list itself in aList, and
 * creates the group only when both position and size are arrays.
 */
#include "ui/fields/radio.h"

#include "core/text.h"
#include "platform/gui/codes.h"
#include "platform/gui/events.h"
#include "platform/gui/geometry.h"

namespace ui::fields {

namespace gui = platform::gui;
using core::Value;

std::shared_ptr<ZRadio> ZRadio::make(const Ref& parent, const Ref& owner) {
  auto group = std::shared_ptr<ZRadio>(new ZRadio(parent, owner));
  // Both members exist from the start, so reading them never finds them missing.
  group->declareMember("changed", false);
  group->declareMember("aList", Value::array());
  return group;
}

void ZRadio::handleEvent(const gui::Event& e) {
  if (e.code == gui::ev::kActivate) set("changed", true);
  RadioGroup::handleEvent(e);
}

std::shared_ptr<ZRadio> ZRADIO(const Value& parent, const Value& owner, const Value& pos, const Value& size,
                               const Value& /*presentation*/, const Value& visible, const std::string& title,
                               const Value& list, int style) {
  auto group = ZRadio::make(gui::asControl(parent), gui::asControl(owner));
  std::vector<std::pair<Value, std::string>> rows;
  if (list.isArray())
    for (const Value& row : list.elements()) {
      // Rows are indexed from 1: element 1 is the key and element 2 the caption. A scalar row is
      // its own key, and NIL rows are skipped. aList still holds the whole list, so with NIL rows
      // present its positions differ from those of the buttons.
      if (row.isArray() && row.size() >= 2)
        rows.emplace_back(row[1], row[2].isText() ? row[2].text() : core::toDisplayText(row[2]));
      else if (!row.isNil())
        rows.emplace_back(row, row.isText() ? row.text() : core::toDisplayText(row));
    }
  group->set("aList", list.isArray() ? list : Value::array());
  group->setCaption(title);
  group->setStyle(style);
  group->setRows(rows);
  // Without both position and size the group is made but not created.
  if (pos.isArray() && size.isArray())
    group->create(gui::toPoint(pos), gui::toSize(size), visible.logicalOr(true));
  return group;
}

}  // namespace ui::fields
