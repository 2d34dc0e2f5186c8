/*
 * Reads, checks and writes the header of a DBF table file, and converts single field values
 * between their stored bytes and core values. parseHeader checks the prolog through
 * headerLengthOf, then reads 32-byte field descriptors up to the terminator byte. makeHeader
 * builds a header from field definitions, and serializeHeader writes one back in the same layout.
 * Both fill offsets in step with fields, starting at 1, so byte 0 of a record belongs to no field.
 * blankRecord, encodeField, decodeField, memoBlock and memoPointer work on records laid out by
 * these offsets.
 */
#include "platform/dbf/dbf_format.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/failure.h"
#include "core/text.h"

namespace platform::dbf {

namespace {

[[noreturn]] void damaged(const std::string& what) {
  throw core::RuntimeFailure(
      "Tabelle besch\xE4"
      "digt: " +
      what);
}

// Little-endian: the byte at the given position is the low one, and u32 joins two halves the same
// way. put16 and put32 write the same order, and put16 keeps only the low 16 bits of its value.
std::uint16_t u16(std::string_view b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1])
                                                                            << 8);
}

std::uint32_t u32(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(u16(b, at)) | static_cast<std::uint32_t>(u16(b, at + 2)) << 16;
}

void put16(std::string& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

void put32(std::string& b, std::size_t at, std::uint32_t v) {
  put16(b, at, v & 0xFFFF);
  put16(b, at + 2, v >> 16);
}

bool knownVersion(std::uint8_t v) {
  return v == 0x03 || v == 0x83 || v == 0x30 || v == 0x31 || v == 0xF5;
}

// Reads the system's local calendar directly, not platform::clock.
core::Date today() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
#ifdef _WIN32
  localtime_s(&tm, &t);
#else
  localtime_r(&t, &tm);
#endif
  return core::Date::fromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

}  // namespace

MemoKind DbfHeader::memoKind() const {
  if (!hasMemoFields()) return MemoKind::None;
  return (version == 0x30 || version == 0x31 || version == 0xF5) ? MemoKind::Fpt : MemoKind::Dbt;
}

bool DbfHeader::hasMemoFields() const {
  for (const auto& f : fields)
    if (f.type == 'M') return true;
  return false;
}

int DbfHeader::fieldIndex(std::string_view name) const {
  std::string want = core::upper(name);
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (core::upper(fields[i].name) == want) return static_cast<int>(i);
  return -1;
}

// Needs at least the prolog, one 32-byte descriptor and the terminator byte, and a header that
// ends inside the file. parseHeader relies on the latter when it subtracts the header length from
// the file size.
std::uint16_t headerLengthOf(std::string_view prolog, std::uint64_t fileSize) {
  if (prolog.size() < kPrologSize || fileSize < kPrologSize) damaged("Datei k\xFCrzer als ihr Kopf");
  auto version = static_cast<std::uint8_t>(prolog[0]);
  if (!knownVersion(version)) damaged("unbekanntes Versionsbyte " + std::to_string(version));
  std::uint16_t headerLength = u16(prolog, 8);
  if (headerLength < kPrologSize + 32 + 1) damaged("Kopfl\xE4nge zu klein");
  if (headerLength > fileSize) damaged("Kopfl\xE4nge hinter dem Dateiende");
  return headerLength;
}

DbfHeader parseHeader(std::string_view b, std::uint64_t fileSize) {
  DbfHeader h;
  h.headerLength = headerLengthOf(b, fileSize);
  if (b.size() < h.headerLength) damaged("Kopf abgeschnitten");
  h.version = static_cast<std::uint8_t>(b[0]);
  // The year is stored in a single byte as an offset from 1900.
  h.lastUpdate = core::Date::fromYmd(1900 + static_cast<unsigned char>(b[1]),
                                     static_cast<unsigned char>(b[2]), static_cast<unsigned char>(b[3]));
  h.recordCount = u32(b, 4);
  h.recordLength = u16(b, 10);
  h.codePage = static_cast<std::uint8_t>(b[29]);
  if (h.recordLength < 2) damaged("Satzl\xE4nge zu klein");

  std::size_t pos = kPrologSize;
  std::uint32_t offset = 1;
  bool terminated = false;
  while (pos < h.headerLength) {
    // The terminator byte ends the field list. A descriptor that would run past the header length
    // ends the loop without it, which is reported as damage below.
    if (b[pos] == 0x0D) {
      terminated = true;
      break;
    }
    if (pos + 32 > h.headerLength) break;
    std::string_view d = b.substr(pos, 32);
    FieldInfo f;
    std::size_t nameLen = 0;
    while (nameLen < 11 && d[nameLen] != '\0') ++nameLen;
    f.name = std::string(d.substr(0, nameLen));
    if (f.name.empty()) damaged("Feld ohne Namen");
    f.type = static_cast<char>(core::upperChar(d[11]));
    f.length = static_cast<unsigned char>(d[16]);
    f.decimals = static_cast<unsigned char>(d[17]);
    if (f.type == 'C') {  // long character fields keep the high byte of the length in "decimals"
      // For example, a length byte of 44 with 1 in the decimals byte gives 44 + 256 = 300.
      f.length += f.decimals * 256;
      f.decimals = 0;
    }
    if (f.length == 0) damaged("Feld " + f.name + " hat die L\xE4nge 0");
    // Offsets begin at 1, so all fields together must fit into the record length minus that first
    // byte.
    if (offset + static_cast<std::uint32_t>(f.length) > h.recordLength)
      damaged("Felder passen nicht zur Satzl\xE4nge");
    if (f.type == 'M' && f.length != 10 && f.length != 4)
      damaged("Memofeld " + f.name + " mit falscher L\xE4nge");
    if (f.type == 'I' && f.length != 4) damaged("Ganzzahlfeld " + f.name + " mit falscher L\xE4nge");
    h.offsets.push_back(offset);
    offset += static_cast<std::uint32_t>(f.length);
    h.fields.push_back(std::move(f));
    pos += 32;
  }
  if (!terminated) damaged("Feldliste ohne Abschluss");
  if (h.fields.empty()) damaged("keine Felder");
  // recordLength is at least 2 and headerLength at most fileSize, so neither the division nor the
  // subtraction can fail. A file of 1000 bytes with a 97-byte header and 100-byte records leaves
  // room for 9 records, so a count of 10 is refused.
  std::uint64_t room = (fileSize - h.headerLength) / h.recordLength;
  if (h.recordCount > room) damaged("Satzzahl hinter dem Dateiende");
  return h;
}

DbfHeader makeHeader(const std::vector<FieldInfo>& fields) {
  if (fields.empty()) throw core::RuntimeFailure("a table needs at least one field");
  if (fields.size() > 1000) throw core::RuntimeFailure("too many fields");
  DbfHeader h;
  std::uint32_t offset = 1;
  // Each definition is copied, so names and types are upper-cased without changing the caller's
  // list.
  for (FieldInfo f : fields) {
    f.name = core::upper(f.name);
    f.type = core::upperChar(f.type);
    if (f.name.empty() || f.name.size() > 10)
      throw core::RuntimeFailure("field name of 1 to 10 characters: " + f.name);
    // Checked against the fields accepted so far; all names are upper-cased, so case does not
    // matter.
    if (h.fieldIndex(f.name) >= 0) throw core::RuntimeFailure("field name twice: " + f.name);
    switch (f.type) {
      case 'C':
        if (f.length < 1 || f.length > 254)
          throw core::RuntimeFailure("character field length 1..254: " + f.name);
        f.decimals = 0;
        break;
      case 'N':
        // Decimals, when given, must leave room for the point and one digit: length 5 allows at
        // most 3, as in 9.999.
        if (f.length < 1 || f.length > 19 || f.decimals < 0 || (f.decimals > 0 && f.decimals > f.length - 2))
          throw core::RuntimeFailure("numeric field size: " + f.name);
        break;
      case 'D':
        f.length = 8;
        f.decimals = 0;
        break;
      case 'L':
        f.length = 1;
        f.decimals = 0;
        break;
      case 'M':
        f.length = 10;
        f.decimals = 0;
        break;
      default:
        throw core::RuntimeFailure(std::string("field type not C, N, D, L or M: ") + f.name);
    }
    h.offsets.push_back(offset);
    offset += static_cast<std::uint32_t>(f.length);
    h.fields.push_back(std::move(f));
  }
  if (offset > 0xFFFF) throw core::RuntimeFailure("record too long");
  // The version is chosen only by whether a memo field exists. recordCount and codePage keep the
  // values DbfHeader gives them.
  h.version = h.hasMemoFields() ? 0x83 : 0x03;
  h.lastUpdate = today();
  // The header is the prolog, one 32-byte descriptor per field and the terminator byte.
  h.headerLength = static_cast<std::uint16_t>(kPrologSize + 32 * h.fields.size() + 1);
  h.recordLength = static_cast<std::uint16_t>(offset);
  return h;
}

std::string serializeProlog(const DbfHeader& h) {
  std::string b(8, '\0');
  b[0] = static_cast<char>(h.version);
  core::Date d = h.lastUpdate.empty() ? today() : h.lastUpdate;
  // Years outside what the byte can hold are clamped rather than wrapped.
  b[1] = static_cast<char>(std::max(0, std::min(255, d.year() - 1900)));
  b[2] = static_cast<char>(d.month());
  b[3] = static_cast<char>(d.day());
  put32(b, 4, h.recordCount);
  return b;
}

std::string serializeHeader(const DbfHeader& h) {
  std::string b(h.headerLength, '\0');
  std::string prolog = serializeProlog(h);
  b.replace(0, prolog.size(), prolog);
  put16(b, 8, h.headerLength);
  put16(b, 10, h.recordLength);
  b[29] = static_cast<char>(h.codePage);
  std::size_t pos = kPrologSize;
  for (const auto& f : h.fields) {
    std::memcpy(&b[pos], f.name.data(), std::min<std::size_t>(f.name.size(), 10));
    b[pos + 11] = f.type;
    b[pos + 16] = static_cast<char>(f.length & 0xFF);
    // Mirrors parseHeader: for character fields this byte holds the high byte of the length.
    b[pos + 17] = static_cast<char>(f.type == 'C' ? (f.length >> 8) : f.decimals);
    pos += 32;
  }
  b[pos] = 0x0D;
  return b;
}

// Blanks in text fields, zeros in binary ones: a FoxPro memo pointer of four bytes holds block
// 0 (no memo), not block 0x20202020; integers, doubles, currency and date-times are 0.
std::string blankRecord(const DbfHeader& h) {
  // Byte 0 also starts as a blank, so DELETED() reads a fresh record as not deleted.
  std::string r(h.recordLength, ' ');
  for (std::size_t i = 0; i < h.fields.size(); ++i) {
    const FieldInfo& f = h.fields[i];
    // 8-byte B, T and Y fields count as binary only for versions 0x30 and 0x31.
    const bool binary = f.type == 'I' ||
                        ((f.type == 'M' || f.type == 'G' || f.type == 'P') && f.length == 4) ||
                        ((f.type == 'B' || f.type == 'T' || f.type == 'Y') && f.length == 8 &&
                         (h.version == 0x30 || h.version == 0x31));
    if (binary) std::memset(&r[h.offsets[i]], 0, static_cast<std::size_t>(f.length));
  }
  return r;
}

// Returns "" for a value that is not finite, for a width below 1, or when the text is wider than
// the width; encodeField reports that as overflow. Example: -12.5 with 0 decimals rounds to -13,
// which needs width 3.
std::string formatNumber(double v, int width, int decimals) {
  if (!std::isfinite(v) || width < 1) return {};
  decimals = std::max(0, std::min(decimals, 30));
  v = core::roundHalfAway(v, decimals);  // halves away from zero, as xBase rounds
  char buf[400];
  int n = std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  if (n < 0 || n >= static_cast<int>(sizeof buf)) return {};
  std::string s(buf, static_cast<std::size_t>(n));
  // Any result made only of '-', '0' and '.' loses its sign, so a value that rounds to zero never
  // prints as "-0.00".
  if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);  // no "-0"
  if (static_cast<int>(s.size()) > width) return {};
  return std::string(static_cast<std::size_t>(width) - s.size(), ' ') + s;
}

core::Value decodeField(const FieldInfo& f, std::string_view bytes) {
  switch (f.type) {
    case 'N':
    case 'F':
      return core::Value(core::val(bytes));
    case 'D':
      return core::Value(core::Date::fromDtos(bytes));
    case 'L': {
      char c = bytes.empty() ? ' ' : bytes[0];
      // Only T, t, Y and y read as true; a blank, '?' or any other byte reads as false.
      return core::Value(c == 'T' || c == 't' || c == 'Y' || c == 'y');
    }
    case 'I': {
      // Four little-endian bytes are read as a signed 32-bit integer.
      std::uint32_t u = u32(bytes, 0);
      return core::Value(static_cast<double>(static_cast<std::int32_t>(u)));
    }
    case 'C': {
      // Some tools pad text fields with NUL bytes: trailing NULs are padding, like blanks.
      std::string s(bytes);
      for (std::size_t k = s.size(); k > 0 && s[k - 1] == '\0'; --k) s[k - 1] = ' ';
      return core::Value(std::move(s));
    }
    default:
      // Other types, memo pointers among them, come back as their raw bytes.
      return core::Value(std::string(bytes));
  }
}

std::string encodeField(const FieldInfo& f, const core::Value& v) {
  // Declared to return a string only so each case can write return wrongType(); it always throws.
  auto wrongType = [&]() -> std::string {
    throw core::RuntimeFailure("Datentypfehler: Feld " + f.name + " (" + f.type + ") erh\xE4lt Typ " +
                               v.typeLetter());
  };
  const auto len = static_cast<std::size_t>(f.length);
  switch (f.type) {
    case 'C': {
      if (!v.isText()) return wrongType();
      // Longer texts are cut, and shorter ones are padded with blanks to the field length.
      std::string s = v.text().substr(0, len);
      s.resize(len, ' ');
      return s;
    }
    case 'N':
    case 'F': {
      if (!v.isNumber()) return wrongType();
      std::string s = formatNumber(v.number(), f.length, f.decimals);
      if (s.empty())
        throw core::RuntimeFailure(
            "Numerischer \xDC"
            "berlauf: Feld " +
            f.name + " kann nicht aufnehmen: " + core::str(v.number(), 30, f.decimals));
      return s;
    }
    case 'D':
      if (!v.isDate()) return wrongType();
      return v.date().dtos();
    case 'L':
      if (!v.isLogical()) return wrongType();
      return v.logical() ? "T" : "F";
    case 'I': {
      if (!v.isNumber()) return wrongType();
      double d = std::trunc(v.number());
      // The negated range check also refuses NaN, because every comparison with it is false.
      if (!(d >= -2147483648.0 && d <= 2147483647.0))
        throw core::RuntimeFailure(
            "Numerischer \xDC"
            "berlauf: Feld " +
            f.name);
      std::string s(4, '\0');
      put32(s, 0, static_cast<std::uint32_t>(static_cast<std::int32_t>(d)));
      return s;
    }
    default:
      throw core::RuntimeFailure(std::string("Feldtyp kann nicht geschrieben werden: ") + f.name);
  }
}

std::uint32_t memoBlock(const FieldInfo& f, std::string_view bytes) {
  // A 4-byte pointer is binary; a 10-byte pointer holds decimal digits.
  if (f.length == 4) return u32(bytes, 0);
  std::uint64_t n = 0;
  for (char c : bytes) {
    // Blanks and NULs are skipped wherever they stand, so "        12" gives block 12 and an
    // all-blank field gives block 0. The bound is checked after each digit, so the 64-bit n cannot
    // overflow.
    if (c >= '0' && c <= '9') {
      n = n * 10 + static_cast<std::uint64_t>(c - '0');
      if (n > 0xFFFFFFFFULL)
        damaged(
            "Memoblocknummer au\xDF"
            "erhalb des Bereichs in Feld " +
            f.name);
    } else if (c != ' ' && c != '\0') {
      damaged("Memoblocknummer ist keine Zahl in Feld " + f.name);
    }
  }
  return static_cast<std::uint32_t>(n);
}

std::string memoPointer(const FieldInfo& f, std::uint32_t block) {
  if (f.length == 4) {
    std::string s(4, '\0');
    put32(s, 0, block);
    return s;
  }
  // Block 0 is written as blanks, which memoBlock reads back as 0. Other blocks are right-aligned;
  // a 32-bit number has at most ten digits, so they always fit.
  if (block == 0) return std::string(10, ' ');
  std::string digits = std::to_string(block);
  return std::string(10 - digits.size(), ' ') + digits;
}

}  // namespace platform::dbf
