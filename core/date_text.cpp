#include "core/date_text.h"

#include <cstdio>

#include "core/text.h"

namespace core {

std::string dateText(Date d, bool century) {
  if (century) return d.toText();
  if (d.empty()) return "  .  .  ";
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d.%02d.%02d", d.day(), d.month(), d.year() % 100);
  return buf;
}

Date dateFromText(std::string_view text, bool century) {
  std::string t = alltrim(text);
  // With the century on the year has four digits; with it off a field holds DD.MM.YY, and a
  // four-digit year typed into it is read all the same.
  if (century && t.size() != 10) return Date();
  return Date::fromText(t);
}

std::string XDTOC6(Date d) {
  if (d.empty()) return "";
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year(), d.month(), d.day());
  return buf;
}

}  // namespace core
