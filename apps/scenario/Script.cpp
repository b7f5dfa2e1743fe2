/*
 * Turns scenario text into commands, layer by layer. ParseScript cuts the text into lines,
 * ParseLine lexes a line and finds its command definition, and that definition's parse function
 * pulls typed operands through an ArgReader, which relies on ParseName and ParseValue. The name
 * parsers work on a string_view used as a cursor that small Take helpers shorten from the front. A
 * failure travels up as an empty result plus a message, and ParseScript stops at the first one and
 * adds file and line.
 */
#include "scenario/Script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <set>

#include "platform/store/DataFolder.h"
#include "scenario/Commands.h"

namespace scenario {
namespace {

// '\r' counts as a space because lines are split at '\n' only; the rest of a Windows line end then
// disappears like trailing blanks.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool IsIdentChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

// substr() clamps the length, so a word shorter than the prefix simply compares unequal.
bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// An identifier at the front of `s`: letters, digits and '_', not starting with a digit.
std::string_view TakeIdent(std::string_view& s) {
  std::size_t n = 0;
  while (n < s.size() && IsIdentChar(s[n])) ++n;
  // On failure the cursor stays where it was. An empty result can stand for failure because an
  // identifier has at least one character.
  if (n == 0 || IsDigit(s[0])) return {};
  std::string_view id = s.substr(0, n);
  s.remove_prefix(n);
  return id;
}

// Takes the run of digits at the front: "12]" gives 12 and leaves "]". No digit, or a number too
// large for size_t, gives nothing and leaves the cursor alone.
std::optional<std::size_t> TakeIndex(std::string_view& s) {
  std::size_t n = 0;
  while (n < s.size() && IsDigit(s[n])) ++n;
  if (n == 0) return std::nullopt;
  std::size_t v = 0;
  const auto r = std::from_chars(s.data(), s.data() + n, v);
  if (r.ec != std::errc()) return std::nullopt;
  s.remove_prefix(n);
  return v;
}

// Returns false in every case, and accepts a null `error` from callers that do not want the
// message.
bool Fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return false;
}

// Reads a path strictly from left to right: base, index, record steps, child indices, property.
// For example `ref.door[2].pos/0/1:angle.x` gives typeName "ReferenceManager", member "door",
// index 2, one step "pos", children {0, 1} and property "angle.x".
std::optional<Name> ParseFieldPath(std::string_view word, std::string* error) {
  Name n;
  n.kind = Name::Kind::Field;
  n.text = std::string(word);
  std::string_view s = word;
  // Cites the whole word rather than what is left in `s`, so the message shows the name as the
  // script wrote it.
  const auto bad = [&](std::string_view why) -> std::optional<Name> {
    Fail(error, "bad name " + Quoted(n.text) + ": " + std::string(why));
    return std::nullopt;
  };
  if (StartsWith(s, "name:")) {
    s.remove_prefix(5);
    // Only '/' or ':' ends an object name, so it may contain dots and other characters an
    // identifier may not. typeName stays empty on this branch, which is what byObjectName() tests.
    const std::size_t end = s.find_first_of("/:");
    n.member = std::string(s.substr(0, end));
    if (n.member.empty()) return bad("an object name follows 'name:'");
    s.remove_prefix(end == std::string_view::npos ? s.size() : end);
  } else {
    // The two short forms are tested before the general `Type.field`, so a type spelled `ui` or
    // `ref` cannot be reached by its own name.
    if (StartsWith(s, "ui.")) {
      n.typeName = "UIManager";
      s.remove_prefix(3);
    } else if (StartsWith(s, "ref.")) {
      n.typeName = "ReferenceManager";
      s.remove_prefix(4);
    } else {
      const std::string_view type = TakeIdent(s);
      if (type.empty() || s.empty() || s.front() != '.') return bad("expected Type.field");
      n.typeName = std::string(type);
      s.remove_prefix(1);
    }
    const std::string_view field = TakeIdent(s);
    if (field.empty()) return bad("expected a field name after '.'");
    n.member = std::string(field);
    if (!s.empty() && s.front() == '[') {
      s.remove_prefix(1);
      n.index = TakeIndex(s);
      // An empty index, a negative one, one too large for size_t and a missing bracket all end
      // here, since TakeIndex accepts digits only.
      if (!n.index || s.empty() || s.front() != ']') return bad("expected [INDEX] with a whole number");
      s.remove_prefix(1);
    }
    // Fields of records reached through the field: `.member` with an optional `[i]`.
    while (!s.empty() && s.front() == '.') {
      s.remove_prefix(1);
      Name::Step step;
      step.member = std::string(TakeIdent(s));
      if (step.member.empty()) return bad("expected a field name after '.'");
      if (!s.empty() && s.front() == '[') {
        s.remove_prefix(1);
        step.index = TakeIndex(s);
        if (!step.index || s.empty() || s.front() != ']') return bad("expected [INDEX] with a whole number");
        s.remove_prefix(1);
      }
      n.steps.push_back(std::move(step));
    }
  }
  while (!s.empty() && s.front() == '/') {
    s.remove_prefix(1);
    const auto child = TakeIndex(s);
    if (!child) return bad("expected a child index after '/'");
    n.children.push_back(*child);
  }
  if (!s.empty() && s.front() == ':') {
    s.remove_prefix(1);
    const std::string_view prop = TakeIdent(s);
    if (prop.empty()) return bad("expected a property after ':'");
    n.property = std::string(prop);
    // `angle.x`, `scale.y`, `Type.enabled`, `Type.field`: one more word after a dot.
    if (!s.empty() && s.front() == '.') {
      s.remove_prefix(1);
      const std::string_view sub = TakeIdent(s);
      if (sub.empty()) return bad("expected a word after " + Quoted(*n.property + "."));
      *n.property += "." + std::string(sub);
    }
  }
  // Each part above stops at the first character it does not know, so leftovers are caught here:
  // in `x.y:a.b.c` the property takes "a.b" and ".c" is refused.
  if (!s.empty()) return bad("unexpected " + Quoted(s));
  return n;
}

}  // namespace

// Builds the output one printed piece at a time and adds a piece only if it fits whole. With
// maxChars 3, "a\nb" prints `a` and `\n` (1 + 2 characters), then stops before `b` and appends
// "... (3 bytes)". That suffix comes on top of the limit and gives the length of the input, not of
// the output.
std::string Printable(std::string_view text, std::size_t maxChars) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    // Plain char may be signed; without the cast, bytes from 0x80 up would be negative and pass
    // the `c < 0x20` test as control bytes.
    const auto c = static_cast<unsigned char>(text[i]);
    std::string piece;
    std::size_t used = 1;
    if (c == '\n') piece = "\\n";
    else if (c == '\t') piece = "\\t";
    else if (c == '\r') piece = "\\r";
    else if (c < 0x20 || c == 0x7f) piece = {'\\', 'x', kHex[c >> 4], kHex[c & 0xF]};
    else {
      // A UTF-8 character is kept whole, so a cut never splits one.
      used = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
      // A multi-byte character cut off at the end of the text announces more bytes than are left;
      // the clamp keeps `i` from passing the end.
      used = std::min(used, text.size() - i);
      piece = std::string(text.substr(i, used));
    }
    if (out.size() + piece.size() > maxChars) break;
    out += piece;
    i += used;
  }
  if (i < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
  return out;
}

std::string Quoted(std::string_view text) { return "'" + Printable(text) + "'"; }

// ParseOp compares words with these same strings, so an operator is read and printed in one
// spelling.
std::string_view OpText(CompareOp op) {
  switch (op) {
    case CompareOp::Eq: return "==";
    case CompareOp::Ne: return "!=";
    case CompareOp::Lt: return "<";
    case CompareOp::Le: return "<=";
    case CompareOp::Gt: return ">";
    case CompareOp::Ge: return ">=";
    case CompareOp::Contains: return "contains";
  }
  return "?";
}

// Tries the prefixed kinds first, then the fixed names, and takes what remains as a field path.
// What follows a prefix is kept as written, without the identifier rules: `pref.a.b/c` has the key
// "a.b/c".
std::optional<Name> ParseName(std::string_view word, std::string* error) {
  Name n;
  n.text = std::string(word);
  const auto rest = [&](std::string_view prefix, Name::Kind kind, std::string_view what) -> std::optional<Name> {
    n.kind = kind;
    n.member = std::string(word.substr(prefix.size()));
    if (n.member.empty()) {
      Fail(error, "bad name " + Quoted(n.text) + ": " + std::string(what) + " follows '" + std::string(prefix) + "'");
      return std::nullopt;
    }
    return n;
  };
  if (StartsWith(word, "pref.")) {
    // `pref.KEY:type` names the stored type; keys never end in ":type".
    constexpr std::string_view kType = ":type";
    const bool typed = word.size() > kType.size() && word.substr(word.size() - kType.size()) == kType;
    auto p = rest("pref.", Name::Kind::Pref, "a settings key");
    if (p && typed) {
      // `rest` has put "volume:type" in member for `pref.volume:type`; cutting the suffix leaves
      // "volume". For `pref.:type` nothing is left, which `rest` could not notice, so emptiness is
      // tested again.
      p->member.resize(p->member.size() - kType.size());
      if (p->member.empty()) {
        Fail(error, "bad name " + Quoted(n.text) + ": a settings key follows 'pref.'");
        return std::nullopt;
      }
      p->property = "type";
    }
    return p;
  }
  if (StartsWith(word, "event.")) return rest("event.", Name::Kind::Event, "an event name");
  if (StartsWith(word, "notification.")) return rest("notification.", Name::Kind::Notification, "count or N.text");
  if (StartsWith(word, "file.")) {
    auto f = rest("file.", Name::Kind::File, "a file name");
    // Checked while parsing, so a script with such a name is refused before its first command
    // runs.
    if (f && !eng::DataFolder::IsPlainFileName(f->member)) {
      Fail(error, "bad name " + Quoted(n.text) + ": " + Quoted(f->member) + " is not a plain file name");
      return std::nullopt;
    }
    return f;
  }
  const struct {
    std::string_view text;
    Name::Kind kind;
  } fixed[] = {{"log.error", Name::Kind::LogError},
               {"log.debug", Name::Kind::LogDebug},
               {"log.error:count", Name::Kind::LogErrorCount},
               {"log.debug:count", Name::Kind::LogDebugCount},
               {"time.scale", Name::Kind::TimeScale},
               {"scene.index", Name::Kind::SceneIndex}};
  // The whole word must match, so `log.error:count` is a kind of its own here and not `log.error`
  // with a property.
  for (const auto& f : fixed) {
    if (word == f.text) {
      n.kind = f.kind;
      return n;
    }
  }
  // These groups are reserved: without this check a misspelt `time.scal` would pass as field
  // `scal` of a type `time` and fail only when the line runs.
  for (std::string_view group : {"log.", "time.", "scene."}) {
    if (StartsWith(word, group)) {
      Fail(error, "unknown name " + Quoted(n.text) + " (known: log.error, log.debug, log.error:count, log.debug:count, time.scale, scene.index)");
      return std::nullopt;
    }
  }
  return ParseFieldPath(word, error);
}

std::optional<eng::Value> ParseValue(const Token& token, std::string* error) {
  // Quotes decide before anything else, so "true", "absent" and "5" in quotes stay texts.
  if (token.quoted) return eng::Value(token.text);
  const std::string& w = token.text;
  if (w == "true") return eng::Value(true);
  if (w == "false") return eng::Value(false);
  if (w == "absent") return eng::Value();
  if (StartsWith(w, "rgba(")) {
    // Channels 0..255, written without spaces: rgba(255,128,0,255).
    const auto badColour = [&] {
      Fail(error, "bad colour " + Quoted(w) + " (rgba(R,G,B,A), each a whole number 0..255, no spaces)");
      return std::nullopt;
    };
    if (w.back() != ')') return badColour();
    // Drops the 5 characters of `rgba(` and the closing bracket. The word has at least 6
    // characters here, because a bare `rgba(` does not end in ')', so the subtraction cannot wrap
    // around.
    std::string_view rest = std::string_view(w).substr(5, w.size() - 6);
    float channels[4] = {};
    for (int k = 0; k < 4; ++k) {
      const auto v = TakeIndex(rest);
      if (!v || *v > 255) return badColour();
      // Stored as 0..1: a channel of 255 becomes 1 and 128 becomes about 0.502.
      channels[k] = static_cast<float>(*v) / 255.f;
      if (k < 3) {
        if (rest.empty() || rest.front() != ',') return badColour();
        rest.remove_prefix(1);
      }
    }
    if (!rest.empty()) return badColour();
    return eng::Value(glm::vec4(channels[0], channels[1], channels[2], channels[3]));
  }
  const char* begin = w.data();
  const char* end = w.data() + w.size();
  // Steps over one minus sign so that the test below sees the first figure: `-.5` passes, `-` and
  // `-.` do not.
  const char* digits = (!w.empty() && w[0] == '-') ? begin + 1 : begin;
  // Only plain decimal numbers: no "inf", "nan", hexadecimal or leading '+'.
  if (digits == end || !(IsDigit(*digits) || (*digits == '.' && digits + 1 < end && IsDigit(digits[1])))) {
    Fail(error, "bad value " + Quoted(w));
    return std::nullopt;
  }
  // The spelling picks the type: `3` is an int, while `3.0` and `3e0` are floats.
  if (w.find_first_of(".eE") == std::string::npos) {
    int i = 0;
    const auto r = std::from_chars(begin, end, i);
    if (r.ec == std::errc::result_out_of_range) {
      Fail(error, "number out of range " + Quoted(w));
      return std::nullopt;
    }
    if (r.ec != std::errc() || r.ptr != end) {
      Fail(error, "bad value " + Quoted(w));
      return std::nullopt;
    }
    return eng::Value(i);
  }
  float f = 0.f;
  const auto r = std::from_chars(begin, end, f, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range || (r.ec == std::errc() && !std::isfinite(f))) {
    Fail(error, "number out of range " + Quoted(w));
    return std::nullopt;
  }
  // from_chars stops at the first character it cannot use, so the end must be compared too:
  // `1.2.3` stops after `1.2` and is refused.
  if (r.ec != std::errc() || r.ptr != end) {
    Fail(error, "bad value " + Quoted(w));
    return std::nullopt;
  }
  return eng::Value(f);
}

// A '#' inside quotes does not start a comment, because the quoted branch consumes its text up to
// the closing quote before the loop looks for '#' again. An empty text `""` still yields a token,
// with `quoted` set.
std::optional<std::vector<Token>> Lex(std::string_view line, std::size_t* codeEnd, std::string* error) {
  std::vector<Token> out;
  std::size_t i = 0;
  if (codeEnd) *codeEnd = line.size();
  while (i < line.size()) {
    const char c = line[i];
    if (IsSpace(c)) {
      ++i;
      continue;
    }
    if (c == '#') {
      if (codeEnd) *codeEnd = i;
      break;
    }
    Token t;
    if (c == '"') {
      t.quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        const char d = line[i++];
        if (d == '"') {
          closed = true;
          break;
        }
        if (d != '\\') {
          t.text += d;
          continue;
        }
        // A backslash as the last character leaves `closed` false, so the line is reported as
        // missing its closing quote.
        if (i >= line.size()) break;
        const char e = line[i++];
        if (e == 'n') t.text += '\n';
        else if (e == '"') t.text += '"';
        else if (e == '\\') t.text += '\\';
        else {
          Fail(error, "unknown escape " + Quoted(std::string("\\") + e) + " in text (use \\n, \\\" or \\\\)");
          return std::nullopt;
        }
      }
      if (!closed) {
        Fail(error, "text is missing its closing '\"'");
        return std::nullopt;
      }
      // Refuses `"a"b` instead of splitting it silently into two tokens; a comment may follow the
      // quote directly.
      if (i < line.size() && !IsSpace(line[i]) && line[i] != '#') {
        Fail(error, "expected a space after the closing '\"'");
        return std::nullopt;
      }
    } else {
      // '#' ends a word even without a space before it: `abc#note` gives `abc`. The first
      // character is already known to belong to the word, so an unquoted token is never empty.
      while (i < line.size() && !IsSpace(line[i]) && line[i] != '#') {
        if (line[i] == '"') {
          Fail(error, "unexpected '\"' inside " + Quoted(t.text));
          return std::nullopt;
        }
        t.text += line[i++];
      }
    }
    out.push_back(std::move(t));
  }
  return out;
}

std::string Diagnostic::ToString() const {
  // Messages quote the script through Quoted(); the file name, from the command line, is kept whole.
  return Printable(file, std::string::npos) + ":" + std::to_string(line) + ": " + message;
}

// ---------------------------------------------------------------- ArgReader

const Token* ArgReader::Next(std::string_view what) {
  // After the first error no more tokens are handed out, so a parse function may call several
  // readers in a row and check afterwards without losing the original message.
  if (!error_.empty()) return nullptr;
  if (atEnd()) {
    Fail(std::string("missing ") + std::string(what));
    return nullptr;
  }
  return &tokens_[pos_++];
}

void ArgReader::Fail(std::string_view problem) {
  // Keeps the first problem. A non-empty error_ is the reader's failed state, which Next(), Peek()
  // and End() all test.
  if (!error_.empty()) return;
  error_ = std::string(def_.name) + ": " + std::string(problem) + " (usage: " + std::string(def_.usage) + ")";
}

std::optional<Name> ArgReader::ReadName(std::string_view what) {
  const Token* t = Next(what);
  if (!t) return std::nullopt;
  // Quotes mark a text, so `"pref.x"` is refused here even though the same word without quotes
  // would be a valid name.
  if (t->quoted) {
    Fail("expected " + std::string(what) + ", got a text");
    return std::nullopt;
  }
  std::string why;
  auto n = ParseName(t->text, &why);
  if (!n) Fail(why);
  return n;
}

// Takes quoted tokens as well, unlike ReadName and ReadWord, because a text is a value.
std::optional<eng::Value> ArgReader::ReadValue(std::string_view what) {
  const Token* t = Next(what);
  if (!t) return std::nullopt;
  std::string why;
  auto v = ParseValue(*t, &why);
  if (!v) Fail(why);
  return v;
}

// Returns the word with no check of its characters; the parse function that asked for it must test
// what it needs.
std::optional<std::string> ArgReader::ReadWord(std::string_view what) {
  const Token* t = Next(what);
  if (!t) return std::nullopt;
  if (t->quoted) {
    Fail("expected " + std::string(what) + ", got a text");
    return std::nullopt;
  }
  return t->text;
}

std::optional<CompareOp> ParseOp(std::string_view word) {
  static constexpr CompareOp kOps[] = {CompareOp::Eq, CompareOp::Ne, CompareOp::Lt,      CompareOp::Le,
                                       CompareOp::Gt, CompareOp::Ge, CompareOp::Contains};
  for (CompareOp op : kOps) {
    if (word == OpText(op)) return op;
  }
  return std::nullopt;
}

std::optional<CompareOp> ArgReader::ReadOp() {
  const Token* t = Next("an operator");
  if (!t) return std::nullopt;
  // A quoted operator falls through to the error below, so `"=="` remains a text and is not taken
  // as a comparison.
  if (!t->quoted) {
    if (auto op = ParseOp(t->text)) return op;
  }
  Fail("unknown operator " + Quoted(t->text) + " (one of == != < <= > >= contains)");
  return std::nullopt;
}

// Reads up to three tokens: `$gold - 5` gives name "gold", offset -5 and text "$gold - 5". The
// sign must be a word of its own; `$gold-5` is one token and is refused as a bad variable.
std::optional<Operand> ArgReader::ReadValueOrVar(std::string_view what) {
  const Token* head = Peek();
  // Peek() is also null at the end of the line or after an error; ReadValue then reports the
  // missing argument or keeps the earlier error.
  if (!head || head->quoted || head->text.empty() || head->text[0] != '$') {
    auto v = ReadValue(what);
    if (!v) return std::nullopt;
    return Operand(std::move(*v));
  }
  ++pos_;
  VarRef var;
  var.text = head->text;
  var.name = head->text.substr(1);
  std::string_view ident = var.name;
  // The identifier must use up the whole rest of the word: `$` and `$1` yield none, and `$a.b`
  // leaves ".b" behind.
  if (TakeIdent(ident).empty() || !ident.empty()) {
    Fail("bad variable " + Quoted(head->text) + " ($ and a name of letters, digits and _)");
    return std::nullopt;
  }
  const Token* sign = Peek();
  // Any other word stays unread for the next reader, or for End() to complain about.
  if (sign && !sign->quoted && (sign->text == "+" || sign->text == "-")) {
    ++pos_;
    auto n = ReadValue("a number after " + Quoted(sign->text));
    if (!n) return std::nullopt;
    if (!std::holds_alternative<int>(*n) && !std::holds_alternative<float>(*n)) {
      Fail("expected a number after " + Quoted(var.text + " " + sign->text) + ", got " + eng::ToText(*n));
      return std::nullopt;
    }
    if (sign->text == "-") {
      if (auto* i = std::get_if<int>(&*n)) {
        // The smallest int has no positive counterpart, so negating it would overflow. Other
        // negative numbers are fine: `$x - -5` gives offset 5.
        if (*i == std::numeric_limits<int>::min()) {
          Fail("number out of range " + Quoted(eng::ToText(*n)));
          return std::nullopt;
        }
        *n = -*i;
      } else {
        *n = -std::get<float>(*n);
      }
    }
    // The offset carries its sign from here on, so evaluating the variable only has to add it,
    // while `text` keeps the sign and number as written.
    var.offset = *n;
    var.text += " " + sign->text + " " + tokens_[pos_ - 1].text;
  }
  return Operand(std::move(var));
}

bool ArgReader::End() {
  // Also false after an earlier failed read, so its result alone can tell a parse function whether
  // all its arguments were good.
  if (!error_.empty()) return false;
  if (atEnd()) return true;
  Fail("unexpected " + Quoted(tokens_[pos_].text));
  return false;
}

// ---------------------------------------------------------------- lines and files

LineResult ParseLine(std::string_view line, int lineNumber) {
  LineResult result;
  std::size_t codeEnd = 0;
  std::string error;
  auto tokens = Lex(line, &codeEnd, &error);
  if (!tokens) {
    result.error = error;
    return result;
  }
  if (tokens->empty()) return result;
  const Token& head = tokens->front();
  // A quoted first word is never looked up, so it is reported as an unknown command even if its
  // text matches one.
  const CommandDef* def = head.quoted ? nullptr : FindCommand(head.text);
  if (!def) {
    result.error = "unknown command " + Quoted(head.text);
    return result;
  }
  Command cmd;
  cmd.line = lineNumber;
  cmd.text = std::string(Trim(line.substr(0, codeEnd)));
  cmd.def = def;
  // The reader only views `tokens`, which must therefore outlive it; the command word itself is
  // left out.
  ArgReader args(std::span<const Token>(*tokens).subspan(1), *def);
  if (!def->parse(args, cmd)) {
    // A parse function may return false without recording a problem; the general message keeps the
    // error from being empty.
    result.error = args.error().empty() ? std::string(def->name) + ": bad arguments" : args.error();
    return result;
  }
  result.command = std::move(cmd);
  return result;
}

// Stops at the first bad line and returns the commands parsed up to there along with the error.
// Blank and comment lines add no command but still count, so line numbers match the file.
ParseResult ParseScript(std::string_view text, std::string fileName) {
  ParseResult result;
  result.script.fileName = std::move(fileName);
  int lineNumber = 0;
  std::size_t start = 0;
  std::set<std::string, std::less<>> lets;
  while (start < text.size()) {
    ++lineNumber;
    // A last line without '\n' ends at the end of the text. A text that ends in '\n' gets no extra
    // empty line, because `start` then equals its size.
    const std::size_t nl = std::min(text.find('\n', start), text.size());
    LineResult r = ParseLine(text.substr(start, nl - start), lineNumber);
    if (r.error) {
      result.error = Diagnostic{result.script.fileName, lineNumber, *r.error};
      return result;
    }
    if (r.command) {
      // A `$NAME` must come after its `let`: the script runs top to bottom, so a name used
      // before it is stored is a mistake in the file, found before anything runs.
      for (const Operand& o : r.command->operands) {
        const auto* var = std::get_if<VarRef>(&o);
        if (var && !lets.contains(var->name)) {
          result.error = Diagnostic{result.script.fileName, lineNumber,
                                    "no variable " + Quoted(var->name) + " (store one first: let " + var->name + " SUBJECT)"};
          return result;
        }
      }
      // Recorded after the operand check above, so a `let` cannot use the very name it is about to
      // store for the first time. This relies on operand 0 of `let` being its name as a text;
      // std::get throws for anything else.
      if (r.command->def->name == "let") lets.insert(std::get<std::string>(r.command->value(0)));
      result.script.commands.push_back(std::move(*r.command));
    }
    start = nl + 1;
  }
  return result;
}

}  // namespace scenario
