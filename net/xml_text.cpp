/*
 * Reads element values out of XML-like answer text by searching it without regard to case, and
 * writes single elements back. XXML_DET has rawValues collect the byte spans of the element's
 * occurrences. It then turns each span into a value of the requested type letter through convert,
 * or for type "A" into one value per attribute definition through attributeList and attributeText.
 * XXML_DET1 is XXML_DET in attribute mode for one definition, with defaults by type. XXML_ELT and
 * XXML_DAT write the other direction, passing content through the HTML conversion.
 */
#include "net/xml_text.h"

#include <vector>

#include "core/date_text.h"
#include "core/globals.h"
#include "core/html.h"
#include "core/number_text.h"
#include "core/text.h"

namespace net {

namespace {

constexpr std::size_t npos = std::string::npos;

// The answer searched without regard to case, as if in its lower-case form, but without
// making that copy: an answer may be many megabytes. Every pattern begins with "<".
class CaselessText {
 public:
  explicit CaselessText(const std::string& text) : text_(text) {}
  std::size_t size() const { return text_.size(); }
  char operator[](std::size_t i) const { return text_[i]; }
  // The pattern must already be in lower case, since only the text's characters are lowered. The
  // length check comes first, so no character past the end is read.
  bool matchesAt(std::size_t at, const std::string& lowerPattern) const {
    if (at + lowerPattern.size() > text_.size()) return false;
    for (std::size_t k = 0; k < lowerPattern.size(); ++k)
      if (core::lowerChar(text_[at + k]) != lowerPattern[k]) return false;
    return true;
  }
  std::size_t find(const std::string& lowerPattern, std::size_t from) const {
    for (std::size_t at = text_.find('<', from); at != npos; at = text_.find('<', at + 1))
      if (matchesAt(at, lowerPattern)) return at;
    return npos;
  }
  std::size_t rfind(const std::string& lowerPattern) const {
    // Stops after position 0 instead of computing at - 1, which would wrap around for an unsigned
    // position.
    for (std::size_t at = text_.rfind('<'); at != npos; at = at == 0 ? npos : text_.rfind('<', at - 1))
      if (matchesAt(at, lowerPattern)) return at;
    return npos;
  }

 private:
  const std::string& text_;
};

// Raw values of the element's occurrences. Each search starts behind the previous start tag,
// so the position always advances, and every search in the text is made at most once per
// occurrence (the next plain and attribute start tags are remembered until the position
// passes them): the reader stays linear in the length of the answer.
struct Span {
  std::size_t from = 0, length = 0;
};

// Example: take "<a><B>1</b><b x="2">3</b></a>" with element "b" and all set. The plain tag "<b>"
// matches the upper-case "<B>" and gives the span "1". The attribute tag "<b " gives x="2">3,
// because a value starts behind "<b>" or "<b ", and both have the same length.
std::vector<Span> rawValues(const std::string& xml, const std::string& element, const ReadOptions& o) {
  std::vector<Span> found;
  const CaselessText text(xml);
  const std::string name = core::lower(element);
  const std::string startTag = "<" + name + ">";
  const std::string endTag = "</" + name + ">";
  const std::string attributeTag = "<" + name + " ";
  // With last set, only the final plain start tag of the whole text is used, and only while the
  // position has not passed it. Attribute tags are still searched forward from the position.
  const std::size_t lastPlain = o.last ? text.rfind(startTag) : npos;
  std::size_t nextPlain = 0, nextAttribute = 0;
  bool plainKnown = false, attributeKnown = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t start = npos;
    if (o.last) {
      if (lastPlain != npos && lastPlain >= pos) start = lastPlain;
    } else {
      // A remembered result is searched again only when the position has passed it. A remembered
      // npos stays: when no plain tag follows one position, none follows a later one.
      if (!plainKnown || (nextPlain != npos && nextPlain < pos)) {
        nextPlain = text.find(startTag, pos);
        plainKnown = true;
      }
      start = nextPlain;
    }
    if (start == npos) {
      if (!attributeKnown || (nextAttribute != npos && nextAttribute < pos)) {
        nextAttribute = text.find(attributeTag, pos);
        attributeKnown = true;
      }
      start = nextAttribute;
      if (start == npos) break;
    }
    const std::size_t valueStart = start + startTag.size();
    // The first '>' behind the start tag decides whether the element is written empty. For "<b />"
    // the value starts and ends at the slash, which gives an empty span; for "<b x="1"/>" the span
    // is the attribute text x="1".
    const std::size_t firstClose = xml.find('>', start);
    std::size_t valueEnd, next;
    if (firstClose != npos && firstClose > start + 1 && text[firstClose - 1] == '/') {
      valueEnd = firstClose - 1;  // written empty: <name .../>
      next = firstClose;
    } else {
      valueEnd = text.find(endTag, valueStart);
      // An occurrence without its end tag ends the search and is not returned.
      if (valueEnd == npos) break;
      next = valueEnd + 1;
    }
    found.push_back(valueEnd > valueStart ? Span{valueStart, valueEnd - valueStart} : Span{});
    // next lies one character into the end tag, or on the '>' of an empty element, so the
    // following search cannot match the same start tag again.
    pos = std::max(next, start + 1);
    if (!o.all) break;
  }
  return found;
}

// Type "D" drops the dashes and keeps eight characters, so both date forms reach fromDtos as eight
// digits. Type "L" is true when the text occurs in trueLetters, and an empty text occurs in any
// string. Any other letter returns the text unchanged.
core::Value convert(std::string_view text, const std::string& type, const char* trueLetters) {
  if (type == "D") return core::Date::fromDtos(core::left(core::replaceAll(std::string(text), "-", ""), 8));
  if (type == "H") return core::XFROM_HTML(text);
  if (type == "L") return std::string_view(trueLetters).find(text) != std::string_view::npos;
  if (type == "N") return core::val(text);
  return text;
}

// The definitions as {name, type} pairs, changed in place; a bare name is of type "C".
void makePairs(const core::Value& definitions) {
  if (!definitions.isArray()) return;
  for (auto& d : definitions.elements())
    if (!d.isArray()) d = core::arr(d, "C");
}

// raw is the span behind "<name ", with the attributes first. With no name, everything behind the
// first '">' is returned, which is the element's content. Otherwise a blank goes in front of both
// raw and the key, so a key matches only at the start of a name, as " id="" does in ' id="7">x'.
// The value runs to the next double quote; a missing key or an unclosed value gives "".
std::string attributeText(const std::string& raw, const core::Value& name) {
  if (name.isNil()) {
    auto close = raw.find("\">");
    return close == npos ? std::string() : raw.substr(close + 2);
  }
  std::string low = " ", key = " ";
  low += core::lower(raw);
  key += core::lower(name.textOr(""));
  key += "=\"";
  auto at = low.find(key);
  if (at == npos) return "";
  auto from = at + key.size();
  auto quote = low.find('"', from);
  if (quote == npos) return "";
  return raw.substr(from - 1, quote - from);  // low has one blank in front of raw
}

// Gives one converted value per definition, in the definitions' order. A missing attribute is
// converted from "", so it reads as "" for type "C" and as true for "L".
core::Value attributeList(const std::string& raw, const core::Value& definitions) {
  core::Value list = core::Value::array();
  if (!definitions.isArray()) return list;
  for (const auto& d : definitions.elements()) {
    const core::Value name = d.size() > 0 ? d[1] : core::Value();
    const std::string type = d.size() > 1 ? d[2].textOr("C") : "C";
    list.elements().push_back(convert(attributeText(raw, name), type, "JYX"));
  }
  return list;
}

}  // namespace

core::Value XXML_DET(const std::string& xml, const std::string& element, const ReadOptions& o) {
  std::vector<Span> raw = rawValues(xml, element, o);
  // Unless nothingWhenMissing is set, a missing element reads as one empty value, converted like
  // an empty element.
  if (raw.empty() && !o.nothingWhenMissing) raw.emplace_back();
  const std::string type = core::upper(o.type);
  if (type == "A") makePairs(o.attributes);
  core::Array results;
  results.reserve(raw.size());
  for (const auto& r : raw) {
    const std::string_view value = std::string_view(xml).substr(r.from, r.length);
    results.push_back(type == "A" ? attributeList(std::string(value), o.attributes)
                                  : convert(value, type, "XJY"));
  }
  if (o.all) return core::Value::array(std::move(results));
  if (results.empty()) return {};
  return results.front();
}

core::Value XXML_DET1(const std::string& xml, const std::string& element, const core::Value& attribute) {
  ReadOptions o;
  o.all = true;
  o.type = "A";
  o.attributes = core::arr(attribute);
  core::Value result = XXML_DET(xml, element, o);
  if (result.size() > 0 && result[1].size() > 0) return result[1][1];
  const std::string type = attribute.isArray() && attribute.size() > 1 ? attribute[2].textOr("") : "";
  // When the lookup gives no value, a definition of type "N" gives 0, "D" gives the global yDate0
  // or an empty date, and any other type gives "".
  if (type == "N") return 0;
  if (type == "D") return core::globals().getOr("yDate0", core::Date());
  return "";
}

std::string XXML_ELT(const std::string& element, const core::Value& value) {
  std::string text;
  if (value.isNumber())
    text = core::fullNumberText(value.number());
  else if (value.isLogical())
    text.assign(1, value.logical() ? 'X' : '_');
  else if (value.isDate())
    text = core::XDTOC6(value.date());
  else if (value.isText())
    text = value.text();
  // Blanks at both ends are dropped before the emptiness check. A blank text therefore writes
  // nothing, while a false logical still writes "_".
  text = core::alltrim(text);
  if (text.empty()) return "";
  std::string out = "<";
  out.append(element).append(">").append(core::XTO_HTML(text)).append("</").append(element).append(">\r\n");
  return out;
}

std::string XXML_DAT(const core::Date& date) {
  // An empty date is no date at all: "0000-00-00" would be read as one by the other side.
  if (date.empty()) return "";
  return core::YSTR1(date.year(), 4) + "-" + core::YSTR1(date.month(), 2) + "-" + core::YSTR1(date.day(), 2);
}

}  // namespace net
