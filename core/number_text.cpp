/*
 * Converts between numbers and the texts the operator reads and types. XVAL1 strips one sign and
 * splits at the first comma. groupedDigits then checks and collects the whole part, and strtod
 * converts the rebuilt "digits.decimals" text; any broken form yields 0. YSTR1 builds a
 * zero-padded integer text on top of fullNumberText, which writes plain fixed notation.
 */
#include "core/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "core/text.h"

namespace core {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Digits with optional "." groups: 1 to 3 digits first, then groups of exactly three.
// Returns the digits without the points, or nothing (empty) when the form is broken.
bool groupedDigits(std::string_view s, std::string& digits) {
  // An empty whole part is allowed, so ",5" reads as 0.5.
  if (s.empty()) return true;
  std::size_t firstPoint = s.find('.');
  std::string_view head = s.substr(0, firstPoint);
  if (head.empty()) return false;
  for (char c : head)
    if (!isDigit(c)) return false;
  digits.append(head);
  if (firstPoint == std::string_view::npos) return true;
  if (head.size() > 3) return false;
  std::string_view rest = s.substr(firstPoint);
  while (!rest.empty()) {
    // Each group is "." plus exactly three digits, so "4.3" leaves ".3", which is too short and
    // fails.
    if (rest.size() < 4 || rest[0] != '.') return false;
    for (std::size_t i = 1; i < 4; ++i)
      if (!isDigit(rest[i])) return false;
    digits.append(rest.substr(1, 3));
    rest.remove_prefix(4);
  }
  return true;
}

}  // namespace

double XVAL1(std::string_view text) {
  std::string s = alltrim(text);
  bool negative = false;
  // A sign at the front is taken before one at the back, so "-5-" keeps its trailing "-" and then
  // fails as a non-digit.
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.erase(0, 1);
  } else if (!s.empty() && (s.back() == '-' || s.back() == '+')) {
    negative = s.back() == '-';
    s.pop_back();
  }
  std::string_view body(s);
  std::size_t comma = body.find(',');
  std::string_view whole = body.substr(0, comma);
  std::string_view decimals = comma == std::string_view::npos ? std::string_view() : body.substr(comma + 1);
  std::string digits;
  if (!groupedDigits(whole, digits)) return 0;
  if (comma != std::string_view::npos) {
    if (decimals.empty()) return 0;
    for (char c : decimals)
      if (!isDigit(c)) return 0;
    digits += '.';
    digits.append(decimals);
  }
  if (digits.empty() || digits == ".") return 0;
  double value = std::strtod(digits.c_str(), nullptr);
  return negative ? -value : value;
}

std::string YSTR1(double value, int width) {
  if (width < 1) width = 1;
  double rounded = std::round(value);  // half away from zero
  std::string digits = fullNumberText(std::fabs(rounded));
  // A negative value leaves one place for the minus sign: -3 in width 3 pads "3" to "03" and then
  // becomes "-03".
  std::string out = padLeft(digits, static_cast<std::size_t>(rounded < 0 ? width - 1 : width), '0');
  if (rounded < 0) out = "-" + out;
  // padLeft never cuts, so 123 in width 2 stays "123" and turns into "**".
  if (static_cast<int>(out.size()) > width) return std::string(static_cast<std::size_t>(width), '*');
  return out;
}

std::string fullNumberText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Inf" : "Inf";
  if (value == 0) return "0";  // also for -0
  char buf[400];
  // Fixed format without a precision gives the shortest digits that read back as the same double;
  // the fixed text of any finite double fits in the 400 bytes.
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  return std::string(buf, r.ptr);
}

}  // namespace core
