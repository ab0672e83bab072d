// Form definitions: the text files that describe a form's or a frame's
// components and their properties, parsed once per process.
//
//   object frmCities: TfrmCadCIDADES
//     Left = 0
//     Caption = 'Cidades'#13'segunda linha'
//     Hint = 'a long text ' +
//       'continued'
//     Anchors = [akLeft, akTop]
//     Items.Strings = (
//       'one'
//       'two')
//     OnClick = btnSaveRegClick
//     object pnTop: TUniPanel
//       Align = alTop
//     end
//   end
//
// A file holds one top object. "inherited name: TClass" (at the top or for a
// child) extends the definition of the base class: properties are set again,
// children are changed by name, new children are added. Values are strings
// ('...', '' for a quote, #nn character codes, joined with +), integers,
// floats, True/False, identifiers, sets [a, b] and string lists ( ... ).
// Property names may be dotted (Font.Color, Items.Strings).
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ui {

struct DefinitionValue {
  enum class Kind { String, Integer, Float, Boolean, Identifier, Set, StringList };
  Kind kind = Kind::String;
  std::string text;                // String and Identifier (UTF-8)
  long long integer = 0;           // Integer
  double number = 0;               // Float
  bool boolean = false;            // Boolean
  std::vector<std::string> items;  // Set (identifiers) and StringList (strings)
};

struct DefinitionProperty {
  std::string name;  // as written, possibly dotted
  DefinitionValue value;
  int line = 0;
};

struct DefinitionObject {
  bool inherited = false;  // "inherited" instead of "object"
  std::string name;
  std::string className;
  std::vector<DefinitionProperty> properties;  // in file order
  std::vector<DefinitionObject> children;      // in file order
  int line = 0;
};

// A definition error: the message names the file and the line.
class DefinitionError : public std::runtime_error {
 public:
  DefinitionError(const std::string& file, int line, const std::string& what);
  const std::string& file() const { return file_; }
  int line() const { return line_; }

 private:
  std::string file_;
  int line_;
};

// Parses one definition text; fileName is used in error messages.
DefinitionObject parseFormDefinition(std::string_view text, const std::string& fileName);

}  // namespace ui
