#include "platform/xml/well_formed.h"

#include <QString>
#include <QXmlStreamReader>

namespace platform::xml {

bool isWellFormed(std::string_view utf8Document) {
  // Handing the reader decoded text makes it ignore the declaration's encoding.
  const QString text = QString::fromUtf8(utf8Document.data(), static_cast<qsizetype>(utf8Document.size()));
  QXmlStreamReader reader(text);
  bool sawElement = false;
  while (!reader.atEnd()) {
    if (reader.readNext() == QXmlStreamReader::StartElement) sawElement = true;
  }
  return !reader.hasError() && sawElement;
}

}  // namespace platform::xml
