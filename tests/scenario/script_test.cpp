// The scenario language's syntax: what a line turns into, and how a bad line is reported.
#include <gtest/gtest.h>

#include <string>

#include "scenario/Commands.h"  // CommandDef::name
#include "scenario/Script.h"

namespace {

using scenario::Command;
using scenario::Name;

std::string DescribeName(const Name& n) {
  // Indexed by the numeric value of Name::Kind, so the entries must follow the order of that enum.
  // A kind added there without an entry here would get a wrong label or read past the end.
  static const char* kKinds[] = {"field",           "pref",  "file",       "log.error",  "log.debug", "log.error:count",
                                 "log.debug:count", "event", "time.scale", "scene.index"};
  std::string s = std::string("[") + kKinds[static_cast<int>(n.kind)];
  // A field subject starts either from an object name or from a type and member. The other kinds
  // print their member only when they have one: `pref.a` gives [pref a], while `time.scale` stays
  // bare.
  if (n.kind == Name::Kind::Field) s += n.byObjectName() ? " name:" + n.member : " " + n.typeName + "." + n.member;
  else if (!n.member.empty()) s += " " + n.member;
  // The index of the first member is a part of its own, set off by a space, but an index further
  // along is printed directly on its step. `A.list[1].sub[3].leaf` becomes `A.list [1] .sub[3]
  // .leaf`, which shows how the parser divided the path.
  if (n.index) s += " [" + std::to_string(*n.index) + "]";
  for (const auto& step : n.steps) s += " ." + step.member + (step.index ? "[" + std::to_string(*step.index) + "]" : "");
  for (auto c : n.children) s += " /" + std::to_string(c);
  if (n.property) s += " :" + *n.property;
  return s + "]";
}

// "name operand operand ...", with values in their kind and report form.
std::string Describe(const Command& c) {
  // The name comes from the command's definition, not from the typed text. `log clear` therefore
  // prints as `log`, with no operand, and `app pause` as `app bool:true`.
  std::string s(c.def->name);
  for (const auto& op : c.operands) {
    s += " ";
    // The branches go through the operand's alternatives, and the last one assumes a CompareOp. An
    // operand of a new type without a branch of its own would make std::get throw there.
    if (auto* v = std::get_if<eng::Value>(&op)) s += std::string(eng::KindName(eng::KindOf(*v))) + ":" + eng::ToText(*v);
    else if (auto* n = std::get_if<Name>(&op)) s += DescribeName(*n);
    else if (auto* var = std::get_if<scenario::VarRef>(&op)) s += "$" + var->name + "+" + eng::ToText(var->offset);
    else s += std::string(scenario::OpText(std::get<scenario::CompareOp>(op)));
  }
  return s;
}

TEST(ScenarioSyntax, GoodLinesParseIntoCommands) {
  // The second column shows what the parser settles by itself. The prefixes `ui.` and `ref.` stand
  // for UIManager and ReferenceManager, and a number keeps the kind it was written in, so 2 is an
  // int and 2e3 a float. A variable carries a signed offset: `$cash - 40` is stored as cash with
  // -40. In `wait-until pref.a == $a + 1 0.5` the 1 is therefore the offset and the 0.5 the time
  // limit.
  const struct {
    const char* line;
    const char* parsed;
  } cases[] = {
      {"start", "start"},
      {"  restart   # from the top", "restart"},
      {"wait 1.5", "wait float:1.5"},
      {"wait 2", "wait int:2"},
      {"frames 0", "frames int:0"},
      {"set totalCash int -3", "set string:\"totalCash\" int:-3"},
      {"set carFuel float 4", "set string:\"carFuel\" float:4"},
      {"set carFuel float 2e3", "set string:\"carFuel\" float:2000"},
      {"set title string \"a \\\"b\\\" \\\\ c\\nd\"", "set string:\"title\" string:\"a \\\"b\\\" \\\\ c\\nd\""},
      {"delete tutorial", "delete string:\"tutorial\""},
      {"delete-all", "delete-all"},
      {"set-field CarController.maxspeed 160.5", "set-field [field CarController.maxspeed] float:160.5"},
      {"set-field ui.popUpPanel/1/0:text \"# kept\"", "set-field [field UIManager.popUpPanel /1 /0 :text] string:\"# kept\""},
      {"set-field ref.FpsPlayer:hitPoints 80", "set-field [field ReferenceManager.FpsPlayer :hitPoints] int:80"},
      {"set-field name:Gas_Pump/0:active false", "set-field [field name:Gas_Pump /0 :active] bool:false"},
      {"call LevelManager.GameOver", "call string:\"LevelManager\" string:\"GameOver\""},
      {"call EconomyManager.AddAmount 50 1.5 true \"x\"",
       "call string:\"EconomyManager\" string:\"AddAmount\" int:50 float:1.5 bool:true string:\"x\""},
      {"click ui.CashButtons[2]/0", "click [field UIManager.CashButtons [2] /0]"},
      {"click name:Play", "click [field name:Play]"},
      {"expect pref.totalCash == 400", "expect [pref totalCash] == int:400"},
      {"expect pref.carFuel != absent", "expect [pref carFuel] != absent:absent"},
      {"expect CarController.speed <= -0.5", "expect [field CarController.speed] <= float:-0.5"},
      {"expect UIManager.CashTexts[3]:text contains \"$\"", "expect [field UIManager.CashTexts [3] :text] contains string:\"$\""},
      {"expect file.Trailmoor.Tovrane == exists", "expect [file Trailmoor.Tovrane] == string:\"exists\""},
      {"expect file.Trailmoor.Tovrane != absent", "expect [file Trailmoor.Tovrane] != absent:absent"},
      {"expect log.error contains \"File Not Found \"", "expect [log.error] contains string:\"File Not Found \""},
      {"expect log.debug contains \"x\"", "expect [log.debug] contains string:\"x\""},
      {"expect event.Tutorial_1_Started >= 1", "expect [event Tutorial_1_Started] >= int:1"},
      {"expect time.scale == 0", "expect [time.scale] == int:0"},
      {"expect scene.index > 0#comment", "expect [scene.index] > int:0"},
      {"expect name:Car:active == true", "expect [field name:Car :active] == bool:true"},
      // Records through lists, object state, colours, counted logs and stored types.
      {"expect QuestsManager.Quests[0].questStatus.isCompleted == true",
       "expect [field QuestsManager.Quests [0] .questStatus .isCompleted] == bool:true"},
      {"set-field ShopManager.maintenanceItems[2].itemPrice 5",
       "set-field [field ShopManager.maintenanceItems [2] .itemPrice] int:5"},
      {"expect A.list[1].sub[3].leaf == 1", "expect [field A.list [1] .sub[3] .leaf] == int:1"},
      {"expect GameManager.soundvalue == 0.5", "expect [field GameManager.soundvalue] == float:0.5"},
      {"expect name:Gate/2:Rigidbody.enabled == false", "expect [field name:Gate /2 :Rigidbody.enabled] == bool:false"},
      {"expect name:Gate:angle.y > 10", "expect [field name:Gate :angle.y] > int:10"},
      {"expect ui.panel:color == rgba(255,0,128,255)", "expect [field UIManager.panel :color] == color:rgba(255,0,128,255)"},
      {"expect log.error:count == 0", "expect [log.error:count] == int:0"},
      {"expect log.debug:count >= 2", "expect [log.debug:count] >= int:2"},
      {"expect pref.totalCash:type == \"int\"", "expect [pref totalCash :type] == string:\"int\""},
      // Stored values and the commands that use them.
      {"let cash pref.totalCash", "let string:\"cash\" [pref totalCash]"},
      {"expect pref.totalCash == $cash", "expect [pref totalCash] == $cash+0"},
      {"expect pref.totalCash == $cash - 40", "expect [pref totalCash] == $cash+-40"},
      {"expect pref.carFuel < $fuel + 0.5", "expect [pref carFuel] < $fuel+0.5"},
      {"wait-until CarController.speed > 20 5", "wait-until [field CarController.speed] > int:20 int:5"},
      {"wait-until pref.a == $a + 1 0.5", "wait-until [pref a] == $a+1 float:0.5"},
      {"expect-call Shop.CanBuy 2 \"gas\" == true",
       "expect-call string:\"Shop\" string:\"CanBuy\" int:2 string:\"gas\" == bool:true"},
      {"expect-call Shop.Count >= $n", "expect-call string:\"Shop\" string:\"Count\" >= $n+0"},
      {"place name:Car 1 2 3", "place [field name:Car] int:1 int:2 int:3"},
      {"place name:Car 1 2 3 90 0 -5.5", "place [field name:Car] int:1 int:2 int:3 int:90 int:0 float:-5.5"},
      {"trigger-enter name:Zone ref.FpsPlayer", "trigger-enter [field name:Zone] [field ReferenceManager.FpsPlayer]"},
      {"trigger-exit name:Zone/0 name:Car", "trigger-exit [field name:Zone /0] [field name:Car]"},
      {"aim name:Gas_Pump", "aim [field name:Gas_Pump]"},
      {"log clear", "log"},
      {"device internet off", "device string:\"internet\" bool:false"},
      {"device memory 512", "device string:\"memory\" int:512"},
      {"app pause", "app bool:true"},
      {"app resume", "app bool:false"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // The number is only passed through to the command; 7 is unlike any default, so a line number
    // that got lost would show.
    const auto r = scenario::ParseLine(c.line, 7);
    // Both checks are fatal: the error is dereferenced only for the message, and the command below
    // only once it is known to exist.
    ASSERT_FALSE(r.error) << *r.error;
    ASSERT_TRUE(r.command);
    EXPECT_EQ(Describe(*r.command), c.parsed);
    EXPECT_EQ(r.command->line, 7);
  }
}

TEST(ScenarioSyntax, CommandTextDropsTheCommentAndOuterSpace) {
  // The first # is inside quotes and belongs to the value; the second one starts the comment. Tabs
  // and spaces around the command go, but those inside stay as typed.
  const auto r = scenario::ParseLine("\t expect pref.a == \"x # y\"   # why ", 1);
  ASSERT_TRUE(r.command);
  EXPECT_EQ(r.command->text, "expect pref.a == \"x # y\"");
}

TEST(ScenarioSyntax, BlankAndCommentLinesAreNotCommands) {
  // The lone carriage return is what remains of an empty line in a file with Windows line ends.
  for (const char* line : {"", "   ", "\t", "# only a comment", "   # indented comment", "\r"}) {
    // Such a line gives neither an error nor a command, so a caller cannot take the absence of an
    // error as proof that there is a command.
    const auto r = scenario::ParseLine(line, 1);
    EXPECT_FALSE(r.error) << line;
    EXPECT_FALSE(r.command) << line;
  }
}

TEST(ScenarioSyntax, BadLinesAreRejectedWithTheReason) {
  // These lines are refused from their text alone, with no scene loaded. Number literals are
  // stricter than those of the C library: nan, inf and 0x10 are bad values, and 99999999999 does
  // not fit an int. Ordering operators want a number and contains wants a text, whatever the
  // subject will hold at run time. A file subject takes a plain name, so a slash cannot lead out
  // of its folder. With `place`, a fourth number makes all three angles required, hence the
  // missing PITCH.
  const struct {
    const char* line;
    const char* error;
  } cases[] = {
      {"jump", "unknown command 'jump'"},
      {"\"start\"", "unknown command 'start'"},
      {"start now", "start: unexpected 'now'"},
      {"wait", "wait: missing SECONDS (usage: wait SECONDS)"},
      {"wait soon", "wait: bad value 'soon'"},
      {"wait -1", "SECONDS must be a number from 0 to 1e7"},
      {"wait 1e8", "SECONDS must be a number from 0 to 1e7"},
      {"wait \"1\"", "SECONDS must be a number"},
      {"frames 1.5", "N must be a whole number"},
      {"frames -2", "N must be a whole number"},
      {"set k bool 1", "unknown type 'bool'"},
      {"set k int 1.5", "int needs a whole number, got 1.5"},
      {"set k int 99999999999", "number out of range '99999999999'"},
      {"set k string 3", "string needs a text in quotes, got 3"},
      {"set k float \"4\"", "float needs a number, got \"4\""},
      {"set k float", "missing VALUE"},
      {"delete", "missing KEY"},
      {"delete a b", "unexpected 'b'"},
      {"set-field pref.a 1", "'pref.a' is not a field or property"},
      {"set-field name:Car true", "names an object"},
      {"set-field UIManager.CashTexts[0] 1", "list elements are read-only"},
      {"call Foo 1", "expected Type.Operation, got 'Foo'"},
      {"call A.B.C", "expected Type.Operation"},
      {"call A.B absent", "not absent"},
      {"click ui.ok:text", "'ui.ok:text' is not an object path"},
      {"click pref.a", "is not an object path"},
      {"expect pref.a", "missing an operator"},
      {"expect pref.a === 1", "unknown operator '==='"},
      {"expect pref.a == ", "missing VALUE"},
      {"expect pref.a == 1 2", "unexpected '2'"},
      {"expect pref.a < absent", "absent compares only with == and !="},
      {"expect pref.a contains absent", "absent compares only with == and !="},
      {"expect pref.a contains 3", "contains needs a text in quotes"},
      {"expect pref.a < \"x\"", "< needs a number"},
      {"expect pref.a >= true", ">= needs a number"},
      {"expect pref.a == nan", "bad value 'nan'"},
      {"expect pref.a == inf", "bad value 'inf'"},
      {"expect pref.a == 0x10", "bad value '0x10'"},
      {"expect pref.a == 1.5.2", "bad value '1.5.2'"},
      {"expect pref.a == 1e99", "number out of range"},
      {"expect pref.a == exists", "bad value 'exists'"},
      {"expect pref. == 1", "a settings key follows 'pref.'"},
      {"expect file.../settings.db == exists", "is not a plain file name"},
      {"expect file.a/b == exists", "is not a plain file name"},
      {"expect file.save == yes", "compared with exists or absent"},
      {"expect file.save < exists", "compared only with == or !="},
      {"expect log.warning contains \"x\"", "unknown name 'log.warning'"},
      {"expect time.now > 1", "unknown name 'time.now'"},
      {"expect carFuel == 1", "bad name 'carFuel': expected Type.field"},
      {"expect 3D.x == 1", "expected Type.field"},
      {"expect Car.speed[x] == 1", "expected [INDEX]"},
      {"expect Car.speed[1 == 1", "expected [INDEX]"},
      {"expect Car.ref/ == 1", "expected a child index after '/'"},
      {"expect Car.ref/-1 == 1", "expected a child index after '/'"},
      {"expect Car.ref:1 == 1", "expected a property after ':'"},
      {"expect Car.ref:text:x == 1", "unexpected ':x'"},
      {"expect name: == 1", "an object name follows 'name:'"},
      {"expect pref.a == \"open", "missing its closing '\"'"},
      {"expect pref.a == \"tab\\t\"", "unknown escape '\\t'"},
      {"expect pref.a == \"x\"y", "expected a space after the closing '\"'"},
      {"expect pref.a\"b == 1", "unexpected '\"' inside 'pref.a'"},
      {"expect A.list[0]. == 1", "expected a field name after '.'"},
      {"expect A.list[0].sub[x] == 1", "expected [INDEX]"},
      {"expect name:Car:angle. == 1", "expected a word after 'angle.'"},
      {"expect ui.a:color == rgba(256,0,0,255)", "bad colour"},
      {"expect ui.a:color == rgba(1,2,3)", "bad colour"},
      {"expect ui.a:color == rgba(1,2,3,4,5)", "bad colour"},
      {"expect ui.a:color == rgba(-1,2,3,4)", "bad colour"},
      {"expect ui.a:color == rgba(1,2,3,4", "bad colour"},
      {"expect pref.:type == \"int\"", "a settings key follows 'pref.'"},
      {"expect log.error:lines == 1", "unknown name 'log.error:lines'"},
      {"let 3x pref.a", "NAME is letters, digits and _"},
      {"let x", "missing SUBJECT"},
      {"let x pref.a 1", "unexpected '1'"},
      {"expect pref.a == $", "bad variable '$'"},
      {"expect pref.a == $a-b", "bad variable '$a-b'"},
      {"expect pref.a == $a +", "missing a number after '+'"},
      {"expect pref.a == $a + \"x\"", "expected a number after '$a +'"},
      {"expect pref.a == $a * 2", "unexpected '*'"},
      {"wait-until pref.a == 1", "missing SECONDS"},
      {"wait-until pref.a == 1 -1", "SECONDS must be a number from 0 to 1e7"},
      {"wait-until pref.a < \"x\" 1", "< needs a number"},
      {"expect-call Shop.Buy 1", "missing an operator"},
      {"expect-call Shop.Buy 1 == ", "missing VALUE"},
      {"expect-call Shop == 1", "expected Type.Operation"},
      {"place name:Car 1 2", "missing Z"},
      {"place name:Car 1 2 3 90", "missing PITCH"},
      {"place name:Car 1 2 \"3\"", "Z must be a number"},
      {"place name:Car:x 1 2 3", "is not an object path"},
      {"trigger-enter name:Zone", "missing OBJECT"},
      {"aim pref.a", "is not an object path"},
      {"log", "missing clear"},
      {"log flush", "unknown log command 'flush'"},
      {"device internet maybe", "internet is on or off"},
      {"device memory 0", "MB must be a whole number of at least 1"},
      {"device memory 1.5", "MB must be a whole number of at least 1"},
      {"device battery low", "unknown device setting 'battery'"},
      {"app stop", "unknown app command 'stop'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const auto r = scenario::ParseLine(c.line, 1);
    // If the line parses after all, this stops the test before the missing error is dereferenced.
    ASSERT_TRUE(r.error) << "parsed as a command";
    // Found anywhere in the message, so an entry may give just the telling part and leave out the
    // command name or the usage hint.
    EXPECT_NE(r.error->find(c.error), std::string::npos) << "error was: " << *r.error;
  }
}

// What a message quotes of the script is one short, printable line, whatever the script holds.
TEST(ScenarioSyntax, QuotedTextIsCutAndEscaped) {
  const std::string longWord(1000, 'x');
  // The text is 199 + 2 + 2 = 203 bytes. A cut at exactly 200 would keep half of the two-byte
  // character, so the cut moves back to 199.
  const std::string accents = std::string(199, 'a') + "\xc3\xa9" + "bb";  // 'é' straddles byte 200
  std::string controls;
  // Each of these bytes prints as four characters, so the limit of 200 is reached after 50 of
  // them: it applies to the printed form, while the size in brackets, 60, counts the bytes of the
  // source.
  for (int i = 0; i < 60; ++i) controls += '\x01';
  // The lengths given to std::string matter for the text that begins with a zero byte: without
  // one, the string would end before its first character. A text of exactly 200 bytes is still
  // printed whole; only a longer one is cut and gets its size.
  const struct {
    std::string text, printed;
  } cases[] = {
      {"plain", "plain"},
      {std::string("a\tb\nc\rd", 7), "a\\tb\\nc\\rd"},
      {std::string("\0\x01\x1b[0m\x7f", 7), "\\x00\\x01\\x1b[0m\\x7f"},
      {"caf\xc3\xa9", "caf\xc3\xa9"},  // UTF-8 is text, not control bytes
      {std::string(200, 'y'), std::string(200, 'y')},
      {longWord, std::string(200, 'x') + "... (1000 bytes)"},
      {accents, std::string(199, 'a') + "... (203 bytes)"},
      {controls, [] { std::string s; for (int i = 0; i < 50; ++i) s += "\\x01"; return s; }() + "... (60 bytes)"},
  };
  for (const auto& c : cases) {
    // Keeps the trace short for the entries of several hundred bytes.
    SCOPED_TRACE(c.text.substr(0, 20));
    EXPECT_EQ(scenario::Printable(c.text), c.printed);
    EXPECT_EQ(scenario::Quoted(c.text), "'" + c.printed + "'");
  }
}

TEST(ScenarioSyntax, ErrorsQuoteAtMostAShortPrintablePartOfTheLine) {
  const std::string longWord(5000, 'w');
  // The limit applies to the quoted word, not to the message. `jump` and 196 w's make up the 200
  // bytes kept of 5004, and `Car.`, 5000 w's and `/x` make 5006. An explicit length again keeps
  // the zero byte at the end of `wait 1`, which turns the number into a bad value.
  const struct {
    std::string line, error;
  } cases[] = {
      {"jump" + longWord, "unknown command 'jump" + std::string(196, 'w') + "... (5004 bytes)'"},
      {"wait " + longWord, "wait: bad value '" + std::string(200, 'w') + "... (5000 bytes)'"},
      {"expect pref.a == 1 " + longWord, "unexpected '" + std::string(200, 'w') + "... (5000 bytes)'"},
      {"expect Car." + longWord + "/x == 1", "... (5006 bytes)': expected a child index after '/'"},
      {std::string("ju\x1bmp\x01", 6), "unknown command 'ju\\x1bmp\\x01'"},
      {std::string("wait 1\0", 7), "wait: bad value '1\\x00'"},
      {std::string("expect pref.a == \"x\\\x02\"", 22), "unknown escape '\\\\x02'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line.substr(0, 40));
    const auto r = scenario::ParseLine(c.line, 1);
    ASSERT_TRUE(r.error) << "parsed as a command";
    EXPECT_NE(r.error->find(c.error), std::string::npos) << "error was: " << *r.error;
    // 200 bytes of quoted text, its size and the wording around it stay well below this, while a
    // message that quoted the whole word would exceed it many times over.
    EXPECT_LT(r.error->size(), 400u) << *r.error;
    // Where char is signed, the bytes of UTF-8 text are negative, and without the first comparison
    // they would count as control bytes.
    for (char ch : *r.error) EXPECT_FALSE(ch >= 0 && ch < 0x20) << "control byte in: " << *r.error;
  }
}

TEST(ScenarioSyntax, ScriptStopsAtTheFirstBadLineAndNamesIt) {
  const auto r = scenario::ParseScript("start\r\n\n# setup\nwait 1\njump 3\nexpect nonsense\n", "trip.scn");
  ASSERT_TRUE(r.error);
  EXPECT_EQ(r.error->ToString(), "trip.scn:5: unknown command 'jump'");
}

TEST(ScenarioSyntax, AnErrorNamesTheWholeFileEscaped) {
  // Longer than the 200 bytes at which quoted script text is cut. A file name is escaped in the
  // same way but is not shortened, so the tab becomes \t and all 300 d's remain.
  const std::string longName = std::string(300, 'd') + "/tab\there.scn";
  const auto r = scenario::ParseScript("jump\n", longName);
  ASSERT_TRUE(r.error);
  EXPECT_EQ(r.error->ToString(), std::string(300, 'd') + "/tab\\there.scn:1: unknown command 'jump'");
}

// Lines run top to bottom, so a variable read before any `let` stores it is a mistake in the file.
TEST(ScenarioSyntax, AVariableMustBeStoredBeforeItIsRead) {
  // The check belongs to ParseScript, which sees the lines in order, and it covers every command
  // that takes a comparison: expect, wait-until and expect-call. ParseLine on its own accepts
  // `$cash` without a `let`, as the table of good lines shows.
  const struct {
    const char* script;
    const char* error;  // empty: the script parses
  } cases[] = {
      {"let cash pref.totalCash\nexpect pref.totalCash == $cash - 40\n", ""},
      {"expect pref.totalCash == $cash\nlet cash pref.totalCash\n", "t.scn:1: no variable 'cash'"},
      {"let cash pref.totalCash\nwait-until pref.a > $fuel 1\n", "t.scn:2: no variable 'fuel'"},
      {"start\nexpect-call A.B == $x\n", "t.scn:2: no variable 'x'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const auto r = scenario::ParseScript(c.script, "t.scn");
    // A script expected to parse has no error text to compare, so the loop moves on before the
    // check that demands an error.
    if (!*c.error) {
      EXPECT_FALSE(r.error) << r.error->ToString();
      continue;
    }
    ASSERT_TRUE(r.error);
    EXPECT_NE(r.error->ToString().find(c.error), std::string::npos) << r.error->ToString();
  }
}

TEST(ScenarioSyntax, ScriptKeepsLineNumbersOfItsCommands) {
  const auto r = scenario::ParseScript("# header\nstart\n\n  wait 0.5\r\nexpect pref.a == 1", "t.scn");
  ASSERT_FALSE(r.error) << r.error->ToString();
  // Fatal, because the three commands are indexed right after it.
  ASSERT_EQ(r.script.commands.size(), 3u);
  EXPECT_EQ(r.script.commands[0].line, 2);
  EXPECT_EQ(r.script.commands[1].line, 4);
  EXPECT_EQ(r.script.commands[1].text, "wait 0.5");
  EXPECT_EQ(r.script.commands[2].line, 5);
  EXPECT_EQ(r.script.fileName, "t.scn");
}

}  // namespace
