/*
 * Tests parseFormDefinition, which reads a text description of nested object and inherited blocks
 * with typed properties into a DefinitionObject tree. The helpers render a tree as indented text,
 * one line for each object and property, with its kind and source line, so a test compares the
 * whole result as one string. The cases cover every value kind, joining string parts by adjacency
 * or '+', character codes turned into UTF-8, comments, CR LF and a byte order mark, number ranges,
 * and errors whose message starts with file and line.
 */
#include "platform/ui/FormDefinition.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace ui {
namespace {

const std::string kFile = "frmTest.form";

// Every parse passes the same file name, so the error test can check that the name appears in each
// message.
DefinitionObject parse(std::string_view text) {
  return parseFormDefinition(text, kFile);
}

// Only CR and LF are escaped, so a multi-line string stays on one dump line; quotes and NUL pass
// through unchanged.
std::string quoted(const std::string& s) {
  std::string out = "\"";
  for (const char c : s) {
    if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out + "\"";
}

// The whole tree as text, one line per object or property, so a test can compare it at once.
void dump(const DefinitionObject& obj, const std::string& indent, std::ostringstream& out) {
  out << indent << (obj.inherited ? "inherited " : "object ") << obj.name << ": " << obj.className
      << " @" << obj.line << "\n";
  for (const auto& p : obj.properties) {
    const DefinitionValue& v = p.value;
    out << indent << "  " << p.name << " @" << p.line << " = ";
    switch (v.kind) {
      case DefinitionValue::Kind::String:
        out << "str " << quoted(v.text);
        break;
      case DefinitionValue::Kind::Integer:
        out << "int " << v.integer;
        break;
      case DefinitionValue::Kind::Float:
        out << "float " << v.number;
        break;
      case DefinitionValue::Kind::Boolean:
        out << "bool " << (v.boolean ? "true" : "false");
        break;
      case DefinitionValue::Kind::Identifier:
        out << "ident " << v.text;
        break;
      // Set items print bare as identifiers, while string list items print quoted, so empty items
      // and items with spaces stay visible.
      case DefinitionValue::Kind::Set:
      case DefinitionValue::Kind::StringList:
        out << (v.kind == DefinitionValue::Kind::Set ? "set [" : "list [");
        for (size_t i = 0; i < v.items.size(); ++i) {
          out << (i ? ", " : "")
              << (v.kind == DefinitionValue::Kind::Set ? v.items[i] : quoted(v.items[i]));
        }
        out << "]";
        break;
    }
    out << "\n";
  }
  // Children come after all properties and are indented one more level, so the nesting shows in
  // the text; 'end' lines produce no output.
  for (const auto& child : obj.children) dump(child, indent + "  ", out);
}

std::string dump(const DefinitionObject& obj) {
  std::ostringstream out;
  dump(obj, "", out);
  return out.str();
}

const std::string kEveryKind = R"(object frmCities: TfrmCadCIDADES
  Left = 0
  Top = -12
  Color = $00FF80
  Ratio = 1.5
  Scale = -0.25
  Big = 1.5E3
  Caption = 'Cidades'#13'segunda'
  Hint = 'it''s a long text ' +
    'continued'
  Visible = TRUE
  Enabled = false
  Align = alClient
  Anchors = [akLeft, akTop]
  Options = []
  Font.Color = clWhite
  Items.Strings = (
    'one'
    'two')
  Lines.Strings = ()
  ClientEvents.ExtEvents.Strings = (
    'a'#10 'b' +
    'c')
  OnClick = btnSave_Click
  object pnTop: TUniPanel
    Align = alTop
    object lbl: TUniLabel
      Caption = ''
    end
  end
  OBJECT pnBottom: TUniPanel
    object LBL: TUniLabel
    End
  END
end
)";

TEST(FormDefinition, ParsesEveryValueKindAndNesting) {
  // Traced values: $00FF80 is 0xFF80, which is 65408, 1.5E3 prints as 1500, and
  // 'Cidades'#13'segunda' becomes one string with a CR inside. OBJECT, End and END read like their
  // lowercase forms, while names keep the case they were written in.
  EXPECT_EQ(dump(parse(kEveryKind)), R"(object frmCities: TfrmCadCIDADES @1
  Left @2 = int 0
  Top @3 = int -12
  Color @4 = int 65408
  Ratio @5 = float 1.5
  Scale @6 = float -0.25
  Big @7 = float 1500
  Caption @8 = str "Cidades\rsegunda"
  Hint @9 = str "it's a long text continued"
  Visible @11 = bool true
  Enabled @12 = bool false
  Align @13 = ident alClient
  Anchors @14 = set [akLeft, akTop]
  Options @15 = set []
  Font.Color @16 = ident clWhite
  Items.Strings @17 = list ["one", "two"]
  Lines.Strings @20 = list []
  ClientEvents.ExtEvents.Strings @21 = list ["a\n", "bc"]
  OnClick @24 = ident btnSave_Click
  object pnTop: TUniPanel @25
    Align @26 = ident alTop
    object lbl: TUniLabel @27
      Caption @28 = str ""
  object pnBottom: TUniPanel @31
    object LBL: TUniLabel @32
)");
}

// inherited may head the top object or any child, and dump shows it through the inherited flag.
TEST(FormDefinition, InheritedAtTheTopAndForAChild) {
  const auto form = parse(R"(inherited frmChild: TfrmChild
  Caption = 'Child'
  inherited pnTop: TUniPanel
    Height = 40
  end
  object btnExtra: TUniButton
  end
end)");
  EXPECT_EQ(dump(form), R"(inherited frmChild: TfrmChild @1
  Caption @2 = str "Child"
  inherited pnTop: TUniPanel @3
    Height @4 = int 40
  object btnExtra: TUniButton @6
)");
}

// Prepends the UTF-8 byte order mark and turns every LF into CR LF. The dump, line numbers
// included, must match the plain text, so neither change affects line counting.
TEST(FormDefinition, CrLfAndByteOrderMarkReadLikePlainLineFeeds) {
  std::string crlf = "\xEF\xBB\xBF";
  for (const char c : kEveryKind) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(dump(parse(crlf)), dump(parse(kEveryKind)));
}

// Comments with // or braces are skipped only outside strings. They may stand before the top
// object, after its end, between '+' and the next part, inside a string list, or before a property
// on the same line. Skipped comment lines still count, so Caption is @5.
TEST(FormDefinition, CommentsAreSkippedOutsideStrings) {
  const auto form = parse(R"(// leading comment
object A: T // trailing
  { a brace comment
    over lines }
  Caption = 'not // a comment' // a real one
  Hint = '{ not a comment }'{ inline }
  Text = 'a' + // between the parts
    { here too } 'b'
  { } Top = 2
  Items.Strings = ( // opened
    'x' { an item's note }
    'y')
end
// after the end
{ also
  after }
)");
  EXPECT_EQ(dump(form), R"(object A: T @2
  Caption @5 = str "not // a comment"
  Hint @6 = str "{ not a comment }"
  Text @7 = str "ab"
  Top @9 = int 2
  Items.Strings @10 = list ["x", "y"]
)");
}

TEST(FormDefinition, StringPartsJoinWhenAdjacentOrByPlus) {
  struct Case {
    std::string value, expected;
  };
  // #13#10 give CR and LF, a doubled quote inside a string is one quote, and #$41 is a hex code
  // giving 'A'. '+' may end or begin a line with blank lines between parts, and #0 gives a real
  // NUL byte.
  const std::vector<Case> cases = {
      {"'a'#13#10'b'", "a\r\nb"},
      {"'it''s'", "it's"},
      {"''''", "'"},
      {"#65#66", "AB"},
      {"'a'+'b'", "ab"},
      {"'a' + #66 + 'c'", "aBc"},
      {"'a' +\n  'b' +\n\n  'c'", "abc"},
      {"'a'\n  + 'b'", "ab"},
      {"'x'#$41", "xA"},
      {"#0", std::string(1, '\0')},
  };
  for (const auto& c : cases) {
    // A second property follows each value, so the test also checks that joining stops there and
    // does not swallow After.
    const auto form = parse("object A: T\n  S = " + c.value + "\n  After = 1\nend");
    ASSERT_EQ(form.properties.size(), 2u) << c.value;
    EXPECT_EQ(form.properties[0].value.kind, DefinitionValue::Kind::String) << c.value;
    EXPECT_EQ(form.properties[0].value.text, c.expected) << c.value;
  }
}

TEST(FormDefinition, NumbersAndTheirKinds) {
  using Kind = DefinitionValue::Kind;
  struct Case {
    std::string value;
    Kind kind;
    long long integer;
    double number;
  };
  // Hex after $ may mix letter cases and take a leading minus, and the whole signed 64-bit range
  // is accepted. A dot or an exponent makes the value Float and leaves integer at 0, while an
  // Integer leaves number at 0.
  const std::vector<Case> cases = {
      {"0", Kind::Integer, 0, 0},
      {"-12", Kind::Integer, -12, 0},
      {"$FF", Kind::Integer, 255, 0},
      {"$00ff00FF", Kind::Integer, 0xFF00FF, 0},
      {"-$10", Kind::Integer, -16, 0},
      {"9223372036854775807", Kind::Integer, 9223372036854775807LL, 0},
      {"-9223372036854775808", Kind::Integer, -9223372036854775807LL - 1, 0},
      {"1.5", Kind::Float, 0, 1.5},
      {"-0.25", Kind::Float, 0, -0.25},
      {"1.5E3", Kind::Float, 0, 1500},
      {"2e-2", Kind::Float, 0, 0.02},
      {"1E+2", Kind::Float, 0, 100},
  };
  for (const auto& c : cases) {
    const auto form = parse("object A: T\n  N = " + c.value + "\nend");
    const DefinitionValue& v = form.properties.at(0).value;
    EXPECT_EQ(v.kind, c.kind) << c.value;
    EXPECT_EQ(v.integer, c.integer) << c.value;
    EXPECT_DOUBLE_EQ(v.number, c.number) << c.value;
  }
}

TEST(FormDefinition, VeryLongStringJoinedAcrossManyLines) {
  // Builds a string list whose middle item, and then a Hint property, are each 2000 quoted parts
  // joined by ' +' across lines, with doubled quotes and a non-ASCII letter in every part.
  // joined.substr(9) drops the nine characters of "  Hint = " so the same parts become a list
  // item.
  std::string text = "object A: T\n  Sql = (\n    'first'\n";
  std::string expected;
  const int parts = 2000;
  std::string joined = "  Hint = ";
  for (int i = 0; i < parts; ++i) {
    const std::string chunk = "part " + std::to_string(i) + " with a 'quote' and é; ";
    std::string escaped;
    for (const char c : chunk) escaped += c == '\'' ? std::string("''") : std::string(1, c);
    joined += "'" + escaped + "'" + (i + 1 < parts ? " +\n    " : "\n");
    expected += chunk;
  }
  // The same long text as an item of a string list, between two short items.
  text += "    " + joined.substr(9) + "    'last')\n" + joined + "  Top = 7\nend\n";
  const auto form = parse(text);
  ASSERT_EQ(form.properties.size(), 3u);
  const auto& list = form.properties[0].value;
  ASSERT_EQ(list.items.size(), 3u);
  EXPECT_EQ(list.items[0], "first");
  EXPECT_EQ(list.items[1], expected);
  EXPECT_EQ(list.items[2], "last");
  EXPECT_EQ(form.properties[1].value.text, expected);
  EXPECT_EQ(form.properties[1].line, 5 + parts);
  EXPECT_EQ(form.properties[2].line, 5 + 2 * parts);
}

TEST(FormDefinition, Utf8TextStaysIntactAndCodesBecomeUtf8) {
  struct Case {
    std::string value, expected;
  };
  // Raw UTF-8 passes through untouched, and each #n code is a code point written out as UTF-8. So
  // #233 and #$E9 both give é, #128512 gives a four-byte character, and a high then low surrogate
  // written as two codes joins into one code point. #1114111 is the highest code point accepted.
  const std::vector<Case> cases = {
      {"'ação ñ 日本 😀'", "ação ñ 日本 😀"},
      {"#233", "é"},
      {"'caf'#233' crème'", "café crème"},
      {"#$E9", "é"},
      {"#8364", "€"},
      {"#128512", "😀"},
      {"#55357#56832", "😀"},  // a UTF-16 surrogate pair
      {"#1114111", "\xF4\x8F\xBF\xBF"},
  };
  for (const auto& c : cases) {
    const auto form = parse("object A: T\n  Caption = " + c.value + "\nend");
    EXPECT_EQ(form.properties.at(0).value.text, c.expected) << c.value;
  }
}

// Children with the same name in different letter case are accepted under different parents. The
// error cases show that a name differing only in case is a duplicate under one parent, for object
// and inherited alike.
TEST(FormDefinition, ChildNamesNeedOnlyBeUniqueWithinTheirParent) {
  const auto form = parse(R"(object A: T
  object p1: TPanel
    object lbl: TLabel
    end
  end
  object p2: TPanel
    object LBL: TLabel
    end
  end
end)");
  ASSERT_EQ(form.children.size(), 2u);
  EXPECT_EQ(form.children[1].children.at(0).name, "LBL");
}

TEST(FormDefinition, ErrorsNameTheFileTheLineAndTheProblem) {
  struct Case {
    std::string text;
    int line;
    std::string words;
  };
  const std::vector<Case> cases = {
      // missing end
      {"object A: T\n  Left = 1\n", 2, "unexpected end of file"},
      {"object A: T\n  object B: T\n  end\n", 3, "'end' expected for object 'A'"},
      {"object A: T\n  Items.Strings = (\n    'a'", 3, "unexpected end of file"},
      {"object A: T\n  Anchors = [akLeft,\n", 2, "unexpected end of file"},
      {"", 1, "'object' or 'inherited' expected"},
      {"// nothing but a comment\n", 1, "end of file"},
      // strings
      {"object A: T\n  Caption = 'abc\nend\n", 2, "unterminated string"},
      {"object A: T\n  Caption = 'abc\r\nend\r\n", 2, "unterminated string"},
      {"object A: T\n  Caption = 'abc", 2, "unterminated string"},
      {"object A: T\n  Items.Strings = (\n    'a\n  )\nend", 3, "unterminated string"},
      {"object A: T\n  Caption = 'a' +\n  Top = 1\nend", 2, "string expected after '+'"},
      {"object A: T\n  Caption = 'a' +", 2, "unexpected end of file"},
      {"object A: T\n  Caption = '\xE9t\xE9'\nend", 2, "UTF-8"},
      // character codes
      {"object A: T\n  Caption = #xyz\nend", 2, "bad character code '#xyz'"},
      {"object A: T\n  Caption = 'a'#\nend", 2, "bad character code"},
      {"object A: T\n\n  Caption = #1114112\nend", 3, "bad character code"},
      {"object A: T\n  Caption = #$110000\nend", 2, "bad character code"},
      {"object A: T\n  Caption = #99999999999999999999\nend", 2, "bad character code"},
      {"object A: T\n  Caption = #13abc\nend", 2, "bad character code"},
      {"object A: T\n  Caption = #55296'x'\nend", 2, "bad character code"},
      {"object A: T\n  Caption = #56832#55357\nend", 2, "bad character code"},
      // properties and values
      {"object A: T\n  Left 5\nend", 2, "'=' expected after property name 'Left'"},
      {"object A: T\n  Left\n  = 5\nend", 2, "'=' expected"},
      {"object A: T\n  Left =\n  Top = 1\nend", 2, "value expected"},
      {"object A: T\n  Left =", 2, "value expected"},
      {"object A: T\n  DataSource = dm.dsCities\nend", 2, "value expected"},
      {"object A: T\n  Columns = <\n  >\nend", 2, "value expected"},
      {"object A: T\n  Left = =\nend", 2, "value expected"},
      {"object A: T\n  Anchors = [akLeft akTop]\nend", 2, "']' or ',' expected in a set"},
      {"object A: T\n  Anchors = [akLeft; akTop]\nend", 2, "']' or ',' expected"},
      {"object A: T\n  Anchors = [akLeft,]\nend", 2, "identifier expected in a set"},
      {"object A: T\n  Anchors = [1, 2]\nend", 2, "identifier expected"},
      {"object A: T\n  Items.Strings = ( 'a' b )\nend", 2, "')' expected in a string list"},
      {"object A: T\n  Items.Strings = (\n    'a'\nend", 4, "')' expected"},
      {"object A: T\n  Items.Strings = ( 1 )\nend", 2, "')' expected"},
      // numbers
      {"object A: T\n  Left = 12abc\nend", 2, "invalid number '12abc'"},
      {"object A: T\n  Left = 1.\nend", 2, "invalid number"},
      {"object A: T\n  Left = 1.5E\nend", 2, "invalid number"},
      {"object A: T\n  Left = 1..2\nend", 2, "invalid number"},
      {"object A: T\n  Left = -\nend", 2, "invalid number"},
      {"object A: T\n  Left = $\nend", 2, "invalid number"},
      {"object A: T\n  Left = $XYZ\nend", 2, "invalid number"},
      {"object A: T\n  Left = 9223372036854775808\nend", 2, "invalid number"},
      {"object A: T\n  Left = 1e999\nend", 2, "invalid number"},
      // object structure
      {"frame A: T\nend", 1, "'object' or 'inherited' expected"},
      {"end", 1, "'object' or 'inherited' expected"},
      {"object A: T\n  Left = 1\n  'x'\nend", 3, "'end' expected"},
      {"object A: T\n  5 = 1\nend", 2, "'end' expected"},
      {"object A: T\n  Left = 1 ;\nend", 2, "'end' expected"},
      {"object A T\nend", 1, "':' expected after the object name 'A'"},
      {"object A\n  : T\nend", 1, "':' expected"},
      {"object : T\nend", 1, "name expected after 'object'"},
      {"object\n  A: T\nend", 1, "name expected after 'object'"},
      {"Inherited : T\nend", 1, "name expected after 'inherited'"},
      {"object a.b: T\nend", 1, "name expected"},
      {"object A:\n  Left = 1\nend", 1, "class name expected"},
      {"object A: 5\nend", 1, "class name expected"},
      {"object A: T\nend\nobject B: T\nend", 3, "text after the top object"},
      {"object A: T\nend\n\n  x", 4, "text after the top object"},
      {"object A: T\n  object B: T\n  end\nend\nend", 5, "text after the top object"},
      {"Left = 1\nobject A: T\nend", 1, "property line outside any object"},
      {"object A: T\n  object Btn: T\n  end\n  object bTN: T\n  end\nend", 4,
       "duplicate child name 'bTN'"},
      {"object A: T\n  object B: T\n  end\n  inherited b: T\n  end\nend", 4, "duplicate"},
      // comments
      {"object A: T\n  { never closed\nend", 2, "unterminated '{' comment"},
  };
  // Parsing must throw DefinitionError whose file() and line() match the case; a parse that
  // returns at all counts as a failure.
  for (const auto& c : cases) {
    try {
      parse(c.text);
      ADD_FAILURE() << "no error for: " << c.text;
    } catch (const DefinitionError& e) {
      const std::string what = e.what();
      EXPECT_EQ(e.file(), kFile) << c.text;
      EXPECT_EQ(e.line(), c.line) << what;
      // rfind from position 0 can only match at the start, so this checks that the message begins
      // with "frmTest.form:<line>: ".
      EXPECT_EQ(what.rfind(kFile + ":" + std::to_string(c.line) + ": ", 0), 0u) << what;
      EXPECT_NE(what.find(c.words), std::string::npos) << what;
    }
  }
}

}  // namespace
}  // namespace ui
