#pragma once
// The scenario language: one command per line, '#' starts a comment outside quotes.
// This file turns text into commands; Runner.h runs them, Commands.cpp holds the command table.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/inspect/Value.h"

namespace scenario {

struct CommandDef;

// A word of a line, or a text in double quotes (escapes already resolved).
struct Token {
  bool quoted = false;
  std::string text;
};

enum class CompareOp { Eq, Ne, Lt, Le, Gt, Ge, Contains };
std::string_view OpText(CompareOp op);

// Something a command reads or writes.
//   Field:  `Type.field`, `Type.field[i]`, `ui.F` / `ref.F` (UIManager / ReferenceManager fields),
//           `name:NAME`; any of these followed by `/i/j` child indices and an optional `:prop`.
//           `Type.field[i].sub[j].leaf` reaches into records; a `Type` may be a process-wide object.
//   the others: `pref.KEY` (`pref.KEY:type`), `file.NAME`, `log.error`, `log.debug` (`:count` for
//           either), `event.NAME`, `time.scale`, `scene.index`.
struct Name {
  enum class Kind { Field, Pref, File, LogError, LogDebug, LogErrorCount, LogDebugCount, Event, TimeScale, SceneIndex, Notification };
  // `.member[i]` after the first field: a field of the record reached so far.
  struct Step {
    std::string member;
    std::optional<std::size_t> index;
  };
  Kind kind = Kind::Field;
  std::string text;      // as written, for messages
  std::string typeName;  // Field: the component type; empty when the base is `name:NAME`
  std::string member;    // the field, object name, settings key, file name or event name
  std::optional<std::size_t> index;
  std::vector<Step> steps;
  std::vector<std::size_t> children;
  std::optional<std::string> property;  // `text`, `angle.x`, `Rigidbody.enabled`, ...

  bool byObjectName() const { return kind == Kind::Field && typeName.empty(); }
  // A plain `Type.field` or `Type.field[i]` value, not a place in the object tree.
  bool isComponentField() const {
    return kind == Kind::Field && !typeName.empty() && children.empty() && !property;
  }
  // Names an object (a path without `:prop`).
  bool isObjectPath() const { return kind == Kind::Field && !property; }
};

// How much of a scenario's own text a message quotes: a stray binary file or a line without
// newlines must not flood the terminal with one error.
inline constexpr std::size_t kMaxQuotedChars = 200;
// `text` fit for one line of output: control bytes as \n, \t, \r or \xNN, and cut before
// kMaxQuotedChars printed characters (never inside a UTF-8 character) with "..." and the length.
std::string Printable(std::string_view text, std::size_t maxChars = kMaxQuotedChars);
// Printable(text) in single quotes, the way messages cite a word of the script.
std::string Quoted(std::string_view text);

std::optional<Name> ParseName(std::string_view word, std::string* error);
// Whether `word` is one of the comparison operators.
std::optional<CompareOp> ParseOp(std::string_view word);
// Numbers (int, float), true/false, absent, colours `rgba(R,G,B,A)` (0..255 each) and texts (quoted tokens).
std::optional<eng::Value> ParseValue(const Token& token, std::string* error);

// `$NAME`, `$NAME + N` or `$NAME - N`: a value stored by `let`, read when the line runs.
struct VarRef {
  std::string name;
  eng::Value offset = 0;  // int or float; negative for `-`
  std::string text;       // as written
};

using Operand = std::variant<eng::Value, Name, CompareOp, VarRef>;

struct Command {
  int line = 0;
  std::string text;  // the line without its comment, trimmed
  const CommandDef* def = nullptr;
  std::vector<Operand> operands;

  const eng::Value& value(std::size_t i) const { return std::get<eng::Value>(operands.at(i)); }
  const Name& name(std::size_t i) const { return std::get<Name>(operands.at(i)); }
  CompareOp op(std::size_t i) const { return std::get<CompareOp>(operands.at(i)); }
  bool isVar(std::size_t i) const { return std::holds_alternative<VarRef>(operands.at(i)); }
};

struct Diagnostic {
  std::string file;
  int line = 0;
  std::string message;
  std::string ToString() const;  // "file:line: message"
};

struct Script {
  std::string fileName;
  std::vector<Command> commands;
};

struct ParseResult {
  Script script;
  std::optional<Diagnostic> error;  // the first error; the script is then incomplete
};

// Checks the syntax of every line. Names are not looked up here: they are resolved when they run.
ParseResult ParseScript(std::string_view text, std::string fileName);

struct LineResult {
  std::optional<Command> command;  // empty for a blank or comment line
  std::optional<std::string> error;
};
// One line, as a console reads it.
LineResult ParseLine(std::string_view line, int lineNumber);

// Splits a line into tokens; `codeEnd` receives where the comment starts (or the line's end).
std::optional<std::vector<Token>> Lex(std::string_view line, std::size_t* codeEnd, std::string* error);

// What a command's parse function reads its arguments with. Every reader records the first
// problem in `error` (with the command's usage) and returns nothing.
class ArgReader {
 public:
  ArgReader(std::span<const Token> tokens, const CommandDef& def) : tokens_(tokens), def_(def) {}

  bool atEnd() const { return pos_ >= tokens_.size(); }
  std::optional<Name> ReadName(std::string_view what);
  std::optional<eng::Value> ReadValue(std::string_view what);
  std::optional<std::string> ReadWord(std::string_view what);
  std::optional<CompareOp> ReadOp();
  // A value, or `$NAME` with an optional `+ N` / `- N` after it.
  std::optional<Operand> ReadValueOrVar(std::string_view what);
  // The next word without taking it; null at the end or after an error.
  const Token* Peek() const { return error_.empty() && !atEnd() ? &tokens_[pos_] : nullptr; }
  // A complaint about the argument just read.
  void Fail(std::string_view problem);
  // False (with an error) when words are left over.
  bool End();

  const std::string& error() const { return error_; }

 private:
  const Token* Next(std::string_view what);
  std::span<const Token> tokens_;
  const CommandDef& def_;
  std::size_t pos_ = 0;
  std::string error_;
};

}  // namespace scenario
