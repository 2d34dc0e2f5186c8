#include "platform/gui/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

#include "core/text.h"
#include "platform/gui/detail/bridge.h"

namespace platform::gui {

void setClipboardText(const std::string& text) {
  // Not the windows' conversion, which turns CR LF into the toolkit's single line feed: a
  // table pasted elsewhere needs its CR LF rows.
  const QString converted = QString::fromStdString(core::toUtf8(text));
  detail::onGui([&] { QGuiApplication::clipboard()->setText(converted); });
}

std::string clipboardText() {
  return detail::onGui([] { return core::fromUtf8(QGuiApplication::clipboard()->text().toStdString()); });
}

}  // namespace platform::gui
