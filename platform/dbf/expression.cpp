/*
 * Compiles an xBase-style expression text against a table header into a tree of Nodes, then
 * evaluates that tree for one record at a time. Parser descends by precedence from .OR. through
 * .AND., .NOT., a single comparison, + and -, then *, / and %, and unary signs down to primaries.
 * Field names are resolved to indices once, at compile time. eval walks the tree with a
 * RecordContext, decodes fields from the record's bytes through decodeField, and returns
 * ExprValues whose width and decimals carry number formatting into STR, PAD and the arithmetic.
 * Every syntax or type error throws a RuntimeFailure.
 */
#include "platform/dbf/expression.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "core/failure.h"
#include "core/text.h"

namespace platform::dbf {

namespace {

// Each parenthesis passes eight parser levels, from parseOr down to parsePrimary and back into
// parseOr. Each unary sign or .NOT. adds more levels; the limit bounds the depth of recursion.
constexpr int kMaxDepth = 256;  // parser levels; about 28 nested calls or parentheses
// The upper bound for any text result and for any length argument.
constexpr long kMaxText = 65535;

[[noreturn]] void syntax(const std::string& what, std::string_view text) {
  throw core::RuntimeFailure("expression error: " + what + " in \"" + std::string(text) + "\"");
}

[[noreturn]] void typeError(const std::string& what) {
  throw core::RuntimeFailure("expression type error: " + what);
}

enum class Fn {
  Upper,
  Lower,
  Trim,
  Ltrim,
  Alltrim,
  Str,
  Strzero,
  Val,
  Dtos,
  Dtoc,
  Ctod,
  Substr,
  Left,
  Right,
  Padr,
  Padl,
  Padc,
  Len,
  Space,
  Replicate,
  Iif,
  Deleted,
  Recno,
  Empty,
  Year,
  Month,
  Day,
  Chr,
  Asc,
  At,
  Int,
  Abs,
  Round
};

struct FnDef {
  const char* name;
  Fn fn;
  int minArgs;
  int maxArgs;
};

// IF and IIF share one function, as do TRIM and RTRIM. The argument count is checked against
// minArgs and maxArgs after the arguments are parsed.
constexpr FnDef kFunctions[] = {
    {"UPPER", Fn::Upper, 1, 1},   {"LOWER", Fn::Lower, 1, 1},     {"TRIM", Fn::Trim, 1, 1},
    {"RTRIM", Fn::Trim, 1, 1},    {"LTRIM", Fn::Ltrim, 1, 1},     {"ALLTRIM", Fn::Alltrim, 1, 1},
    {"STR", Fn::Str, 1, 3},       {"STRZERO", Fn::Strzero, 1, 3}, {"VAL", Fn::Val, 1, 1},
    {"DTOS", Fn::Dtos, 1, 1},     {"DTOC", Fn::Dtoc, 1, 1},       {"CTOD", Fn::Ctod, 1, 1},
    {"SUBSTR", Fn::Substr, 2, 3}, {"LEFT", Fn::Left, 2, 2},       {"RIGHT", Fn::Right, 2, 2},
    {"PADR", Fn::Padr, 2, 3},     {"PADL", Fn::Padl, 2, 3},       {"PADC", Fn::Padc, 2, 3},
    {"LEN", Fn::Len, 1, 1},       {"SPACE", Fn::Space, 1, 1},     {"REPLICATE", Fn::Replicate, 2, 2},
    {"IIF", Fn::Iif, 3, 3},       {"IF", Fn::Iif, 3, 3},          {"DELETED", Fn::Deleted, 0, 0},
    {"RECNO", Fn::Recno, 0, 0},   {"EMPTY", Fn::Empty, 1, 1},     {"YEAR", Fn::Year, 1, 1},
    {"MONTH", Fn::Month, 1, 1},   {"DAY", Fn::Day, 1, 1},         {"CHR", Fn::Chr, 1, 1},
    {"ASC", Fn::Asc, 1, 1},       {"AT", Fn::At, 2, 2},           {"INT", Fn::Int, 1, 1},
    {"ABS", Fn::Abs, 1, 1},       {"ROUND", Fn::Round, 2, 2},
};

const FnDef* findFunction(const std::string& upperName) {
  for (const auto& d : kFunctions)
    if (upperName == d.name) return &d;
  // An exact name wins. Otherwise the first entry in table order that begins with the given name
  // and is longer than it is used, so "SUBS" finds SUBSTR and "REPL" finds REPLICATE.
  if (upperName.size() >= 4)  // xBase accepts a name cut to four or more letters
    for (const auto& d : kFunctions)
      if (std::strlen(d.name) > upperName.size() &&
          std::strncmp(d.name, upperName.c_str(), upperName.size()) == 0)
        return &d;
  return nullptr;
}

}  // namespace

// A tree node whose args own its operands: two for Binary, one for Not and Negate, any number for
// Call. op holds the operator as the parser normalized it, and field is an index into the
// compiling header's fields.
struct Expression::Node {
  enum class Kind { Literal, Field, Call, Binary, Not, Negate } kind = Kind::Literal;
  core::Value literal;
  int decimals = -1;  // of a number literal: the digits after its point
  int field = -1;
  Fn fn = Fn::Upper;
  std::string op;
  std::vector<std::unique_ptr<Node>> args;
};

namespace {

using Node = Expression::Node;

class Parser {
 public:
  // s_ views the text and header_ is a reference, so both must outlive the parse. The finished
  // tree keeps neither, because literals copy their text.
  Parser(std::string_view text, const DbfHeader& header) : s_(text), header_(header) {}

  std::unique_ptr<Node> parseAll() {
    auto n = parseOr(0);
    skipBlanks();
    if (pos_ != s_.size()) syntax("unexpected text", s_);
    return n;
  }

 private:
  void skipBlanks() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
  }
  // Compares the next characters without regard to case and without checking for a word boundary.
  // Leading blanks are skipped even when nothing matches.
  bool peekWord(const char* word) {  // .AND. .OR. .NOT. .T. .F. without regard to case
    skipBlanks();
    std::size_t n = std::strlen(word);
    if (pos_ + n > s_.size()) return false;
    return core::upper(s_.substr(pos_, n)) == word;
  }
  bool accept(const char* token) {
    if (!peekWord(token)) return false;
    pos_ += std::strlen(token);
    return true;
  }
  void depth(int d) {
    if (d > kMaxDepth) syntax("expression nested too deeply", s_);
  }

  std::unique_ptr<Node> binary(std::string op, std::unique_ptr<Node> a, std::unique_ptr<Node> b) {
    auto n = std::make_unique<Node>();
    n->kind = Node::Kind::Binary;
    n->op = std::move(op);
    n->args.push_back(std::move(a));
    n->args.push_back(std::move(b));
    return n;
  }

  std::unique_ptr<Node> parseOr(int d) {
    depth(d);
    auto n = parseAnd(d + 1);
    while (accept(".OR.")) n = binary("OR", std::move(n), parseAnd(d + 1));
    return n;
  }
  std::unique_ptr<Node> parseAnd(int d) {
    depth(d);
    auto n = parseNot(d + 1);
    while (accept(".AND.")) n = binary("AND", std::move(n), parseNot(d + 1));
    return n;
  }
  std::unique_ptr<Node> parseNot(int d) {
    depth(d);
    skipBlanks();
    bool neg = accept(".NOT.");
    // A '!' directly followed by '=' is not negation; it is left to the comparison operators.
    if (!neg && pos_ < s_.size() && s_[pos_] == '!' && !(pos_ + 1 < s_.size() && s_[pos_ + 1] == '=')) {
      ++pos_;
      neg = true;
    }
    if (neg) {
      auto n = std::make_unique<Node>();
      n->kind = Node::Kind::Not;
      n->args.push_back(parseNot(d + 1));
      return n;
    }
    return parseCompare(d + 1);
  }
  std::unique_ptr<Node> parseCompare(int d) {
    depth(d);
    auto n = parseAdd(d + 1);
    skipBlanks();
    // Two-character operators are tried before their one-character prefixes, so "<=" is not read
    // as "<" followed by "=". Only one comparison is taken per level: in "a = b = c" the text "=
    // c" is left over and reported as an error.
    static const char* const kOps[] = {"==", "!=", "<>", "<=", ">=", "=", "#", "<", ">", "$"};
    for (const char* op : kOps) {
      if (s_.substr(pos_, std::strlen(op)) == op) {
        pos_ += std::strlen(op);
        std::string o = op;
        // <> and # are stored as !=, so evaluation sees three spellings as one operator.
        if (o == "<>" || o == "#") o = "!=";
        return binary(o, std::move(n), parseAdd(d + 1));
      }
    }
    return n;
  }
  std::unique_ptr<Node> parseAdd(int d) {
    depth(d);
    auto n = parseMul(d + 1);
    for (;;) {
      skipBlanks();
      // Left-associative: "10 - 3 - 2" builds (10 - 3) - 2 and gives 5.
      if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) {
        std::string op(1, s_[pos_++]);
        n = binary(op, std::move(n), parseMul(d + 1));
      } else {
        return n;
      }
    }
  }
  std::unique_ptr<Node> parseMul(int d) {
    depth(d);
    auto n = parseUnary(d + 1);
    for (;;) {
      skipBlanks();
      if (pos_ < s_.size() && (s_[pos_] == '*' || s_[pos_] == '/' || s_[pos_] == '%')) {
        std::string op(1, s_[pos_++]);
        n = binary(op, std::move(n), parseUnary(d + 1));
      } else {
        return n;
      }
    }
  }
  std::unique_ptr<Node> parseUnary(int d) {
    depth(d);
    skipBlanks();
    // A leading + is dropped, and signs nest: "--5" is a Negate of a Negate and gives 5.
    if (pos_ < s_.size() && (s_[pos_] == '-' || s_[pos_] == '+')) {
      bool minus = s_[pos_++] == '-';
      auto inner = parseUnary(d + 1);
      if (!minus) return inner;
      auto n = std::make_unique<Node>();
      n->kind = Node::Kind::Negate;
      n->args.push_back(std::move(inner));
      return n;
    }
    return parsePrimary(d + 1);
  }

  std::unique_ptr<Node> parsePrimary(int d) {
    depth(d);
    skipBlanks();
    if (pos_ >= s_.size()) syntax("expression ends early", s_);
    char c = s_[pos_];
    auto lit = [](core::Value v) {
      auto n = std::make_unique<Node>();
      n->literal = std::move(v);
      return n;
    };
    if (c == '(') {
      ++pos_;
      auto n = parseOr(d + 1);
      skipBlanks();
      if (pos_ >= s_.size() || s_[pos_] != ')') syntax("missing )", s_);
      ++pos_;
      return n;
    }
    // A text literal ends at the first matching delimiter and has no escapes. Brackets allow a
    // text that holds both quote characters.
    if (c == '"' || c == '\'' || c == '[') {
      char close = c == '[' ? ']' : c;
      std::size_t end = s_.find(close, pos_ + 1);
      if (end == std::string_view::npos) syntax("unterminated text", s_);
      std::string text(s_.substr(pos_ + 1, end - pos_ - 1));
      pos_ = end + 1;
      return lit(core::Value(text));
    }
    // Tried before numbers, because both begin with a point.
    if (accept(".T.") || accept(".Y.")) return lit(core::Value(true));
    if (accept(".F.") || accept(".N.")) return lit(core::Value(false));
    if ((c >= '0' && c <= '9') || c == '.') {
      std::size_t start = pos_;
      while (pos_ < s_.size() && ((s_[pos_] >= '0' && s_[pos_] <= '9') || s_[pos_] == '.')) ++pos_;
      std::string num(s_.substr(start, pos_ - start));
      if (num == ".") syntax("lone point", s_);
      auto n = lit(core::Value(core::val(num)));
      const std::size_t point = num.find('.');
      // The decimals count the digits after the first point: "12.50" gives 2, "7" gives 0 and ".5"
      // gives 1.
      n->decimals = point == std::string::npos ? 0 : static_cast<int>(num.size() - point - 1);
      return n;
    }
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      std::string name = ident();
      skipBlanks();
      // The alias is skipped, so any alias reads the field from the compiling header.
      if (s_.substr(pos_, 2) == "->") {  // alias->field: the alias is the table's own
        pos_ += 2;
        skipBlanks();
        name = ident();
        skipBlanks();
      }
      // A name followed by '(' is always a function call, never a field.
      if (pos_ < s_.size() && s_[pos_] == '(') return call(name, d);
      int idx = header_.fieldIndex(name);
      if (idx < 0) syntax("unknown field " + name, s_);
      // Memo fields are refused, because the record holds only their block pointer.
      if (header_.fields[static_cast<std::size_t>(idx)].type == 'M') syntax("memo field " + name, s_);
      auto n = std::make_unique<Node>();
      n->kind = Node::Kind::Field;
      n->field = idx;
      return n;
    }
    syntax(std::string("unexpected character '") + c + "'", s_);
  }

  std::string ident() {
    std::size_t start = pos_;
    while (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_'))
      ++pos_;
    if (start == pos_) syntax("name expected", s_);
    return std::string(s_.substr(start, pos_ - start));
  }

  std::unique_ptr<Node> call(const std::string& name, int d) {
    const FnDef* def = findFunction(core::upper(name));
    if (def == nullptr) syntax("unknown function " + name, s_);
    ++pos_;  // (
    auto n = std::make_unique<Node>();
    n->kind = Node::Kind::Call;
    n->fn = def->fn;
    skipBlanks();
    // An empty list "()" gives no arguments, as DELETED() and RECNO() need.
    if (pos_ < s_.size() && s_[pos_] == ')') {
      ++pos_;
    } else {
      for (;;) {
        // Each argument is a full expression, parsed from the top level.
        n->args.push_back(parseOr(d + 1));
        skipBlanks();
        if (pos_ < s_.size() && s_[pos_] == ',') {
          ++pos_;
          continue;
        }
        if (pos_ < s_.size() && s_[pos_] == ')') {
          ++pos_;
          break;
        }
        syntax("missing ) after the arguments of " + name, s_);
      }
    }
    int count = static_cast<int>(n->args.size());
    if (count < def->minArgs || count > def->maxArgs) syntax("wrong number of arguments for " + name, s_);
    return n;
  }

  std::string_view s_;
  const DbfHeader& header_;
  std::size_t pos_ = 0;
};

// --- evaluation ---------------------------------------------------------------------------

const std::string& textOf(const ExprValue& v, const char* fn) {
  if (!v.value.isText()) typeError(std::string(fn) + " needs a text");
  return v.value.text();
}
double numberOf(const ExprValue& v, const char* fn) {
  if (!v.value.isNumber()) typeError(std::string(fn) + " needs a number");
  return v.value.number();
}
// The number is checked against ±1e9 before the cast and then truncated toward zero. Negative
// results pass through for SUBSTR's start, and callers clamp them where needed.
long lengthOf(const ExprValue& v, const char* fn) {
  double n = numberOf(v, fn);
  if (!(n > -1e9 && n < 1e9)) typeError(std::string(fn) + ": length out of range");
  long l = static_cast<long>(n);
  if (l > kMaxText) typeError(std::string(fn) + ": text too long");
  return l;
}
core::Date dateOf(const ExprValue& v, const char* fn) {
  if (!v.value.isDate()) typeError(std::string(fn) + " needs a date");
  return v.value.date();
}
// Every text result passes through here, so no result exceeds kMaxText bytes.
ExprValue text(std::string s) {
  if (static_cast<long>(s.size()) > kMaxText) typeError("text too long");
  return ExprValue{core::Value(std::move(s))};
}
// decimals -1 means unknown, which decimalsOf treats as 0.
ExprValue number(double n, int decimals = -1) {
  ExprValue v{core::Value(n)};
  v.decimals = decimals;
  return v;
}

// The decimals a computed number keeps, as xBase counts them: a sum has the larger count of
// its operands, a product their sum, a quotient at least two.
int decimalsOf(const ExprValue& v) {
  // Examples: 1.5 * 2.25 keeps 1 + 2 = 3 decimals, 7 / 2 keeps 2, and 1.5 + 2 keeps 1.
  return std::max(v.decimals, 0);
}

// Day arithmetic stays within the years 1 to 9999; beyond, the date type cannot count.
core::Date addDays(const core::Date& d, double days) {
  // The negated test also refuses NaN. An empty date stays empty, and fractions of a day are cut,
  // so adding 1.9 adds one day.
  if (!(std::fabs(days) < 4e6)) typeError("date arithmetic out of range");
  if (d.empty()) return d;
  static const long lowest = core::Date::fromYmd(1, 1, 1).dayNumber();
  static const long highest = core::Date::fromYmd(9999, 12, 31).dayNumber();
  const long n = d.dayNumber() + static_cast<long>(days);
  if (n < lowest || n > highest) typeError("date out of range");
  return core::Date::fromDayNumber(n);
}

std::string strOf(const ExprValue& v, int width, int decimals) {
  if (width < 1 || width > 255 || decimals < 0 || decimals > 30) typeError("STR: size out of range");
  return core::str(v.value.number(), width, decimals);
}

// Compares bytes in order. A text that is a prefix of the other sorts first, so "AB" < "ABC", and
// trailing blanks count, so "AB " > "AB".
int compareBytes(std::string_view a, std::string_view b) {
  int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
  if (c != 0) return c;
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

bool textEquals(const std::string& a, const std::string& b, bool exact) {
  // Exact comparison ignores only trailing blanks, on both sides: "AB " equals "AB".
  if (exact) return core::rtrim(a) == core::rtrim(b);
  return core::equalsNonExact(a, b);
}

int compareValues(const ExprValue& a, const ExprValue& b, const char* op) {
  const auto& x = a.value;
  const auto& y = b.value;
  if (x.isText() && y.isText()) return compareBytes(x.text(), y.text());
  if (x.isNumber() && y.isNumber()) return x.number() < y.number() ? -1 : (x.number() > y.number() ? 1 : 0);
  if (x.isDate() && y.isDate()) return x.date() < y.date() ? -1 : (x.date() > y.date() ? 1 : 0);
  if (x.isLogical() && y.isLogical()) return static_cast<int>(x.logical()) - static_cast<int>(y.logical());
  // Values of different types, or of a type with no order such as NIL, end in a type error.
  typeError(std::string("operands of ") + op + " differ in type");
}

ExprValue eval(const Node& n, const RecordContext& ctx);

ExprValue evalBinary(const Node& n, const RecordContext& ctx) {
  const std::string& op = n.op;
  // Short-circuit: when the left side decides, the right side is never evaluated. ".F. .AND. X" is
  // therefore false even when X is not logical.
  if (op == "AND" || op == "OR") {
    ExprValue a = eval(*n.args[0], ctx);
    if (!a.value.isLogical()) typeError(op + " needs logical values");
    if (op == "AND" && !a.value.logical()) return ExprValue{core::Value(false)};
    if (op == "OR" && a.value.logical()) return ExprValue{core::Value(true)};
    ExprValue b = eval(*n.args[1], ctx);
    if (!b.value.isLogical()) typeError(op + " needs logical values");
    return b;
  }
  ExprValue a = eval(*n.args[0], ctx);
  ExprValue b = eval(*n.args[1], ctx);
  const auto& x = a.value;
  const auto& y = b.value;
  if (op == "+") {
    if (x.isText() && y.isText()) return text(x.text() + y.text());
    if (x.isNumber() && y.isNumber())
      return number(x.number() + y.number(), std::max(decimalsOf(a), decimalsOf(b)));
    if (x.isDate() && y.isNumber()) return ExprValue{core::Value(addDays(x.date(), y.number()))};
    if (x.isNumber() && y.isDate()) return ExprValue{core::Value(addDays(y.date(), x.number()))};
    typeError("+ of these types");
  }
  if (op == "-") {
    if (x.isText() && y.isText()) {  // trailing blanks of the left text move to the end
      // Example: "AB  " - "CD" gives "ABCD  ", six characters like the two operands together.
      std::string l = core::rtrim(x.text());
      std::string r = l + y.text();
      r.resize(x.text().size() + y.text().size(), ' ');
      return text(r);
    }
    if (x.isNumber() && y.isNumber())
      return number(x.number() - y.number(), std::max(decimalsOf(a), decimalsOf(b)));
    if (x.isDate() && y.isNumber()) return ExprValue{core::Value(addDays(x.date(), -y.number()))};
    // The difference of two dates is their distance in days, with no decimals recorded.
    if (x.isDate() && y.isDate()) return number(static_cast<double>(x.date() - y.date()));
    typeError("- of these types");
  }
  if (op == "*" || op == "/" || op == "%") {
    double p = numberOf(a, op.c_str());
    double q = numberOf(b, op.c_str());
    if (op == "*") return number(p * q, decimalsOf(a) + decimalsOf(b));
    // Checked for / and % alike. % keeps the sign of the left operand, as fmod does: -7 % 3 gives
    // -1.
    if (q == 0) typeError("division by zero");
    if (op == "/") return number(p / q, std::max({2, decimalsOf(a), decimalsOf(b)}));
    return number(std::fmod(p, q), std::max(decimalsOf(a), decimalsOf(b)));
  }
  if (op == "$") {
    // True when core::at of the left and right texts is positive, or when the left text is empty.
    return ExprValue{core::Value(core::at(textOf(a, "$"), textOf(b, "$")) > 0 || textOf(a, "$").empty())};
  }
  bool result = false;
  if (op == "=" || op == "!=") {
    // For texts, = and != follow ctx.exact through textEquals. Other types compare by value, and
    // mixed types fail.
    bool eq = (x.isText() && y.isText()) ? textEquals(x.text(), y.text(), ctx.exact)
                                         : compareValues(a, b, "=") == 0;
    result = op == "=" ? eq : !eq;
  } else if (op == "==") {
    // == on texts compares every byte, trailing blanks included.
    result = (x.isText() && y.isText()) ? x.text() == y.text() : compareValues(a, b, "==") == 0;
  } else {
    int c = compareValues(a, b, op.c_str());
    if (op == "<") result = c < 0;
    if (op == "<=") result = c <= 0;
    if (op == ">") result = c > 0;
    if (op == ">=") result = c >= 0;
  }
  return ExprValue{core::Value(result)};
}

ExprValue evalCall(const Node& n, const RecordContext& ctx) {
  std::vector<ExprValue> a;
  // IIF's arguments are not evaluated here. Only the chosen branch runs, so an error in the other
  // branch, such as a division by zero, never arises.
  if (n.fn != Fn::Iif) {
    a.reserve(n.args.size());
    for (const auto& arg : n.args) a.push_back(eval(*arg, ctx));
  }
  switch (n.fn) {
    case Fn::Upper:
      return text(core::upper(textOf(a[0], "UPPER")));
    case Fn::Lower:
      return text(core::lower(textOf(a[0], "LOWER")));
    case Fn::Trim:
      return text(core::rtrim(textOf(a[0], "TRIM")));
    case Fn::Ltrim:
      return text(core::ltrim(textOf(a[0], "LTRIM")));
    case Fn::Alltrim:
      return text(core::alltrim(textOf(a[0], "ALLTRIM")));
    case Fn::Str:
    case Fn::Strzero: {
      numberOf(a[0], "STR");
      // The width comes from the second argument, else from the field the number was read from,
      // else 10. The decimals come from the third argument; with two arguments they are 0, and
      // with one they are the number's own. STR of an N field of width 8 with 2 decimals uses
      // width 8 and 2 decimals.
      int width = a.size() > 1 ? static_cast<int>(lengthOf(a[1], "STR")) : (a[0].width > 0 ? a[0].width : 10);
      int dec = a.size() > 2 ? static_cast<int>(lengthOf(a[2], "STR"))
                             : (a.size() > 1 ? 0 : (a[0].decimals >= 0 ? a[0].decimals : 0));
      std::string s = strOf(a[0], width, dec);
      if (n.fn == Fn::Strzero) {
        // Blanks and the minus sign become zeros, then the sign is put back in front: "  -12"
        // becomes "-0012".
        bool neg = s.find('-') != std::string::npos;
        for (auto& ch : s)
          if (ch == ' ' || ch == '-') ch = '0';
        if (neg && s[0] == '0') s[0] = '-';
      }
      return text(s);
    }
    case Fn::Val:
      return number(core::val(textOf(a[0], "VAL")));
    case Fn::Dtos:
      return text(dateOf(a[0], "DTOS").dtos());
    case Fn::Dtoc:
      return text(dateOf(a[0], "DTOC").toText());
    case Fn::Ctod:
      return ExprValue{core::Value(core::Date::fromText(textOf(a[0], "CTOD")))};
    case Fn::Substr: {
      const std::string& s = textOf(a[0], "SUBSTR");
      long start = lengthOf(a[1], "SUBSTR");
      // A negative start counts from the end: -2 on a five-character text becomes 4. A start that
      // would fall before the text becomes 1.
      if (start < 0) start = std::max(1L, static_cast<long>(s.size()) + start + 1);
      // -1 is passed when no count is given; a negative count that is given becomes 0.
      long count = a.size() > 2 ? lengthOf(a[2], "SUBSTR") : -1;
      if (a.size() > 2 && count < 0) count = 0;
      return text(core::substr(s, start, count));
    }
    case Fn::Left:
      return text(core::left(textOf(a[0], "LEFT"), std::max(0L, lengthOf(a[1], "LEFT"))));
    case Fn::Right:
      return text(core::right(textOf(a[0], "RIGHT"), std::max(0L, lengthOf(a[1], "RIGHT"))));
    case Fn::Padr:
    case Fn::Padl:
    case Fn::Padc: {
      std::string s;
      if (a[0].value.isText())
        s = a[0].value.text();
      else if (a[0].value.isNumber())
        s = core::alltrim(core::str(a[0].value.number(), 30, a[0].decimals > 0 ? a[0].decimals : 0));
      else if (a[0].value.isDate())
        s = a[0].value.date().toText();
      else
        typeError("PAD of this type");
      long w = std::max(0L, lengthOf(a[1], "PAD"));
      char fill = ' ';
      if (a.size() > 2) {
        const std::string& f = textOf(a[2], "PAD");
        // Only the first character of the fill text is used; an empty fill keeps the blank.
        if (!f.empty()) fill = f[0];
      }
      if (static_cast<long>(s.size()) >= w) return text(s.substr(0, static_cast<std::size_t>(w)));
      std::size_t missing = static_cast<std::size_t>(w) - s.size();
      if (n.fn == Fn::Padr) return text(s + std::string(missing, fill));
      if (n.fn == Fn::Padl) return text(std::string(missing, fill) + s);
      // The odd fill character goes to the right: 5 missing characters give 2 in front and 3
      // behind.
      return text(std::string(missing / 2, fill) + s + std::string(missing - missing / 2, fill));
    }
    case Fn::Len:
      return number(static_cast<double>(textOf(a[0], "LEN").size()));
    case Fn::Space:
      return text(std::string(static_cast<std::size_t>(std::max(0L, lengthOf(a[0], "SPACE"))), ' '));
    case Fn::Replicate: {
      const std::string& s = textOf(a[0], "REPLICATE");
      long count = std::max(0L, lengthOf(a[1], "REPLICATE"));
      // The length is checked before the text is built, so a huge count fails without allocating:
      // "AB" 40000 times exceeds 65535 / 2 = 32767.
      if (!s.empty() && count > kMaxText / static_cast<long>(s.size())) typeError("REPLICATE: text too long");
      return text(core::replicate(s, count));
    }
    case Fn::Iif: {
      ExprValue c = eval(*n.args[0], ctx);
      if (!c.value.isLogical()) typeError("IIF needs a logical condition");
      return eval(*n.args[c.value.logical() ? 1 : 2], ctx);
    }
    case Fn::Deleted:
      // A record whose first byte is '*' counts as deleted; an empty record does not.
      return ExprValue{core::Value(!ctx.record.empty() && ctx.record[0] == '*')};
    case Fn::Recno:
      return number(ctx.recNo);
    case Fn::Empty: {
      const auto& v = a[0].value;
      // NIL, a blank text, zero, an empty date and false are empty; every other value is not.
      bool e = v.isNil() || (v.isText() && core::isBlank(v.text())) || (v.isNumber() && v.number() == 0) ||
               (v.isDate() && v.date().empty()) || (v.isLogical() && !v.logical());
      return ExprValue{core::Value(e)};
    }
    case Fn::Year:
      // An empty date gives 0 instead of its parts.
      return number(dateOf(a[0], "YEAR").empty() ? 0 : dateOf(a[0], "YEAR").year());
    case Fn::Month:
      return number(dateOf(a[0], "MONTH").empty() ? 0 : dateOf(a[0], "MONTH").month());
    case Fn::Day:
      return number(dateOf(a[0], "DAY").empty() ? 0 : dateOf(a[0], "DAY").day());
    case Fn::Chr: {
      const double c = numberOf(a[0], "CHR");
      if (!(c > -1e9 && c < 1e9)) typeError("CHR: code out of range");
      // Only the low byte is kept: 321 gives code 65, and -1 gives 255.
      return text(std::string(1, static_cast<char>(static_cast<long>(c) & 0xFF)));
    }
    case Fn::Asc: {
      const std::string& s = textOf(a[0], "ASC");
      // An empty text gives 0; otherwise the first byte is read as unsigned.
      return number(s.empty() ? 0 : static_cast<unsigned char>(s[0]));
    }
    case Fn::At:
      return number(static_cast<double>(core::at(textOf(a[0], "AT"), textOf(a[1], "AT"))));
    case Fn::Int:
      return number(std::trunc(numberOf(a[0], "INT")), 0);
    case Fn::Abs:
      // Keeps the operand's decimals, while INT sets them to 0.
      return number(std::fabs(numberOf(a[0], "ABS")), a[0].decimals);
    case Fn::Round: {
      double v = numberOf(a[0], "ROUND");
      long dec = lengthOf(a[1], "ROUND");
      if (dec < -15 || dec > 15) typeError("ROUND: decimals out of range");
      double p = std::pow(10.0, static_cast<double>(dec));
      // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. Negative decimals round to
      // tens and beyond, so ROUND(1234, -2) gives 1200.
      double r = v >= 0 ? std::floor(v * p + 0.5) / p : -std::floor(-v * p + 0.5) / p;
      return number(r, static_cast<int>(std::max(0L, dec)));
    }
  }
  typeError("unknown function");
}

ExprValue eval(const Node& n, const RecordContext& ctx) {
  switch (n.kind) {
    case Node::Kind::Literal: {
      ExprValue v{n.literal};
      v.decimals = n.decimals;
      return v;
    }
    case Node::Kind::Field: {
      const auto& h = *ctx.header;
      const auto i = static_cast<std::size_t>(n.field);
      const FieldInfo& f = h.fields[i];
      std::uint32_t off = h.offsets[i];
      // Field indices are positions in the compiling header's field list, so ctx.header must list
      // the same fields. A record that ends before the field does is refused.
      if (ctx.record.size() < off + static_cast<std::size_t>(f.length)) typeError("record too short");
      ExprValue v{decodeField(f, ctx.record.substr(off, static_cast<std::size_t>(f.length)))};
      // Numeric fields pass their width and decimals on, for STR and the arithmetic rules.
      if (f.type == 'N' || f.type == 'F') {
        v.width = f.length;
        v.decimals = f.decimals;
      }
      return v;
    }
    case Node::Kind::Call:
      return evalCall(n, ctx);
    case Node::Kind::Binary:
      return evalBinary(n, ctx);
    case Node::Kind::Not: {
      ExprValue v = eval(*n.args[0], ctx);
      if (!v.value.isLogical()) typeError(".NOT. needs a logical value");
      return ExprValue{core::Value(!v.value.logical())};
    }
    case Node::Kind::Negate: {
      ExprValue v = eval(*n.args[0], ctx);
      // Negation keeps the operand's width and decimals.
      v.value = core::Value(-numberOf(v, "-"));
      return v;
    }
  }
  typeError("bad expression");
}

}  // namespace

// Defined here, where Node is complete, so destroying and moving the tree can see the node type.
Expression::Expression() = default;
Expression::~Expression() = default;
Expression::Expression(Expression&&) noexcept = default;
Expression& Expression::operator=(Expression&&) noexcept = default;

Expression Expression::compile(std::string_view text, const DbfHeader& header) {
  if (core::isBlank(text)) syntax("empty expression", text);
  if (text.size() > 4096) syntax("expression too long", text.substr(0, 40));
  Expression e;
  // The text is stored before the parser is built, because the parser's view points into text_.
  // The finished tree holds no reference to it, so the Expression can be moved afterwards.
  e.text_ = std::string(text);
  Parser p(e.text_, header);
  e.root_ = p.parseAll();
  return e;
}

ExprValue Expression::evaluate(const RecordContext& ctx) const {
  // root_ is empty only in a default-constructed or moved-from Expression.
  if (!root_) throw core::RuntimeFailure("empty expression");
  return eval(*root_, ctx);
}

}  // namespace platform::dbf
