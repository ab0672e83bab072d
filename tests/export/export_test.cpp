// Dataset exports, each format read back: CSV byte for byte; HTML and XML
// through a small well-formedness-checking parser that decodes the cells;
// the workbook by unzipping its sheet (central directory + raw inflate) and
// reading cell types, values and number formats.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

#include "platform/data/Connection.h"
#include "platform/data/ForwardCursor.h"
#include "platform/data/MemTable.h"
#include "platform/data/Query.h"
#include "platform/data/export/GridExport.h"
#include "tests/export/ZipMember.h"

namespace {

namespace fs = std::filesystem;
using data::DateTime;
using data::Decimal;
using data::FieldDef;
using data::FieldType;
using data::MemTable;
using data::Value;
using namespace data::exporting;

using Table = std::vector<std::vector<std::string>>;

// Every CSV expectation below begins with these bytes, so the exporter must write them before the
// title row.
constexpr std::string_view kBom = "\xEF\xBB\xBF";
// The UTF-8 encoding of U+FFFD, which the odd-text test expects in place of bytes that are not
// UTF-8 and of control characters in markup and the workbook.
constexpr std::string_view kFffd = "\xEF\xBF\xBD";
// Tests that must hold for every format loop over this array, so a format left out here is not
// covered by them.
constexpr ExportFormat kAllFormats[] = {ExportFormat::Xlsx, ExportFormat::Html, ExportFormat::Xml,
                                        ExportFormat::Csv};

// Binary mode keeps CR LF pairs and the leading bytes exactly as written, which the byte-for-byte
// CSV comparisons need; a file that cannot be opened reads as an empty string.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Checks only the byte structure: the lead byte fixes the sequence length, and every following
// byte must have the form 10xxxxxx. For example, C3 A9 has C3 >> 5 == 6, so its length is 2, and
// A9 & 0xC0 == 0x80 passes.
bool validUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    // Lead-byte patterns: 0xxxxxxx gives 1 byte, 110xxxxx gives 2, 1110xxxx gives 3, 11110xxx
    // gives 4; anything else, including a stray continuation byte, gives 0.
    std::size_t len = c < 0x80         ? 1
                      : (c >> 5) == 6  ? 2
                      : (c >> 4) == 14 ? 3
                      : (c >> 3) == 30 ? 4
                                       : 0;
    // A lead byte that announces more bytes than remain fails here, before the continuation loop
    // would index past the end.
    if (len == 0 || i + len > s.size()) return false;
    for (std::size_t k = 1; k < len; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += len;
  }
  return true;
}

// ---- the sample dataset ----------------------------------------------------

std::unique_ptr<MemTable> makeTable(const std::vector<FieldDef>& defs,
                                    const std::vector<std::vector<Value>>& rows) {
  // Field definitions must all be added before CreateDataSet. Each row is appended and posted in
  // turn, and its values are set by position, so a row shorter than the definitions leaves its
  // last fields unset.
  auto t = std::make_unique<MemTable>();
  for (const FieldDef& d : defs) t->AddFieldDef(d);
  t->CreateDataSet();
  for (const auto& row : rows) {
    t->Append();
    // A default-constructed Value is how the rows below ask for a null.
    for (std::size_t i = 0; i < row.size(); ++i) t->Fields(static_cast<int>(i)).SetValue(row[i]);
    t->Post();
  }
  // Leaves the table on its first record, the position that tests which never call SetRecNo start
  // from.
  t->First();
  return t;
}

// Row 3 uses this id so that the workbook must write it as text (cell A4 below) to keep every
// digit.
constexpr std::int64_t kBigId = 9007199254740993;  // 2^53 + 1: no double holds it

std::unique_ptr<MemTable> sample() {
  // Three rows cover quoting, formula-like texts, a leap day, a negative decimal and nulls. The
  // last row has nulls in amount, ratio, born and active, and the only note.
  return makeTable({{"id", FieldType::ftInteger},
                    {"amount", FieldType::ftBCD, 0, 18, 2},
                    {"ratio", FieldType::ftFloat},
                    {"name", FieldType::ftString, 80},
                    {"formula", FieldType::ftString, 80},
                    {"born", FieldType::ftDate},
                    {"active", FieldType::ftBoolean},
                    {"note", FieldType::ftString, 80}},
                   {
                       {std::int64_t{1}, Decimal(1250, 2), 0.25, "Zoë \"quoted\" <&>", "=1+1",
                        DateTime::Date(2024, 2, 29), true, Value{}},
                       {std::int64_t{-7}, Decimal(-310, 2), 1.5, "Ça; va\r\nbien", "@SUM(A1)",
                        DateTime::Date(1999, 12, 31), false, Value{}},
                       {kBigId, Value{}, Value{}, "plain", "-2+3", Value{}, Value{}, "x"},
                   });
}

std::vector<ExportColumn> sampleColumns() {
  // Each entry is title, field name, alignment and width in pixels, with an optional text
  // function. Entries that omit the alignment get the default, which the workbook test shows to be
  // left.
  std::vector<ExportColumn> cols = {
      {"Id", "id", Alignment::Right, 50},
      {"Amount", "amount", Alignment::Right, 140},
      {"Ratio", "ratio"},
      {"Name <n>", "name", Alignment::Left, 200},
      {"Formula", "formula"},
      {"Born", "born", Alignment::Center},
      {"Active", "active"},
      {"Note", "note"},
      // A text of its own for a field's column: the workbook gets the text.
      {"Tag", "id", Alignment::Left, 0,
       [](const data::DataSet& ds) { return "#" + ds.FieldByName("id").AsString(); }},
      {"Hidden", "id"},
  };
  // Marks the tenth column invisible, so every format shows nine titles and column J stays empty
  // in the workbook.
  cols.back().visible = false;
  return cols;
}

// What every format shows of the sample: the title row, then the rows.
const Table kSampleTexts = {
    {"Id", "Amount", "Ratio", "Name <n>", "Formula", "Born", "Active", "Note", "Tag"},
    {"1", "12.5", "0.25", "Zoë \"quoted\" <&>", "=1+1", "2024-02-29", "True", "", "#1"},
    {"-7", "-3.1", "1.5", "Ça; va\r\nbien", "@SUM(A1)", "1999-12-31", "False", "", "#-7"},
    {"9007199254740993", "", "", "plain", "-2+3", "", "", "x", "#9007199254740993"},
};

class ExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep concurrent runs and different tests from sharing a
    // directory.
    dir_ = fs::temp_directory_path() /
           ("export_test_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears anything left by an earlier run that stopped before TearDown.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // One fixed file per format, so a second export of the same format in a test overwrites the
  // first.
  fs::path path(ExportFormat f) const { return dir_ / ("out" + std::string(exportExtension(f))); }

  std::string exportToString(data::DataSet& ds, const std::vector<ExportColumn>& cols,
                             ExportFormat f, const ExportOptions& options = {}) {
    // Uses the default options unless the caller passes its own; the separator and title tests do.
    exportDataSet(ds, cols, f, path(f), options);
    return readFile(path(f));
  }

  fs::path dir_;
};

// Records of a CSV text: line ends outside quoted fields.
std::size_t csvRecords(std::string_view csv) {
  // Each quote toggles the quoted state, so a doubled quote inside a field toggles twice and
  // leaves it unchanged. In the sample, the CR LF inside "Ça; va\r\nbien" falls inside quotes and
  // is not counted, giving 4 records.
  std::size_t records = 0;
  bool quoted = false;
  for (std::size_t i = 0; i < csv.size(); ++i) {
    if (csv[i] == '"') quoted = !quoted;
    if (!quoted && csv.substr(i, 2) == "\r\n") ++records;
  }
  return records;
}

// ---- a small markup reader ---------------------------------------------------

// Reads HTML or XML as written by the exporter and collects the cells of
// rowTag elements (the text of each cellTags element). Returns what is wrong
// with the markup: an unclosed or crossed tag, an unquoted attribute, a raw
// '<' or a bare '&' in text, an unknown entity. Comments are not expected.
struct Markup {
  // One entry per rowTag element, each holding the decoded texts of its cells in order.
  Table rows;
  // Grows in step with rows, one name per cell; a cell without a name attribute gets "".
  std::vector<std::vector<std::string>> names;  // the cells' name attributes
  // Holds only the first problem found, with the position where it was noticed.
  std::string error;
};

// Copies the text and replaces named and numeric references. Unknown entities and non-ASCII
// references are recorded in error, but decoding goes on; a '&' with no later ';' ends it early.
// For example, "&#13;" gives a CR byte and "&#x9;" gives a tab.
std::string decodeEntities(std::string_view s, std::string& error) {
  static const std::map<std::string, std::string, std::less<>> kNamed = {
      {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}};
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Element text is cut at each '<' by readMarkup, so this fires for attribute values and for
    // the cell values readSheet passes in.
    if (s[i] == '<') error = "raw '<' in text";
    if (s[i] != '&') {
      out += s[i];
      continue;
    }
    const std::size_t end = s.find(';', i);
    if (end == s.npos) {
      error = "bare '&'";
      return out;
    }
    const std::string_view name = s.substr(i + 1, end - i - 1);
    if (!name.empty() && name[0] == '#') {
      const bool hex = name.size() > 1 && name[1] == 'x';
      const unsigned long cp =
          std::stoul(std::string(name.substr(hex ? 2 : 1)), nullptr, hex ? 16 : 10);
      // A reference is appended as a single byte, which is exact only below 0x80, so anything
      // above is flagged instead of decoded.
      if (cp >= 0x80) error = "non-ASCII character reference";
      out += static_cast<char>(cp);
    } else if (auto it = kNamed.find(name); it != kNamed.end()) {
      out += it->second;
    } else {
      error = "unknown entity &" + std::string(name) + ";";
    }
    // Moves to the ';'; the loop's increment then steps past it.
    i = end;
  }
  return out;
}

Markup readMarkup(std::string_view doc, std::string_view rowTag,
                  const std::set<std::string, std::less<>>& cellTags,
                  const std::set<std::string, std::less<>>& voidTags = {}) {
  // Works in one pass: the text up to the next '<' is decoded, then the tag is handled. A stack of
  // open names catches crossed and unclosed tags. rowTag starts a new row, and a cellTags start
  // tag gathers text until its own end tag. voidTags such as HTML meta and col are never pushed.
  // The loop stops at the first error.
  Markup m;
  // An XML reader turns a raw CR into LF, and tab or LF in an attribute into
  // a space: values must carry them as references.
  const bool xml = doc.starts_with("<?xml");
  if (xml && doc.find('\r') != doc.npos) m.error = "raw CR in XML";
  std::vector<std::string> open;
  bool inCell = false;
  std::string cell;
  std::size_t i = 0;
  // Reports the current i, which by then points past the tag or text being checked.
  auto fail = [&](std::string e) {
    if (m.error.empty()) m.error = std::move(e) + " at " + std::to_string(i);
  };
  while (i < doc.size() && m.error.empty()) {
    const std::size_t lt = doc.find('<', i);
    std::string err;
    const std::string text = decodeEntities(doc.substr(i, lt == doc.npos ? doc.npos : lt - i), err);
    if (!err.empty()) fail(err);
    // Text between tags outside any cell, such as the newlines between elements, is dropped. Text
    // of elements nested in a cell is joined into that cell.
    if (inCell) cell += text;
    if (lt == doc.npos) break;
    i = lt;
    const std::size_t gt = doc.find('>', lt);
    if (gt == doc.npos) {
      fail("unterminated tag");
      break;
    }
    std::string_view tag = doc.substr(lt + 1, gt - lt - 1);
    i = gt + 1;
    // Comments also start with "!" and would be skipped here without any check of their content.
    if (tag.starts_with("?") || tag.starts_with("!")) continue;  // declaration, DOCTYPE
    if (tag.starts_with("/")) {
      const std::string name(tag.substr(1));
      // An end tag must match the innermost open element; for example, <a><b></a> fails at </a>.
      if (open.empty() || open.back() != name) {
        fail("unexpected </" + name + ">");
        break;
      }
      open.pop_back();
      // The end of a cell hands its gathered text to the current row. The start tag already made
      // sure that a row exists.
      if (cellTags.count(name)) {
        m.rows.back().push_back(cell);
        inCell = false;
      }
      continue;
    }
    // In "<x/>" the slash is removed, so the name and the attributes parse the same as in "<x>".
    const bool selfClosing = tag.ends_with("/");
    if (selfClosing) tag.remove_suffix(1);
    const std::size_t sp = tag.find(' ');
    const std::string name(tag.substr(0, sp));
    // Attributes: name="value" pairs.
    std::map<std::string, std::string> attrs;
    std::string_view rest = sp == tag.npos ? std::string_view{} : tag.substr(sp);
    while (!rest.empty()) {
      while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
      if (rest.empty()) break;
      const std::size_t eq = rest.find('=');
      // Only name="value" is accepted, so single-quoted or bare values fail.
      if (eq == rest.npos || eq + 1 >= rest.size() || rest[eq + 1] != '"') {
        fail("unquoted attribute in <" + name + ">");
        break;
      }
      // The value ends at the next double quote, so a raw quote inside a value cuts it short, and
      // the rest then fails as an unquoted attribute.
      const std::size_t close = rest.find('"', eq + 2);
      if (close == rest.npos) {
        fail("unterminated attribute");
        break;
      }
      const std::string_view raw = rest.substr(eq + 2, close - eq - 2);
      // An XML reader would turn these into spaces, so a title holding a tab or LF must reach the
      // file as character references.
      if (xml && raw.find_first_of("\t\n") != raw.npos) fail("raw tab or LF in an attribute");
      attrs[std::string(rest.substr(0, eq))] = decodeEntities(raw, err);
      if (!err.empty()) fail(err);
      rest.remove_prefix(close + 1);
    }
    if (name == rowTag) {
      // rows and names are pushed together so their back() entries always belong to the same row.
      m.rows.emplace_back();
      m.names.emplace_back();
    }
    if (cellTags.count(name)) {
      if (m.rows.empty()) fail("cell outside a row");
      // operator[] gives "" when the cell has no name attribute; HTML cells have none.
      m.names.back().push_back(attrs["name"]);
      inCell = true;
      cell.clear();
    }
    // Self-closing and void elements have no end tag, so pushing them would leave them open
    // forever.
    if (!selfClosing && !voidTags.count(name)) open.push_back(name);
  }
  // Reports the innermost element still open at the end of the document.
  if (m.error.empty() && !open.empty()) m.error = "<" + open.back() + "> never closed";
  return m;
}

// The attribute's value in a start tag's text, or "".
std::string attr(std::string_view tag, std::string_view name) {
  // The leading space and the trailing =" keep one name from matching the tail of another, and a
  // name from matching text inside a value. For example, attr(`<c r="B2" s="3"`, "s") gives "3".
  // The value comes back without entity decoding.
  const std::string key = " " + std::string(name) + "=\"";
  const std::size_t at = tag.find(key);
  if (at == tag.npos) return {};
  const std::size_t from = at + key.size();
  return std::string(tag.substr(from, tag.find('"', from) - from));
}

// The elements <name ...> in order, each as its whole text up to its end tag
// (or its own end when it closes itself).
std::vector<std::string_view> elements(std::string_view xml, std::string_view name) {
  std::vector<std::string_view> out;
  const std::string open = "<" + std::string(name), close = "</" + std::string(name) + ">";
  // The character after "<name" must end the name, so a search for "c" skips "<col" and
  // "<cellXfs", and a search for "font" skips "<fonts".
  for (std::size_t at = xml.find(open); at != xml.npos; at = xml.find(open, at + 1)) {
    const char next = xml.at(at + open.size());
    if (next != ' ' && next != '>' && next != '/') continue;
    const std::size_t gt = xml.find('>', at);
    // A self-closing element ends at its '>'. Any other ends at the first matching end tag after
    // it, which is right only while an element never contains one of the same name.
    const std::size_t end = xml[gt - 1] == '/' ? gt + 1 : xml.find(close, at) + close.size();
    out.push_back(xml.substr(at, end - at));
  }
  return out;
}

// A text cell's _xHHHH_ sequences as the characters they code, the way a
// spreadsheet program reads them.
std::string decodeExcelCodes(const std::string& s) {
  // Matches only '_', 'x', exactly four hex digits and '_'. For example, "_x005F_x0041_" decodes
  // "_x005F_" to '_' and copies "x0041_" as it is, giving "_x0041_". This is how a text that
  // already looks like a code survives.
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (i + 7 <= s.size() && s.compare(i, 2, "_x") == 0 && s[i + 6] == '_' &&
        s.find_first_not_of("0123456789abcdefABCDEF", i + 2) == i + 6) {
      const auto cp = std::stoul(s.substr(i + 2, 4), nullptr, 16);
      // Codes are appended as one byte, which is right only for ASCII; the export is not expected
      // to code anything higher.
      if (cp >= 0x80) ADD_FAILURE() << "unexpected code " << cp;
      out += static_cast<char>(cp);
      // Together with the loop's increment, this skips the seven characters of the code.
      i += 6;
    } else {
      out += s[i];
    }
  }
  return out;
}

struct Cell {
  std::string type;   // the t attribute: "" or "n" for numbers
  std::string value;  // <v> or the inline string's <t>, decoded
  // Found through the cell's style: xf, then numFmtId, then the format code. Id 0 is "General"; an
  // id that has no numFmt element in the styles gives "".
  std::string numFormat;
  // True when the cell style's font has a <b/> element.
  bool bold = false;
  std::string align;  // horizontal alignment, "" when general
};

// The workbook's first sheet as cells by reference ("B2"), with each cell's
// number format and font weight looked up in the styles.
struct Sheet {
  // Keyed by the r attribute, so a lookup such as find("H2") reports whether the exporter wrote
  // that cell at all.
  std::map<std::string, Cell> cells;
  // Counts the <row> elements, the title row included.
  std::size_t rowCount = 0;
  // The raw sheet XML, kept for searches such as "<f>" and the <col> widths.
  std::string xml;
};

// Unzips the sheet and the styles, then builds three lookups from the styles: format id to format
// code, font index to bold, and the cell xf list. Each <c> is then read for its type, its value
// (entities decoded first, then _xHHHH_ codes) and its style. A missing part is reported as a test
// failure and yields an empty Sheet.
Sheet readSheet(const fs::path& file) {
  const std::string zip = readFile(file);
  EXPECT_TRUE(zip.starts_with("PK"));
  const auto sheetXml = exporttest::unzip(zip, "xl/worksheets/sheet1.xml");
  const auto stylesXml = exporttest::unzip(zip, "xl/styles.xml");
  if (!sheetXml || !stylesXml) {
    ADD_FAILURE() << "sheet or styles missing from " << file;
    return {};
  }
  // Id 0 is the built-in General format. Ids defined in the styles are added next to it; other
  // built-in ids are not.
  std::map<std::string, std::string> formatCodes = {{"0", "General"}};
  for (auto f : elements(*stylesXml, "numFmt"))
    formatCodes[attr(f, "numFmtId")] = attr(f, "formatCode");
  std::vector<bool> boldFonts;
  // Fonts are indexed by their order in the styles, which is how fontId refers to them.
  for (auto f : elements(*stylesXml, "font")) boldFonts.push_back(f.find("<b/>") != f.npos);
  const auto cellXfs = elements(*stylesXml, "cellXfs");
  // Only the xf elements inside the first cellXfs count. Those in cellStyleXfs would shift every
  // index that a cell's s attribute points at.
  const auto xfs = cellXfs.empty() ? std::vector<std::string_view>{} : elements(cellXfs[0], "xf");

  Sheet sheet;
  sheet.xml = *sheetXml;
  sheet.rowCount = elements(*sheetXml, "row").size();
  // Shared by every decode below; the single check after the loop reports the last entity error
  // met.
  std::string err;
  for (auto c : elements(*sheetXml, "c")) {
    Cell cell;
    // Attributes are read from the start tag alone so that a child element's attributes cannot be
    // picked up.
    const std::string_view start = c.substr(0, c.find('>'));
    cell.type = attr(start, "t");
    // An inline string keeps its text in <is><t>; every other type keeps its value in <v>.
    const auto v = elements(c, cell.type == "inlineStr" ? "t" : "v");
    if (!v.empty()) {
      // The text between the first '>' and the last '<', that is, the content of the element
      // without its tags.
      const std::string_view inner = v[0].substr(v[0].find('>') + 1);
      cell.value = decodeExcelCodes(decodeEntities(inner.substr(0, inner.rfind('<')), err));
    }
    const std::string s = attr(start, "s");
    // A cell without an s attribute uses xf 0.
    const std::size_t xf = s.empty() ? 0 : std::stoul(s);
    if (xf < xfs.size()) {
      cell.numFormat = formatCodes[attr(xfs[xf], "numFmtId")];
      // The "0" prefix turns a missing fontId into 0 instead of a parse error: "0" + "" parses as
      // 0 and "0" + "3" parses as 3.
      const std::size_t font = std::stoul("0" + attr(xfs[xf], "fontId"));
      cell.bold = font < boldFonts.size() && boldFonts[font];
      if (const auto a = elements(xfs[xf], "alignment"); !a.empty()) {
        cell.align = attr(a[0], "horizontal");
      }
    }
    sheet.cells[attr(start, "r")] = cell;
  }
  EXPECT_EQ(err, "");
  return sheet;
}

// ---- tests -----------------------------------------------------------------

TEST_F(ExportTest, CsvBytesOfTheSample) {
  auto t = sample();
  // Uses the default options: ';' as separator.
  const std::string csv = exportToString(*t, sampleColumns(), ExportFormat::Csv);
  // Texts holding the separator, quotes or CR LF are quoted, with inner quotes doubled.
  // Formula-like texts get a leading apostrophe, '<' and '&' pass through, and nulls become empty
  // fields.
  const std::string expected =
      std::string(kBom) +
      "Id;Amount;Ratio;Name <n>;Formula;Born;Active;Note;Tag\r\n"
      "1;12.5;0.25;\"Zoë \"\"quoted\"\" <&>\";'=1+1;2024-02-29;True;;#1\r\n"
      "-7;-3.1;1.5;\"Ça; va\r\nbien\";'@SUM(A1);1999-12-31;False;;#-7\r\n"
      "9007199254740993;;;plain;'-2+3;;;x;#9007199254740993\r\n";
  EXPECT_EQ(csv, expected);
}

TEST_F(ExportTest, CsvQuotingAndFormulaGuard) {
  struct Case {
    std::string text;
    std::string semicolon;  // the field with ';' as separator
    std::string comma;      // with ','
  };
  // Guard first, then quoting: "=a;b" becomes "'=a;b" and is quoted only where ';' separates.
  // Numbers that start with a sign get no guard. A leading CR is guarded and also forces quotes,
  // and a text already starting with an apostrophe is left alone.
  const std::vector<Case> cases = {
      {"=SUM(A1)", "'=SUM(A1)", "'=SUM(A1)"},
      {"+cmd", "'+cmd", "'+cmd"},
      {"-1+2", "'-1+2", "'-1+2"},
      {"@x", "'@x", "'@x"},
      {"\tx", "'\tx", "'\tx"},
      {"\rx", "\"'\rx\"", "\"'\rx\""},
      {"-", "'-", "'-"},
      {"=a;b", "\"'=a;b\"", "'=a;b"},
      {"-12.5", "-12.5", "-12.5"},  // numbers are no formulas
      {"+1", "+1", "+1"},
      {"-1.5e-3", "-1.5e-3", "-1.5e-3"},
      {"a=b", "a=b", "a=b"},
      {"'=x", "'=x", "'=x"},
      {"say \"hi\"", "\"say \"\"hi\"\"\"", "\"say \"\"hi\"\"\""},
      {"a;b", "\"a;b\"", "a;b"},
      {"a,b", "a,b", "\"a,b\""},
      {"line\nbreak", "\"line\nbreak\"", "\"line\nbreak\""},
      {"", "", ""},
  };
  std::vector<std::vector<Value>> rows;
  for (const Case& c : cases) rows.push_back({c.text});
  auto t = makeTable({{"v", FieldType::ftString, 100}}, rows);
  // The same texts are exported twice, so only the separator decides which of the two expected
  // columns applies.
  for (const char sep : {';', ','}) {
    std::string expected = std::string(kBom) + "v\r\n";
    for (const Case& c : cases) expected += (sep == ';' ? c.semicolon : c.comma) + "\r\n";
    ExportOptions options;
    options.csvSeparator = sep;
    EXPECT_EQ(exportToString(*t, {{"v", "v"}}, ExportFormat::Csv, options), expected)
        << "separator " << sep;
  }
}

TEST_F(ExportTest, HtmlAndXmlAreWellFormedAndHoldEveryText) {
  auto t = sample();
  ExportOptions options;
  // The title holds every character that markup must escape, and is checked in the HTML <title>
  // and in the XML root attribute.
  options.title = "Sales <2024> & \"Co\"";
  {
    const std::string html = exportToString(*t, sampleColumns(), ExportFormat::Html, options);
    EXPECT_TRUE(html.starts_with("<!DOCTYPE html>"));
    EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
    EXPECT_NE(html.find("<title>Sales &lt;2024&gt; &amp; &quot;Co&quot;</title>"),
              std::string::npos);
    EXPECT_NE(html.find("<thead>\n<tr>"), std::string::npos);
    // meta and col are HTML void elements with no end tag; the title row is made of th cells, so
    // it is the first row read.
    const Markup m = readMarkup(html, "tr", {"th", "td"}, {"meta", "col"});
    EXPECT_EQ(m.error, "");
    EXPECT_EQ(m.rows, kSampleTexts);
    EXPECT_TRUE(validUtf8(html));
  }
  {
    const std::string xml = exportToString(*t, sampleColumns(), ExportFormat::Xml, options);
    EXPECT_TRUE(
        xml.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<dataexport title=\"Sales &lt;2024&gt; &amp; &quot;Co&quot;\">"));
    const Markup m = readMarkup(xml, "row", {"field"});
    EXPECT_EQ(m.error, "");
    // The title row lives in the name attributes.
    ASSERT_EQ(m.names.size(), kSampleTexts.size() - 1);
    for (const auto& names : m.names) EXPECT_EQ(names, kSampleTexts[0]);
    EXPECT_EQ(m.rows, Table(kSampleTexts.begin() + 1, kSampleTexts.end()));
    EXPECT_TRUE(validUtf8(xml));
  }
}

TEST_F(ExportTest, XlsxKeepsTypesAndNeverWritesFormulas) {
  auto t = sample();
  exportDataSet(*t, sampleColumns(), ExportFormat::Xlsx, path(ExportFormat::Xlsx));
  const Sheet sheet = readSheet(path(ExportFormat::Xlsx));
  // The title row plus the three sample rows.
  EXPECT_EQ(sheet.rowCount, 4u);
  // Texts such as "=1+1" must come out as values, so no formula element may appear anywhere in the
  // sheet.
  EXPECT_EQ(sheet.xml.find("<f>"), std::string::npos);

  struct Expect {
    std::string ref;
    bool number;
    std::string value;
    std::string numFormat = "General";
    std::string align = "";  // none where the column's alignment is the cell's own
  };
  // The expected alignments show that alignment is written only where it differs from a
  // spreadsheet's own: for example, the number in the left-aligned Ratio column gets "left", and
  // the text id in the right-aligned Id column gets "right".
  const std::vector<Expect> expects = {
      {"A2", true, "1"},
      {"A3", true, "-7"},
      {"A4", false, "9007199254740993", "General", "right"},  // beyond a double's digits
      {"B2", true, "12.5"},
      {"B3", true, "-3.1"},
      {"C2", true, "0.25", "General", "left"},
      {"D2", false, "Zoë \"quoted\" <&>"},
      {"D3", false, "Ça; va\r\nbien"},
      {"E2", false, "=1+1"},
      {"E3", false, "@SUM(A1)"},
      {"F2", true, "45351", "yyyy-mm-dd", "center"},  // 2024-02-29
      {"F3", true, "36525", "yyyy-mm-dd", "center"},  // 1999-12-31
      {"G2", false, "True"},
      {"G3", false, "False"},
      {"I2", false, "#1"},
      {"I4", false, "#9007199254740993"},
  };
  for (const Expect& e : expects) {
    SCOPED_TRACE(e.ref);
    auto it = sheet.cells.find(e.ref);
    ASSERT_NE(it, sheet.cells.end());
    const Cell& c = it->second;
    if (e.number) {
      EXPECT_TRUE(c.type.empty() || c.type == "n") << c.type;
    } else {
      EXPECT_TRUE(c.type == "inlineStr" || c.type == "str" || c.type == "s") << c.type;
    }
    EXPECT_EQ(c.value, e.value);
    EXPECT_EQ(c.numFormat, e.numFormat);
    EXPECT_EQ(c.align, e.align);
    EXPECT_FALSE(c.bold);
  }
  // Nulls leave no cell; the hidden column is not there.
  for (const char* ref : {"H2", "H3", "B4", "F4", "G4", "J1", "J2"}) {
    EXPECT_EQ(sheet.cells.count(ref), 0u) << ref;
  }
  // The title row: A1 to I1 hold the nine titles, all in bold. The 'A' + i form of the reference
  // holds only while there are no more than 26 titles.
  for (std::size_t i = 0; i < kSampleTexts[0].size(); ++i) {
    const std::string ref = std::string(1, static_cast<char>('A' + i)) + "1";
    ASSERT_EQ(sheet.cells.count(ref), 1u) << ref;
    EXPECT_EQ(sheet.cells.at(ref).value, kSampleTexts[0][i]);
    EXPECT_TRUE(sheet.cells.at(ref).bold) << ref;
  }
  // The title of a right-aligned column follows the column, while a left-aligned one needs no
  // alignment attribute.
  EXPECT_EQ(sheet.cells.at("B1").align, "right");
  EXPECT_EQ(sheet.cells.at("D1").align, "");
  // 140 pixels are about 20 characters.
  for (auto col : elements(sheet.xml, "col")) {
    // min="2" is column B, the Amount column with its width of 140.
    if (attr(col, "min") == "2") {
      EXPECT_NEAR(std::stod(attr(col, "width")), 20.0, 1.0);
    }
  }
}

TEST_F(ExportTest, OddTextsComeBackAsTheyShouldInEveryFormat) {
  auto t = makeTable({{"v", FieldType::ftString, 100}}, {{"ok\xff"},
                                                         {"\x01"
                                                          "ctl"},
                                                         {"cut\xe2\x82"},
                                                         {"\xc0\xaf"},
                                                         {"\xed\xa0\x80"},
                                                         {"\xe0\x80\xaf"},
                                                         {"\xf4\x90\x80\x80"},
                                                         {"_x0041_ _x00_"}});
  const std::string f(kFffd);
  // Bytes that are no UTF-8 become U+FFFD; so do control characters, which
  // XML and HTML cannot carry (CSV keeps them). A text that looks like the
  // workbook's own character codes stays itself.
  const Table markup = {{"ok" + f},  {f + "ctl"}, {"cut" + f + f}, {f + f},
                        {f + f + f}, {f + f + f}, {f + f + f + f}, {"_x0041_ _x00_"}};
  // A tab, a '<' and CR LF in the title must survive as references in the XML attribute, as text
  // in the HTML th cell, as the workbook cell value, and as a quoted CSV field.
  const std::vector<ExportColumn> oddTitle = {{"V\t<1>\r\n", "v"}};
  {
    const Markup m = readMarkup(exportToString(*t, oddTitle, ExportFormat::Xml), "row", {"field"});
    EXPECT_EQ(m.error, "");
    EXPECT_EQ(m.rows, markup);
    ASSERT_FALSE(m.names.empty());
    EXPECT_EQ(m.names[0], std::vector<std::string>{"V\t<1>\r\n"});
  }
  {
    const Markup m = readMarkup(exportToString(*t, oddTitle, ExportFormat::Html), "tr",
                                {"th", "td"}, {"meta", "col"});
    EXPECT_EQ(m.error, "");
    ASSERT_FALSE(m.rows.empty());
    EXPECT_EQ(m.rows[0], std::vector<std::string>{"V\t<1>\r\n"});
    EXPECT_EQ(Table(m.rows.begin() + 1, m.rows.end()), markup);
  }
  {
    exportDataSet(*t, oddTitle, ExportFormat::Xlsx, path(ExportFormat::Xlsx));
    Sheet sheet = readSheet(path(ExportFormat::Xlsx));
    // Invalid input bytes must not reach the sheet XML.
    EXPECT_TRUE(validUtf8(sheet.xml));
    EXPECT_EQ(sheet.cells["A1"].value, "V\t<1>\r\n");
    for (std::size_t i = 0; i < markup.size(); ++i) {
      // Data rows start at row 2, under the title.
      EXPECT_EQ(sheet.cells["A" + std::to_string(i + 2)].value, markup[i][0]) << i;
    }
  }
  // CSV replaces the invalid bytes but keeps the 0x01 control character; the title is quoted
  // because it holds CR LF.
  EXPECT_EQ(exportToString(*t, oddTitle, ExportFormat::Csv),
            std::string(kBom) + "\"V\t<1>\r\n\"\r\nok" + f +
                "\r\n\x01"
                "ctl\r\ncut" +
                f + f + "\r\n" + f + f + "\r\n" + f + f + f + "\r\n" + f + f + f + "\r\n" + f + f +
                f + f + "\r\n_x0041_ _x00_\r\n");
}

TEST_F(ExportTest, XlsxDatesAndTimesAreDayNumbersWithTheirFormat) {
  auto t = makeTable(
      {{"d", FieldType::ftDate}, {"t", FieldType::ftTime}, {"dt", FieldType::ftDateTime}},
      {
          {DateTime::Date(2024, 2, 29), DateTime::Time(13, 30, 15), DateTime{2024, 2, 29, 6}},
          {DateTime::Date(1900, 3, 1), DateTime::Time(0, 0, 0, 500), DateTime::Date(2000, 1, 1)},
          {DateTime::Date(1900, 2, 28), Value{}, DateTime::Time(12, 0, 0)},
      });
  // defaultColumns gives one column per visible field here: A is the date, B the time, C the
  // date-time.
  exportDataSet(*t, defaultColumns(*t), ExportFormat::Xlsx, path(ExportFormat::Xlsx));
  const Sheet sheet = readSheet(path(ExportFormat::Xlsx));
  const std::string date = "yyyy-mm-dd", time = "hh:mm:ss", both = "yyyy-mm-dd hh:mm:ss";
  struct Expect {
    std::string ref;
    double serial;  // < 0: a text cell
    std::string format;
    std::string text = "";
  };
  // Times are fractions of a day. B2 is 48615 / 86400, about 0.5627, and C2 is 45351 plus 6 / 24.
  // The day before A3 is written as text in General, and a date-time keeps only the format its
  // parts need (C3, C4).
  const std::vector<Expect> expects = {
      {"A2", 45351, date},
      {"B2", (13 * 3600 + 30 * 60 + 15) / 86400.0, time},
      {"C2", 45351.25, both},
      {"A3", 61, date},  // the first day the spreadsheet counts right
      {"B3", 0.5 / 86400, time},
      {"C3", 36526, date},  // a date-time without time
      {"A4", -1, "General", "1900-02-28"},
      {"C4", 0.5, time},  // a time without date
  };
  for (const Expect& e : expects) {
    SCOPED_TRACE(e.ref);
    ASSERT_EQ(sheet.cells.count(e.ref), 1u);
    const Cell& c = sheet.cells.at(e.ref);
    EXPECT_EQ(c.numFormat, e.format);
    if (e.serial < 0) {
      EXPECT_EQ(c.type, "inlineStr");
      EXPECT_EQ(c.value, e.text);
    } else {
      EXPECT_EQ(c.type, "");
      EXPECT_NEAR(std::stod(c.value), e.serial, 1e-9);
    }
  }
  // The null time leaves no cell.
  EXPECT_EQ(sheet.cells.count("B4"), 0u);
}

TEST_F(ExportTest, XlsxCutsLongTextsToWhatACellHolds) {
  constexpr std::size_t kCellChars = 32767;
  std::string accents;
  // 40000 two-byte characters: 80000 bytes in all, but more than a cell holds only when counted in
  // characters.
  for (int i = 0; i < 40000; ++i) accents += "é";
  const std::string coded = "_x0041_" + std::string(kCellChars, 'a');
  auto t = makeTable({{"v", FieldType::ftMemo}}, {{accents}, {coded}});
  exportDataSet(*t, {{"v", "v"}}, ExportFormat::Xlsx, path(ExportFormat::Xlsx));
  Sheet sheet = readSheet(path(ExportFormat::Xlsx));
  // Characters, not bytes; and the underscore coded as _x005F_ counts too.
  EXPECT_EQ(sheet.cells["A2"].value, accents.substr(0, kCellChars * 2));
  // The leading underscore is stored as "_x005F_", so 7 + 6 + 32754 = 32767 stored characters
  // decode to "_x0041_" plus 32754 'a's, that is, 32761 characters.
  EXPECT_EQ(sheet.cells["A3"].value, coded.substr(0, kCellChars - 6));
  // The other formats keep the whole text.
  EXPECT_EQ(exportToString(*t, {{"v", "v"}}, ExportFormat::Csv),
            std::string(kBom) + "v\r\n" + accents + "\r\n" + coded + "\r\n");
}

TEST_F(ExportTest, PositionIsKeptAndAllRowsGoOut) {
  auto t = sample();
  for (const ExportFormat f : kAllFormats) {
    // Starting on each of the three rows shows that the export restores the start position,
    // whichever row it was.
    for (const int recNo : {1, 2, 3}) {
      SCOPED_TRACE(std::string(exportExtension(f)) + " from row " + std::to_string(recNo));
      t->SetRecNo(recNo);
      int scrolls = 0;
      // Counts the moves the export makes; the handler is cleared right after so later exports are
      // not counted.
      t->AfterScroll = [&](data::DataSet&) { ++scrolls; };
      exportDataSet(*t, sampleColumns(), f, path(f));
      t->AfterScroll = nullptr;
      EXPECT_EQ(t->RecNo(), recNo);
      EXPECT_GE(scrolls, 3);  // it did walk the rows
      const std::string out = readFile(path(f));
      std::size_t rows = 0;
      switch (f) {
        case ExportFormat::Xlsx:
          rows = readSheet(path(f)).rowCount;
          break;
        case ExportFormat::Html:
          rows = readMarkup(out, "tr", {"td", "th"}, {"meta", "col"}).rows.size();
          break;
        case ExportFormat::Xml:
          // XML has no title row, so one is added to compare with the four rows of the other
          // formats.
          rows = readMarkup(out, "row", {"field"}).rows.size() + 1;
          break;
        case ExportFormat::Csv:
          rows = csvRecords(out);
          break;
      }
      EXPECT_EQ(rows, 4u);
    }
  }
}

TEST_F(ExportTest, ExportsTheRowsTheDatasetShowsInItsOrder) {
  auto t = sample();
  // The filter drops the -7 row, and the descending index on id puts the big id before 1.
  t->SetFilter("id>0");
  t->SetFiltered(true);
  t->SetIndexFieldNames("id:D");
  EXPECT_EQ(exportToString(*t, {{"Id", "id"}}, ExportFormat::Csv),
            std::string(kBom) + "Id\r\n9007199254740993\r\n1\r\n");
}

TEST_F(ExportTest, NoColumnsMeansTheVisibleFields) {
  auto t = makeTable(
      {{"a", FieldType::ftInteger}, {"b", FieldType::ftString, 10}, {"c", FieldType::ftString, 10}},
      {{std::int64_t{5}, "x", "hidden"}});
  // The display label becomes the column title; the hidden field c gets no column.
  t->FieldByName("a").SetDisplayLabel("Number");
  t->FieldByName("c").SetVisible(false);
  const auto cols = defaultColumns(*t);
  ASSERT_EQ(cols.size(), 2u);
  // Integer fields default to right alignment, string fields to left.
  EXPECT_EQ(cols[0].alignment, Alignment::Right);
  EXPECT_EQ(cols[1].alignment, Alignment::Left);
  // An empty column list makes the export use the default columns.
  EXPECT_EQ(exportToString(*t, {}, ExportFormat::Csv), std::string(kBom) + "Number;b\r\n5;x\r\n");
}

TEST_F(ExportTest, AFailedExportLeavesNoFileAndTheSamePosition) {
  auto t = sample();
  auto cols = sampleColumns();
  // The extra column throws on row 2, which every export reaches whatever the start row, since all
  // rows go out.
  cols.push_back({"Boom", "", Alignment::Left, 0, [](const data::DataSet& ds) -> std::string {
                    if (ds.RecNo() == 2) throw std::runtime_error("no text for row 2");
                    return "ok";
                  }});
  for (const ExportFormat f : kAllFormats) {
    SCOPED_TRACE(exportExtension(f));
    // A file already at the target must be gone after the failure, not left in its old state.
    std::ofstream(path(f)) << "old";
    t->SetRecNo(3);
    EXPECT_THROW(exportDataSet(*t, cols, f, path(f)), std::runtime_error);
    EXPECT_FALSE(fs::exists(path(f)));
    EXPECT_EQ(t->RecNo(), 3);
  }
}

TEST_F(ExportTest, RefusesWhatCannotBeExported) {
  auto t = sample();
  const fs::path out = path(ExportFormat::Csv);
  // An unknown field name is refused as a database error.
  EXPECT_THROW(exportDataSet(*t, {{"X", "nosuchfield"}}, ExportFormat::Csv, out),
               data::DatabaseError);
  // A column with no field and no text function is refused as an invalid argument, and so is a
  // list whose columns are all hidden.
  EXPECT_THROW(exportDataSet(*t, {{"X", ""}}, ExportFormat::Csv, out), std::invalid_argument);
  ExportColumn hidden{"Id", "id"};
  hidden.visible = false;
  EXPECT_THROW(exportDataSet(*t, {hidden}, ExportFormat::Csv, out), std::invalid_argument);
  // A quote, LF or CR as separator cannot be told apart from the quoting and record ends, so each
  // is refused.
  for (const char sep : {'"', '\n', '\r'}) {
    ExportOptions options;
    options.csvSeparator = sep;
    EXPECT_THROW(exportDataSet(*t, {{"Id", "id"}}, ExportFormat::Csv, out, options),
                 std::invalid_argument);
  }
  // A target in a directory that does not exist fails as a runtime error.
  EXPECT_THROW(exportDataSet(*t, {{"Id", "id"}}, ExportFormat::Csv, dir_ / "no" / "such.csv"),
               std::runtime_error);
  t->Close();
  // A closed dataset cannot be exported; after all these refusals nothing exists at out.
  EXPECT_THROW(exportDataSet(*t, {{"Id", "id"}}, ExportFormat::Csv, out), data::DatabaseError);
  EXPECT_FALSE(fs::exists(out));
}

// Rows read by a cursor straight from the database make the file the same
// rows held by the query make; a failure part-way leaves no file.
TEST_F(ExportTest, ACursorWritesWhatTheQueryWrites) {
  data::Connection conn;
  // The SQLite file lives in the test directory, so TearDown removes it.
  conn.SetParams({"DriverID=SQLite", "Database=" + (dir_ / "rows.sqlite").string()});
  conn.ExecSQL(
      "create table t (id integer primary key, name varchar(80), amount numeric(12,2),"
      " born date)");
  conn.ExecSQL(
      "insert into t values (1, 'Zoë \"quoted\" <&>', 12.5, '2024-02-29'),"
      " (2, '=1+1', -3.1, null), (3, null, null, '1999-12-31')");
  const std::string sql = "select id, name, amount, born from t where id >= :low order by id";
  data::Query q(&conn);
  q.SetSQL(sql);
  q.ParamByName("low") = 1;
  q.Open();
  q.FieldByName("name").SetDisplayLabel("Name");
  // Shows "(none)" for a null name; the Name column calls this handler itself, so the held and
  // streamed exports both go through it.
  q.FieldByName("name").OnGetText = [](const data::Field& f, std::string& text, bool) {
    if (f.IsNull()) text = "(none)";
  };
  const std::vector<ExportColumn> columns = {
      {"Id", "id", Alignment::Right, 50},
      {"Amount", "amount", Alignment::Right},
      {"Name", "", Alignment::Left, 0,
       [](const data::DataSet& ds) {
         const data::Field& f = ds.FieldByName("name");
         std::string text = f.AsString();
         f.OnGetText(f, text, true);
         return text;
       }},
      {"Born", "born"},
  };
  auto cursorTo = [&](const std::vector<ExportColumn>& cols, ExportFormat f, const fs::path& to) {
    // Opens the same SQL with low = 1 and copies the query's field settings, such as the label and
    // the text handler, so default columns match as well.
    data::ForwardCursor rows(conn, sql, {std::int64_t{1}});
    rows.CopyFieldSettings(q);
    exportCursor(rows, cols, f, to);
  };
  for (const ExportFormat f : kAllFormats) {
    SCOPED_TRACE(exportExtension(f));
    const fs::path held = dir_ / ("held" + std::string(exportExtension(f)));
    exportDataSet(q, columns, f, held);
    cursorTo(columns, f, path(f));
    // Workbooks are compared by their sheet XML, not by the bytes of the zip.
    if (f == ExportFormat::Xlsx) {
      const Sheet a = readSheet(held), b = readSheet(path(f));
      EXPECT_EQ(b.rowCount, 4u);
      EXPECT_EQ(a.xml, b.xml);
    } else {
      EXPECT_EQ(readFile(path(f)), readFile(held));
    }
  }
  // No columns: the visible fields under their labels.
  cursorTo({}, ExportFormat::Csv, path(ExportFormat::Csv));
  const std::string streamed = readFile(path(ExportFormat::Csv));
  // Only the name field has a display label, so the other titles are the field names.
  EXPECT_TRUE(streamed.starts_with(std::string(kBom) + "id;Name;amount;born\r\n")) << streamed;
  EXPECT_EQ(streamed, exportToString(q, {}, ExportFormat::Csv));

  auto failing = columns;
  failing.push_back({"Boom", "", Alignment::Left, 0, [](const data::DataSet& ds) -> std::string {
                       if (ds.FieldByName("id").AsInteger() == 2) throw std::runtime_error("row 2");
                       return "ok";
                     }});
  for (const ExportFormat f : kAllFormats) {
    SCOPED_TRACE(exportExtension(f));
    std::ofstream(path(f)) << "old";
    EXPECT_THROW(cursorTo(failing, f, path(f)), std::runtime_error);
    EXPECT_FALSE(fs::exists(path(f)));
  }
  // The exports, failed ones included, leave the table's three rows as they were.
  EXPECT_EQ(data::ValueToInt(conn.ExecSQLScalar("select count(*) from t")), 3);
  q.Close();
}

TEST(ExportNames, FileNamesAndTypes) {
  struct Case {
    ExportFormat format;
    const char* name;
    const char* mime;
  };
  const Case cases[] = {
      {ExportFormat::Xlsx, "DataExport-20261212_093005.xlsx",
       "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
      {ExportFormat::Html, "DataExport-20261212_093005.html", "text/html; charset=utf-8"},
      {ExportFormat::Xml, "DataExport-20261212_093005.xml", "application/xml"},
      {ExportFormat::Csv, "DataExport-20261212_093005.csv", "text/csv; charset=utf-8"},
  };
  // The 750 milliseconds do not appear in the name: the name shows the date, then the time to the
  // second.
  const DateTime now{2026, 12, 12, 9, 30, 5, 750};
  for (const Case& c : cases) {
    EXPECT_EQ(exportFileName(c.format, now), c.name);
    EXPECT_EQ(exportMimeType(c.format), c.mime);
  }
  // The clock's form gives the same shape.
  const std::string fromClock = exportFileName(ExportFormat::Csv);
  // The clock's own time is unknown, so only the length and the "20" of the year are checked.
  EXPECT_EQ(fromClock.size(), std::string_view("DataExport-20261212_093005.csv").size());
  EXPECT_TRUE(fromClock.starts_with("DataExport-20"));
}

}  // namespace
