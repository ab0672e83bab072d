// Free routines the screens, the layout passes and the service data module use
// around the browser and the data: field type tests, HTML colour conversions,
// text filters, word capitalisation, screen classes found by the end of their
// name, a combo box filled with the files of a folder, and PNG to JPEG
// conversion.
//
// None of them keeps state. The module also offers strToken, strTokenCount and
// varIIF (the very routines of Strings.h, reached through this header) and
// the number-to-words routine of NumberToWords.h.
#pragma once

#include <string>
#include <string_view>

#include "core/NumberToWords.h"
#include "core/Strings.h"
#include "platform/base/Colors.h"
#include "platform/data/Value.h"

namespace ui {
struct ClassInfo;
class ComboBox;
}  // namespace ui

namespace core {

// ---- field types ----
// The data layer has no ftLongWord and no ftTimeStampOffset; every other type
// the tests name is one of data::FieldType.

bool DataTypeIsInt(data::FieldType pDtype);       // small, integer, auto-increment, large
bool DataTypeIsFloat(data::FieldType pDtype);     // float, currency, BCD, FMTBcd, single
bool DataTypeIsNumber(data::FieldType pDtype);    // the two above and ftWord
bool DataTypeIsString(data::FieldType pDtype);    // strings and memos, wide or not
bool DataTypeIsDateTime(data::FieldType pDtype);  // date, time, date-time, time stamp

// Lower-case type names, compared exactly: "ftinteger", "bigint", "ftmemo", ...
bool DataTypeStrIsNumber(std::string_view pDtype);
bool DataTypeStrIsString(std::string_view pDtype);
bool DataTypeStrIsDateTime(std::string_view pDtype);

// ---- colours ----

// "#RRGGBB" as a colour value. A text that does not start with "#" is the
// no-colour value clNone; a "#" text whose digits are not hexadecimal gives
// aDefault. Never throws.
base::Color ov_HtmlToColor(std::string_view s, base::Color aDefault);

// "#RRGGBB" in upper case for a colour of the RGB range. Values wider than six
// hexadecimal digits (system colours, clNone) are rearranged the same way and
// mean nothing in a browser.
std::string ColorToHtml(base::Color Clr);

// The HTML colour of a colour name ("clWhite") or colour text ("$00FF0000",
// a decimal number). A text the colour parser does not know gives the HTML
// colour of aDefault: a theme with a bad value must not stop the session.
std::string GetWebColor(std::string_view pColor, base::Color aDefault = 0x000000);

// ---- text filters ----

// Every carriage return and every line feed becomes one blank.
std::string RemoveLineBreaks(std::string_view InputText);
// Only the characters "0" to "9", in order.
std::string ReturnNumbers(std::string_view pText);
// Only "A" to "Z" and "a" to "z", in order; accented letters go too.
std::string ReturnLetters(std::string_view pText);
// Without any of "-.,:;<>/|\()[]{}_#".
std::string StrTokenClear(std::string_view pText);
// "&", "º", "ª" and, with pRemoveAccents, the accented Portuguese letters each
// become "_", so that the text can name a database object.
std::string StrTokenClearSql(std::string_view pText, bool pRemoveAccents);
// Lower case, with the first letter and every letter after a blank, "(",
// ")", "[" or "]" in upper case. Only the first 255 characters are walked for
// capitals; captions are shorter.
std::string ov_StrCaptalize(std::string_view pStr);

// ---- classes, files, pictures ----

// The first class, in the order the program registered its classes, whose
// name ends with Name (case ignored); null when none does or Name is empty.
const ui::ClassInfo* FindAnyClass(std::string_view Name);

// Fills pCbx with the names of the entries of pFolder that match the patterns
// of pFiletypes ("*.gif;*.svg;"): each distinct pattern once, in list order,
// names in name order within a pattern; then selects the first item. Patterns
// match file names only (case ignored), never a path, so a pattern cannot
// reach outside pFolder. pFolder must be a folder of the program's own, never
// a text from the browser. A missing folder leaves the combo box empty.
void ov_ComboBoxGetFiles(ui::ComboBox& pCbx, const std::string& pFolder,
                         std::string_view pFiletypes);

// Writes the PNG picture Source as a JPEG file Dest with the compression
// quality Quality (1 to 100; outside values are taken as the nearest end).
// Transparent parts come out white. Throws std::runtime_error when Source
// cannot be read as a PNG or Dest cannot be written.
void ov_ConvertPNGToJPG(const std::string& Source, const std::string& Dest, int Quality);

}  // namespace core
