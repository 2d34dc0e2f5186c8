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

int fullYear(int twoDigits, int currentYear) {
  return 2000 + twoDigits > currentYear ? 1900 + twoDigits : 2000 + twoDigits;
}

Date dateFromTyping(std::string_view text, int currentYear) {
  const std::string t = alltrim(text);
  int parts[3] = {0, 0, 0};
  std::size_t widths[3] = {0, 0, 0};
  int part = 0;
  for (char c : t) {
    if (c == '.') {
      if (++part > 2) return Date();
    } else if (c >= '0' && c <= '9') {
      parts[part] = parts[part] * 10 + (c - '0');
      ++widths[part];
    } else {
      return Date();
    }
  }
  if (part != 2 || widths[0] < 1 || widths[0] > 2 || widths[1] < 1 || widths[1] > 2) return Date();
  if (widths[2] == 2) return Date::fromYmd(fullYear(parts[2], currentYear), parts[1], parts[0]);
  if (widths[2] == 4) return Date::fromYmd(parts[2], parts[1], parts[0]);
  return Date();
}

std::string XDTOC6(Date d) {
  if (d.empty()) return "";
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year(), d.month(), d.day());
  return buf;
}

}  // namespace core
