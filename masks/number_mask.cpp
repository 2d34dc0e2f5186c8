#include "masks/number_mask.h"

#include <algorithm>
#include <cmath>

#include "core/number_text.h"

namespace masks {

namespace {

std::string places(int n) {
  return std::string(static_cast<std::size_t>(std::max(n, 0)), '9');
}

// Adds one to a string of decimal digits ("199" -> "200", "99" -> "100").
void increment(std::string& digits) {
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return;
    }
    digits[i] = '0';
  }
  digits.insert(digits.begin(), '1');
}

// The magnitude rounded half away from zero to the decimals, from its exact decimal text (so
// 1.005 rounds up although its binary value lies a little below 1.005).
void roundedDigits(double magnitude, int decimals, std::string& whole, std::string& fraction) {
  std::string text = core::fullNumberText(magnitude);
  auto point = text.find('.');
  whole = text.substr(0, point);
  fraction = point == std::string::npos ? "" : text.substr(point + 1);
  const auto d = static_cast<std::size_t>(decimals);
  bool up = fraction.size() > d && fraction[d] >= '5';
  fraction.resize(d, '0');
  if (up) {
    std::string all = whole + fraction;
    increment(all);
    whole = all.substr(0, all.size() - d);
    fraction = all.substr(all.size() - d);
  }
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
  if (whole.empty()) whole = "0";
}

// A value the mask cannot hold fills its width with stars, keeping its sign.
std::string stars(std::size_t width, bool negative) {
  std::string shown(width, '*');
  if (negative && !shown.empty()) shown[0] = '-';
  return shown;
}

// The European form exchanges the roles of point and comma.
char shown(char maskSeparator) {
  return maskSeparator == ',' ? '.' : maskSeparator == '.' ? ',' : maskSeparator;
}

}  // namespace

std::string YNMASK(int n, int d, const std::string& s) {
  std::string mask = "@E ";
  if (n > 9) mask += places(n - 9) + s;
  if (n > 6) mask += places(std::min(n - 6, 3)) + s;
  if (n > 3) mask += places(std::min(n - 3, 3)) + s;
  mask += places(std::min(n, 3));
  if (d != 0) mask += "." + places(d);
  return mask;
}

std::string YSTR(double value, int n, int d, const core::Value& separator) {
  std::string sep = separator.isLogical() ? (separator.logical() ? "," : "") : separator.textOr(",");
  if (d < 0) d = 0;
  const std::string picture = YNMASK(n, d, sep).substr(3);
  const std::size_t wholeEnd = d > 0 ? picture.size() - static_cast<std::size_t>(d) - 1 : picture.size();
  if (!std::isfinite(value)) return stars(picture.size(), value < 0);  // no number fits any mask

  std::string whole, fraction;
  roundedDigits(std::fabs(value), d, whole, fraction);
  const bool negative = value < 0 && (whole != "0" || fraction.find_first_not_of('0') != std::string::npos);
  if (whole == "0" && wholeEnd == 0) whole.clear();  // ",50" in a mask without integer places

  std::string out(picture.size(), ' ');
  if (d > 0) {
    out[wholeEnd] = ',';
    std::copy(fraction.begin(), fraction.end(), out.begin() + static_cast<long>(wholeEnd) + 1);
  }
  // Integer places from the right: digits, then the sign, then blanks.
  std::size_t next = whole.size();  // digits of whole not yet placed: [0, next)
  bool signPlaced = !negative;
  for (std::size_t i = wholeEnd; i-- > 0;) {
    if (picture[i] == '9') {
      if (next > 0) {
        out[i] = whole[--next];
        continue;
      }
    } else if (next > 0) {
      out[i] = shown(picture[i]);
      continue;
    }
    if (!signPlaced) {
      out[i] = '-';
      signPlaced = true;
    }
  }
  if (next > 0 || !signPlaced) return stars(picture.size(), negative);
  return out;
}

}  // namespace masks
