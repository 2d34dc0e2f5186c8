/*
 * Converts between plain text and HTML character references. XTO_HTML rewrites four characters in
 * one pass. XFROM_HTML copies bytes up to each '&', looks for a ';' within a short window, and
 * decodes the text between them either as a numeric reference through the code page or as a name
 * from the XML and Latin-1 tables; anything it cannot decode is copied as it stands.
 */
#include "core/html.h"

#include <array>

#include "core/text.h"

namespace core {

namespace {

// Names of the characters 160 … 255, in code order.
constexpr std::array<std::string_view, 96> kLatin1Names = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",
    "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",
    "acute",  "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12",
    "frac34", "iquest", "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil",
    "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde",
    "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",
    "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",
    "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",
    "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave",
    "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};

// The longest Latin-1 name in the table has six letters, as "frac14" and "Agrave".
constexpr std::size_t kLongestName = 6;
constexpr std::size_t kLongestNumber = 8;  // "x10FFFF" and a little room

// Names match case-sensitively: the five XML names first, then the table index plus 160, so "auml"
// at index 68 gives 228 and "AUML" gives -1.
int namedCharacter(std::string_view name) {
  if (name == "amp") return '&';
  if (name == "lt") return '<';
  if (name == "gt") return '>';
  if (name == "quot") return '"';
  if (name == "apos") return '\'';
  for (std::size_t i = 0; i < kLatin1Names.size(); ++i)
    if (kLatin1Names[i] == name) return static_cast<int>(160 + i);
  return -1;
}

// "#228" or "#xE4" -> the code point; -1 when it is no number.
long numericCharacter(std::string_view body) {
  // Needs '#' and at least one further character; "#x" alone passes here and fails on the empty
  // digit check below.
  if (body.size() < 2 || body[0] != '#') return -1;
  bool hex = body[1] == 'x' || body[1] == 'X';
  std::string_view digits = body.substr(hex ? 2 : 1);
  if (digits.empty()) return -1;
  long cp = 0;
  for (char c : digits) {
    int d = c >= '0' && c <= '9'          ? c - '0'
            : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
            : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                          : -1;
    if (d < 0) return -1;
    cp = cp * (hex ? 16 : 10) + d;
    // Stops once the value passes 0x10FFFF, which also keeps long digit runs from overflowing cp.
    if (cp > 0x10FFFF) return -1;
  }
  return cp;
}

}  // namespace

// The apostrophe is not escaped, although XFROM_HTML decodes &apos;.
std::string XTO_HTML(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string XFROM_HTML(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '&') {
      out += text[i++];
      continue;
    }
    // An escape is short: look for its ";" only a few characters ahead.
    std::size_t semi = text.substr(i + 1, kLongestNumber + 1).find(';');
    std::size_t length = semi;
    if (semi != std::string_view::npos) semi += i + 1;
    if (semi != std::string_view::npos && length > 0 && length <= kLongestNumber) {
      std::string_view body = text.substr(i + 1, length);
      if (body[0] == '#') {
        long cp = numericCharacter(body);
        if (cp >= 0) {
          int byte = detail::cp1252FromCodePoint(static_cast<char32_t>(cp));
          // A negative byte means the code page has no such character.
          out += byte < 0 ? '?' : static_cast<char>(byte);
          i = semi + 1;
          continue;
        }
      } else if (length <= kLongestName) {
        int c = namedCharacter(body);
        if (c >= 0) {
          out += static_cast<char>(c);
          i = semi + 1;
          continue;
        }
      }
    }
    // Only the '&' is copied and the scan resumes right after it, so "&&amp;" becomes "&&".
    out += text[i++];
  }
  return out;
}

}  // namespace core
