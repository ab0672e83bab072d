// The four export formats over one row loop (see GridExport.h). Each format
// is a writer that gets the title row, then the dataset's rows one at a
// time, so that an export of any size streams to its file: the text formats
// through a buffer flushed in chunks, the workbook in libxlsxwriter's
// constant-memory mode.
#include "platform/data/export/GridExport.h"

#include <xlsxwriter.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <variant>

#include "platform/base/Utf8.h"

namespace data::exporting {

namespace {

namespace fs = std::filesystem;

// ---- text -----------------------------------------------------------------

constexpr char32_t kReplacement = 0xFFFD;
constexpr std::string_view kReplacementBytes = "\xEF\xBF\xBD";

// Calls emit(codePoint, bytes, wellFormed) for each character of s. A byte
// that starts no well-formed sequence (stray continuation, overlong form,
// surrogate, beyond U+10FFFF, cut short) comes alone as U+FFFD, not well
// formed.
template <class Emit>
void decodeUtf8(std::string_view s, Emit&& emit) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned c = p[i];
    if (c < 0x80) {
      emit(static_cast<char32_t>(c), s.substr(i, 1), true);
      ++i;
      continue;
    }
    std::size_t len = 0;
    unsigned lo = 0x80, hi = 0xBF;  // the second byte's range
    char32_t cp = 0;
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      cp = c & 0x0F;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      cp = c & 0x07;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    }
    bool ok = len > 0 && i + len <= n;
    for (std::size_t k = 1; ok && k < len; ++k) {
      const unsigned b = p[i + k];
      ok = b >= (k == 1 ? lo : 0x80u) && b <= (k == 1 ? hi : 0xBFu);
      cp = (cp << 6) | (b & 0x3F);
    }
    if (ok) {
      emit(cp, s.substr(i, len), true);
      i += len;
    } else {
      emit(kReplacement, kReplacementBytes, false);
      ++i;
    }
  }
}

bool isXmlChar(char32_t c) {
  if (c < 0x20) return c == '\t' || c == '\n' || c == '\r';
  return c != 0xFFFE && c != 0xFFFF;
}

// s as valid UTF-8 and, with xmlOnly, holding only characters XML 1.0
// allows (HTML and the workbook's XML need that too); anything else becomes
// U+FFFD. Returns s itself when it is fine, which plain ASCII text always is,
// else the cleaned copy in scratch.
std::string_view cleanText(std::string_view s, std::string& scratch, bool xmlOnly) {
  bool plain = true;
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x80 || (xmlOnly && c < 0x20 && c != '\t' && c != '\n' && c != '\r')) {
      plain = false;
      break;
    }
  }
  if (plain) return s;
  // Text with accents is mostly fine as it is: look before copying.
  bool fine = true;
  decodeUtf8(s, [&](char32_t cp, std::string_view, bool wellFormed) {
    fine = fine && wellFormed && (!xmlOnly || isXmlChar(cp));
  });
  if (fine) return s;
  scratch.clear();
  decodeUtf8(s, [&](char32_t cp, std::string_view bytes, bool) {
    scratch += (xmlOnly && !isXmlChar(cp)) ? kReplacementBytes : bytes;
  });
  return scratch;
}

enum class Markup { Html, XmlText, XmlAttribute };

// Appends s escaped for its place. XML keeps CR as a reference (a parser
// would turn a raw one into LF), and an attribute keeps tab and LF too.
void appendEscaped(std::string& out, std::string_view s, Markup m) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    std::string_view rep;
    switch (s[i]) {
      case '&':
        rep = "&amp;";
        break;
      case '<':
        rep = "&lt;";
        break;
      case '>':
        rep = "&gt;";
        break;
      case '"':
        if (m != Markup::XmlText) rep = "&quot;";
        break;
      case '\'':
        if (m == Markup::Html) rep = "&#39;";
        break;
      case '\r':
        if (m != Markup::Html) rep = "&#13;";
        break;
      case '\n':
        if (m == Markup::XmlAttribute) rep = "&#10;";
        break;
      case '\t':
        if (m == Markup::XmlAttribute) rep = "&#9;";
        break;
      default:
        break;
    }
    if (!rep.empty()) {
      out.append(s.substr(start, i - start));
      out += rep;
      start = i + 1;
    }
  }
  out.append(s.substr(start));
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// [+-]digits[.digits][e[+-]digits]: a number a spreadsheet reads as a value,
// never as a formula, so it needs no guard ("-12.50" stays a number).
bool isPlainNumber(std::string_view s) {
  std::size_t i = 0;
  auto digits = [&] {
    const std::size_t from = i;
    while (i < s.size() && isDigit(s[i])) ++i;
    return i > from;
  };
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  if (!digits()) return false;
  if (i < s.size() && s[i] == '.') {
    ++i;
    if (!digits()) return false;
  }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (!digits()) return false;
  }
  return i == s.size();
}

// A text a spreadsheet would run as a formula (or as DDE) when it opens the
// CSV file.
bool looksLikeFormula(std::string_view s) {
  if (s.empty()) return false;
  switch (s.front()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
      return !isPlainNumber(s);
    default:
      return false;
  }
}

// One CSV field: quoted when it holds the separator, a quote or a line
// break (quotes doubled inside), with a ' first when it looks like a formula.
void appendCsvField(std::string& out, std::string_view s, char separator) {
  const bool guard = looksLikeFormula(s);
  const char needQuotes[] = {separator, '"', '\r', '\n'};
  const bool quote = s.find_first_of(std::string_view(needQuotes, sizeof needQuotes)) != s.npos;
  if (quote) out += '"';
  if (guard) out += '\'';
  std::size_t start = 0;
  for (std::size_t q = s.find('"'); q != s.npos; q = s.find('"', q + 1)) {
    out.append(s.substr(start, q + 1 - start));
    out += '"';
    start = q + 1;
  }
  out.append(s.substr(start));
  if (quote) out += '"';
}

bool isHex(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A workbook reads "_x0041_" in a text as the character it codes (that is
// how control characters travel), so a text holding such a sequence itself
// gets its underscore coded as _x005F_ to come back unchanged.
std::string_view escapeXlsxCodes(std::string_view s, std::string& scratch) {
  auto codeAt = [&](std::size_t i) {
    return i + 7 <= s.size() && s[i] == '_' && s[i + 1] == 'x' && isHex(s[i + 2]) &&
           isHex(s[i + 3]) && isHex(s[i + 4]) && isHex(s[i + 5]) && s[i + 6] == '_';
  };
  std::size_t i = s.find("_x");
  while (i != s.npos && !codeAt(i)) i = s.find("_x", i + 1);
  if (i == s.npos) return s;
  scratch.assign(s.substr(0, i));
  for (; i < s.size(); ++i) {
    if (codeAt(i)) scratch += "_x005F";
    scratch += s[i];
  }
  return scratch;
}

// The first max characters of valid UTF-8 text.
std::string_view firstChars(std::string_view s, std::size_t max) {
  if (s.size() <= max) return s;
  std::size_t chars = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && chars++ == max) return s.substr(0, i);
  }
  return s;
}

// ---- the dataset side -----------------------------------------------------

struct Column {
  const ExportColumn* desc;
  const Field* field;  // null when only displayText gives the text
};

std::vector<Column> resolveColumns(const DataSet& ds, const std::vector<ExportColumn>& columns) {
  std::vector<Column> out;
  for (const ExportColumn& c : columns) {
    if (!c.visible) continue;
    const Field* field = nullptr;
    if (!c.fieldName.empty()) {
      field = &ds.FieldByName(c.fieldName);
    } else if (!c.displayText) {
      throw std::invalid_argument("export column '" + c.title + "' has neither field nor text");
    }
    out.push_back(Column{&c, field});
  }
  if (out.empty()) throw std::invalid_argument("no visible column to export");
  return out;
}

// The current row's cells, as writers ask for them.
class RowReader {
 public:
  RowReader(const DataSet& ds, const std::vector<Column>& columns)
      : ds_(ds), columns_(columns), texts_(columns.size()) {}

  // The value as the field holds it, or null when the column shows a text
  // of its own.
  const Value* value(std::size_t col) const {
    const Column& c = columns_[col];
    if (c.desc->displayText || !c.field) return nullptr;
    return &ds_.CurrentValue(c.field->Index());
  }

  // The cell's text; valid until the next call for the same column.
  std::string_view text(std::size_t col) {
    const Column& c = columns_[col];
    if (c.desc->displayText) return texts_[col] = c.desc->displayText(ds_);
    if (const auto* s = std::get_if<std::string>(&ds_.CurrentValue(c.field->Index()))) return *s;
    return texts_[col] = c.field->AsString();
  }

 private:
  const DataSet& ds_;
  const std::vector<Column>& columns_;
  std::vector<std::string> texts_;
};

// Puts the dataset back on the row it was on, also when the export fails.
class PositionKeeper {
 public:
  explicit PositionKeeper(DataSet& ds) : ds_(ds), recNo_(ds.RecNo()) {}
  PositionKeeper(const PositionKeeper&) = delete;
  PositionKeeper& operator=(const PositionKeeper&) = delete;
  ~PositionKeeper() {
    if (restored_) return;
    try {
      restore();
    } catch (...) {
      // The export's own error is the one to report.
    }
  }
  void restore() {
    restored_ = true;
    if (recNo_ > 0) ds_.SetRecNo(recNo_);
  }

 private:
  DataSet& ds_;
  int recNo_;
  bool restored_ = false;
};

// ---- writers --------------------------------------------------------------

class Writer {
 public:
  virtual ~Writer() = default;
  virtual void header() = 0;
  virtual void row(RowReader& reader) = 0;
  // Completes the file; an error here is an error of the export.
  virtual void finish() = 0;
};

[[noreturn]] void throwFileError(const fs::path& path, const char* what, int err) {
  throw std::runtime_error("export: cannot " + std::string(what) + " " + path.string() + ": " +
                           std::strerror(err));
}

// A file written through a buffer that goes out in chunks.
class OutputFile {
 public:
  explicit OutputFile(const fs::path& path) : path_(path), file_(std::fopen(path.c_str(), "wb")) {
    if (!file_) throwFileError(path_, "create", errno);
    buffer_.reserve(kChunk + 4096);
  }

  std::string& buffer() { return buffer_; }
  void flushIfFull() {
    if (buffer_.size() >= kChunk) flush();
  }
  void close() {
    flush();
    // fclose reports what the system could not write of its own buffer.
    if (std::fclose(file_.release()) != 0) throwFileError(path_, "write", errno);
  }

 private:
  static constexpr std::size_t kChunk = 1 << 20;
  struct Closer {
    void operator()(std::FILE* f) const noexcept { std::fclose(f); }
  };
  void flush() {
    if (buffer_.empty()) return;
    if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_.get()) != buffer_.size()) {
      throwFileError(path_, "write", errno);
    }
    buffer_.clear();
  }

  fs::path path_;
  std::unique_ptr<std::FILE, Closer> file_;
  std::string buffer_;
};

class CsvWriter final : public Writer {
 public:
  CsvWriter(const fs::path& path, const std::vector<Column>& columns, char separator)
      : out_(path), columns_(columns), separator_(separator) {}

  void header() override {
    out_.buffer() += "\xEF\xBB\xBF";  // the BOM tells spreadsheet programs it is UTF-8
    for (std::size_t i = 0; i < columns_.size(); ++i) field(i, columns_[i].desc->title);
    out_.buffer() += "\r\n";
  }
  void row(RowReader& reader) override {
    for (std::size_t i = 0; i < columns_.size(); ++i) field(i, reader.text(i));
    out_.buffer() += "\r\n";
    out_.flushIfFull();
  }
  void finish() override { out_.close(); }

 private:
  void field(std::size_t i, std::string_view text) {
    if (i > 0) out_.buffer() += separator_;
    appendCsvField(out_.buffer(), cleanText(text, scratch_, false), separator_);
  }

  OutputFile out_;
  const std::vector<Column>& columns_;
  char separator_;
  std::string scratch_;
};

const char* htmlAlignClass(Alignment a) {
  switch (a) {
    case Alignment::Right:
      return " class=\"r\"";
    case Alignment::Center:
      return " class=\"c\"";
    case Alignment::Left:
      break;
  }
  return "";
}

class HtmlWriter final : public Writer {
 public:
  HtmlWriter(const fs::path& path, const std::vector<Column>& columns, const ExportOptions& options)
      : out_(path), columns_(columns), title_(options.title) {
    for (const Column& c : columns_) {
      cellOpen_.push_back(std::string("<td") + htmlAlignClass(c.desc->alignment) + ">");
    }
  }

  void header() override {
    std::string& b = out_.buffer();
    b += "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
    escape(title_.empty() ? std::string_view("Data export") : std::string_view(title_));
    b += "</title>\n<style>\n"
         "body{font-family:sans-serif;font-size:13px}\n"
         "table{border-collapse:collapse}\n"
         "th,td{border:1px solid #bbb;padding:2px 6px;vertical-align:top;white-space:pre-wrap}\n"
         "th{background:#eee;text-align:left}\n"
         ".r{text-align:right}\n.c{text-align:center}\n"
         "</style>\n</head>\n<body>\n";
    if (!title_.empty()) {
      b += "<h1>";
      escape(title_);
      b += "</h1>\n";
    }
    b += "<table>\n";
    bool widths = false;
    for (const Column& c : columns_) widths = widths || c.desc->width > 0;
    if (widths) {
      b += "<colgroup>";
      for (const Column& c : columns_) {
        b += c.desc->width > 0 ? "<col style=\"width:" + std::to_string(c.desc->width) + "px\">"
                               : std::string("<col>");
      }
      b += "</colgroup>\n";
    }
    b += "<thead>\n<tr>";
    for (const Column& c : columns_) {
      b += "<th";
      b += htmlAlignClass(c.desc->alignment);
      b += '>';
      escape(c.desc->title);
      b += "</th>";
    }
    b += "</tr>\n</thead>\n<tbody>\n";
  }

  void row(RowReader& reader) override {
    std::string& b = out_.buffer();
    b += "<tr>";
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      b += cellOpen_[i];
      escape(reader.text(i));
      b += "</td>";
    }
    b += "</tr>\n";
    out_.flushIfFull();
  }

  void finish() override {
    out_.buffer() += "</tbody>\n</table>\n</body>\n</html>\n";
    out_.close();
  }

 private:
  void escape(std::string_view text) {
    appendEscaped(out_.buffer(), cleanText(text, scratch_, true), Markup::Html);
  }

  OutputFile out_;
  const std::vector<Column>& columns_;
  std::string title_;
  std::vector<std::string> cellOpen_;
  std::string scratch_;
};

// <dataexport title="..."><row><field name="Column title">text</field>...
// </row>...</dataexport>: one row element per dataset row, one field per
// column in column order, named by the column's title.
class XmlWriter final : public Writer {
 public:
  XmlWriter(const fs::path& path, const std::vector<Column>& columns, const ExportOptions& options)
      : out_(path), columns_(columns), title_(options.title) {
    for (const Column& c : columns_) {
      std::string open = "<field name=\"";
      appendEscaped(open, cleanText(c.desc->title, scratch_, true), Markup::XmlAttribute);
      open += "\">";
      fieldOpen_.push_back(std::move(open));
    }
  }

  void header() override {
    std::string& b = out_.buffer();
    b += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<dataexport";
    if (!title_.empty()) {
      b += " title=\"";
      appendEscaped(b, cleanText(title_, scratch_, true), Markup::XmlAttribute);
      b += '"';
    }
    b += ">\n";
  }

  void row(RowReader& reader) override {
    std::string& b = out_.buffer();
    b += "<row>";
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      b += fieldOpen_[i];
      appendEscaped(b, cleanText(reader.text(i), scratch_, true), Markup::XmlText);
      b += "</field>";
    }
    b += "</row>\n";
    out_.flushIfFull();
  }

  void finish() override {
    out_.buffer() += "</dataexport>\n";
    out_.close();
  }

 private:
  OutputFile out_;
  const std::vector<Column>& columns_;
  std::string title_;
  std::vector<std::string> fieldOpen_;
  std::string scratch_;
};

// The spreadsheet's day number: days since 1899-12-30 plus the time as a
// fraction, so a time alone (the zero date) is the fraction. Nothing for
// dates the workbook cannot show as dates: before 1900-03-01 (Excel's
// invented 1900-02-29 shifts them) or after 9999.
std::optional<double> excelSerial(const DateTime& t) {
  if (!t.Valid()) return std::nullopt;
  const double time =
      ((t.hour * 60.0 + t.minute) * 60.0 + t.second + t.millisecond / 1000.0) / 86400.0;
  if (!t.HasDate()) return time;
  if (t < DateTime::Date(1900, 3, 1) || t.year > 9999) return std::nullopt;
  using namespace std::chrono;
  const sys_days date{year{t.year} / month{static_cast<unsigned>(t.month)} /
                      day{static_cast<unsigned>(t.day)}};
  const sys_days zero{year{1899} / December / day{30}};
  return static_cast<double>((date - zero).count()) + time;
}

// Integers beyond this lose digits as the workbook's doubles; they (long
// identifiers, mostly) go as text.
constexpr std::int64_t kExactDoubleLimit = std::int64_t{1} << 53;
// The workbook's limit for one cell's text, in characters.
constexpr std::size_t kMaxCellChars = 32767;

struct WorkbookFree {
  void operator()(lxw_workbook* book) const noexcept { lxw_workbook_free(book); }
};

void check(lxw_error err, const char* what) {
  if (err != LXW_NO_ERROR) {
    throw std::runtime_error(std::string("xlsx export: ") + what + ": " + lxw_strerror(err));
  }
}

class XlsxWriter final : public Writer {
 public:
  XlsxWriter(const fs::path& path, const std::vector<Column>& columns, const ExportOptions& options,
             int rowCount)
      : path_(path), columns_(columns) {
    // rowCount is -1 when not known beforehand; row() checks then.
    if (static_cast<std::int64_t>(rowCount) + 1 > LXW_ROW_MAX) {
      throw std::runtime_error("xlsx export: " + std::to_string(rowCount) +
                               " rows are more than a worksheet holds");
    }
    if (columns_.size() > LXW_COL_MAX) {
      throw std::runtime_error("xlsx export: more columns than a worksheet holds");
    }
    lxw_workbook_options opts{};
    // Rows go to a temporary file as they are written, so memory stays flat
    // and strings need no shared table; rows must come in order, as they do.
    opts.constant_memory = LXW_TRUE;
    book_.reset(workbook_new_opt(path_.c_str(), &opts));
    if (!book_) throw std::runtime_error("xlsx export: cannot start a workbook");
    sheet_ = workbook_add_worksheet(book_.get(), nullptr);
    if (!sheet_) throw std::runtime_error("xlsx export: cannot add a worksheet");

    if (!options.title.empty()) {
      // Document properties take at most 255 characters.
      title_ = std::string(firstChars(cleanText(options.title, scratch_, true), 255));
      lxw_doc_properties props{};
      props.title = title_.data();
      check(workbook_set_properties(book_.get(), &props), "document title");
    }
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      const ExportColumn& c = *columns_[i].desc;
      const Alignment a = c.alignment;
      formats_.push_back(Formats{
          .text = format(a, Alignment::Left, nullptr, false),
          .number = format(a, Alignment::Right, nullptr, false),
          .date = format(a, Alignment::Right, "yyyy-mm-dd", false),
          .time = format(a, Alignment::Right, "hh:mm:ss", false),
          .dateTime = format(a, Alignment::Right, "yyyy-mm-dd hh:mm:ss", false),
          .header = format(a, Alignment::Left, nullptr, true),
      });
      // Pixels to characters of the default font, roughly.
      if (c.width > 0) {
        check(worksheet_set_column(sheet_, static_cast<lxw_col_t>(i), static_cast<lxw_col_t>(i),
                                   c.width / 7.0, nullptr),
              "column width");
      }
    }
  }

  void header() override {
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      text(i, columns_[i].desc->title, formats_[i].header);
    }
    worksheet_freeze_panes(sheet_, 1, 0);
  }

  void row(RowReader& reader) override {
    if (static_cast<std::int64_t>(row_) + 1 >= LXW_ROW_MAX) {
      throw std::runtime_error("xlsx export: more rows than a worksheet holds");
    }
    ++row_;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      if (const Value* v = reader.value(i); v && typedCell(i, *v)) continue;
      text(i, reader.text(i), formats_[i].text);
    }
  }

  void finish() override {
    // workbook_close writes the file and frees the workbook, even on error.
    check(workbook_close(book_.release()), ("writing " + path_.string()).c_str());
  }

 private:
  struct Formats {
    lxw_format *text, *number, *date, *time, *dateTime, *header;  // owned by the workbook
  };

  // The format for cells aligned a whose own alignment is natural, or null
  // when the cell needs none. One object per distinct format: libxlsxwriter
  // looks a format up again on every cell when an equal one came first, and
  // a cell without a format is shorter in the sheet.
  lxw_format* format(Alignment a, Alignment natural, const char* numFormat, bool bold) {
    const bool aligned = a != natural;
    if (!aligned && !numFormat && !bold) return nullptr;
    const std::string key = (aligned ? std::to_string(static_cast<int>(a)) : "") + "|" +
                            (numFormat ? numFormat : "") + (bold ? "|b" : "|");
    if (const auto it = formatCache_.find(key); it != formatCache_.end()) return it->second;
    lxw_format* f = workbook_add_format(book_.get());
    if (!f) throw std::runtime_error("xlsx export: cannot add a format");
    if (aligned) {
      format_set_align(f, a == Alignment::Right    ? LXW_ALIGN_RIGHT
                          : a == Alignment::Center ? LXW_ALIGN_CENTER
                                                   : LXW_ALIGN_LEFT);
    }
    if (numFormat) format_set_num_format(f, numFormat);
    if (bold) format_set_bold(f);
    formatCache_.emplace(key, f);
    return f;
  }

  // Writes a number or a date as such; false leaves the cell to its text
  // (Booleans, texts, values a number cannot hold exactly). Null writes
  // nothing.
  bool typedCell(std::size_t i, const Value& v) {
    const auto col = static_cast<lxw_col_t>(i);
    const Formats& f = formats_[i];
    if (IsNull(v)) return true;
    if (const auto* n = std::get_if<std::int64_t>(&v)) {
      if (*n > kExactDoubleLimit || *n < -kExactDoubleLimit) return false;
      number(col, static_cast<double>(*n), f.number);
      return true;
    }
    if (const auto* d = std::get_if<double>(&v)) {
      if (!std::isfinite(*d)) return false;
      number(col, *d, f.number);
      return true;
    }
    if (const auto* d = std::get_if<Decimal>(&v)) {
      number(col, d->ToDouble(), f.number);
      return true;
    }
    if (const auto* t = std::get_if<DateTime>(&v)) {
      const auto serial = excelSerial(*t);
      if (!serial) return false;
      const FieldType type = columns_[i].field->DataType();
      lxw_format* fmt = type == FieldType::ftDate   ? f.date
                        : type == FieldType::ftTime ? f.time
                        : !t->HasDate()             ? f.time
                        : t->HasTime()              ? f.dateTime
                                                    : f.date;
      number(col, *serial, fmt);
      return true;
    }
    return false;
  }

  void number(lxw_col_t col, double value, lxw_format* fmt) {
    check(worksheet_write_number(sheet_, row_, col, value, fmt), "number cell");
  }

  // Always a string cell: a text like "=1+1" stays text. Longer texts are
  // cut to what a cell holds, the coded underscores counted.
  void text(std::size_t i, std::string_view s, lxw_format* fmt) {
    const std::string_view clean = cleanText(s, scratch_, true);
    if (clean.empty()) return;
    std::string_view cut = firstChars(clean, kMaxCellChars);
    std::string_view escaped = escapeXlsxCodes(cut, cell_);
    if (const std::size_t added = escaped.size() - cut.size();
        added > 0 && base::utf8Length(cut) + added > kMaxCellChars) {
      cut = firstChars(clean, kMaxCellChars - added);
      escaped = escapeXlsxCodes(cut, cell_);
    }
    // Into cell_ in any case: libxlsxwriter wants a terminated string.
    if (escaped.data() != cell_.data()) cell_.assign(escaped);
    check(worksheet_write_string(sheet_, row_, static_cast<lxw_col_t>(i), cell_.c_str(), fmt),
          "text cell");
  }

  fs::path path_;
  const std::vector<Column>& columns_;
  std::unique_ptr<lxw_workbook, WorkbookFree> book_;
  lxw_worksheet* sheet_ = nullptr;  // owned by the workbook
  std::vector<Formats> formats_;
  std::map<std::string, lxw_format*> formatCache_;  // formats owned by the workbook
  lxw_row_t row_ = 0;
  std::string title_, scratch_, cell_;
};

std::unique_ptr<Writer> makeWriter(ExportFormat format, const fs::path& file,
                                   const std::vector<Column>& columns, const ExportOptions& options,
                                   int rowCount) {
  switch (format) {
    case ExportFormat::Xlsx:
      return std::make_unique<XlsxWriter>(file, columns, options, rowCount);
    case ExportFormat::Html:
      return std::make_unique<HtmlWriter>(file, columns, options);
    case ExportFormat::Xml:
      return std::make_unique<XmlWriter>(file, columns, options);
    case ExportFormat::Csv:
      return std::make_unique<CsvWriter>(file, columns, options.csvSeparator);
  }
  throw std::invalid_argument("unknown export format");
}

void checkSeparator(ExportFormat format, const ExportOptions& options) {
  const char sep = options.csvSeparator;
  if (format == ExportFormat::Csv && (sep == '"' || sep == '\r' || sep == '\n' || sep == '\0')) {
    throw std::invalid_argument("CSV separator cannot be a quote, a line break or NUL");
  }
}

// Removes a file begun and not finished: half a file would pass for a whole
// one.
struct FileRemover {
  const fs::path& file;
  bool armed = false;
  ~FileRemover() {
    if (!armed) return;
    std::error_code ignored;
    fs::remove(file, ignored);
  }
};

bool isNumeric(FieldType t) {
  return IsIntegerType(t) || IsFloatType(t);
}

}  // namespace

void exportDataSet(DataSet& ds, const std::vector<ExportColumn>& columns, ExportFormat format,
                   const fs::path& file, const ExportOptions& options) {
  if (!ds.Active()) throw DatabaseError(ds.Name() + ": cannot export a closed dataset");
  checkSeparator(format, options);
  const std::vector<ExportColumn> defaults =
      columns.empty() ? defaultColumns(ds) : std::vector<ExportColumn>{};
  const std::vector<Column> resolved = resolveColumns(ds, columns.empty() ? defaults : columns);

  ds.CheckBrowseMode();
  PositionKeeper position(ds);
  FileRemover remover{file};  // after the writer has closed the file
  auto writer = makeWriter(format, file, resolved, options, ds.RecordCount());
  remover.armed = true;
  RowReader reader(ds, resolved);
  writer->header();
  for (ds.First(); !ds.Eof(); ds.Next()) writer->row(reader);
  writer->finish();
  remover.armed = false;
  position.restore();
}

void exportCursor(ForwardCursor& cursor, const std::vector<ExportColumn>& columns,
                  ExportFormat format, const fs::path& file, const ExportOptions& options) {
  checkSeparator(format, options);
  FileRemover remover{file};  // after the writer has closed the file
  std::vector<ExportColumn> defaults;
  std::vector<Column> resolved;
  std::unique_ptr<Writer> writer;
  std::optional<RowReader> reader;
  cursor.Run(
      [&] {
        if (columns.empty()) defaults = defaultColumns(cursor);
        resolved = resolveColumns(cursor, columns.empty() ? defaults : columns);
        writer = makeWriter(format, file, resolved, options, -1);
        remover.armed = true;
        reader.emplace(cursor, resolved);
        writer->header();
      },
      [&] { writer->row(*reader); });
  writer->finish();
  remover.armed = false;
}

std::vector<ExportColumn> defaultColumns(const DataSet& ds) {
  std::vector<ExportColumn> out;
  for (int i = 0; i < ds.FieldCount(); ++i) {
    const Field& f = ds.Fields(i);
    if (!f.Visible()) continue;
    ExportColumn c;
    c.title = f.DisplayLabel();
    c.fieldName = f.Name();
    if (isNumeric(f.DataType())) c.alignment = Alignment::Right;
    out.push_back(std::move(c));
  }
  return out;
}

std::string_view exportExtension(ExportFormat format) {
  switch (format) {
    case ExportFormat::Xlsx:
      return ".xlsx";
    case ExportFormat::Html:
      return ".html";
    case ExportFormat::Xml:
      return ".xml";
    case ExportFormat::Csv:
      return ".csv";
  }
  return {};
}

std::string_view exportMimeType(ExportFormat format) {
  switch (format) {
    case ExportFormat::Xlsx:
      return "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
    case ExportFormat::Html:
      return "text/html; charset=utf-8";
    case ExportFormat::Xml:
      return "application/xml";
    case ExportFormat::Csv:
      return "text/csv; charset=utf-8";
  }
  return {};
}

std::string exportFileName(ExportFormat format, const DateTime& now) {
  char stamp[48];
  std::snprintf(stamp, sizeof stamp, "DataExport-%04d%02d%02d_%02d%02d%02d", now.year, now.month,
                now.day, now.hour, now.minute, now.second);
  return stamp + std::string(exportExtension(format));
}

std::string exportFileName(ExportFormat format, std::chrono::system_clock::time_point now) {
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  return exportFileName(format, DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                         local.tm_hour, local.tm_min, local.tm_sec, 0});
}

}  // namespace data::exporting
