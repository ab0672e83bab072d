/*
 * Loads the translated texts of a session's language from per-language files and writes them into
 * the session module's string fields. Each file, "<code>.ini" under the files folder's
 * translate/messages, holds key = "text" lines. readBlockFile parses these into a MessageBlock,
 * following @base lines into other language files and dropping keys that name no text.
 * ov_ConfigTranslateMessages maps each block key to a Tmm member through the name table. It sets
 * plain texts first and then the texts with placeholders, so {VALUE_YES} and {VALUE_NO} take this
 * language's words. Texts outside the table are read from the file again on each ov_SessionText
 * call.
 */
#include "core/MessageTable.h"

#include <array>
#include <fstream>
#include <sstream>
#include <utility>

#include "core/Configuration.h"
#include "core/Constants.h"
#include "core/ServiceDataModule.h"
#include "platform/base/IniFile.h"
#include "platform/base/Log.h"
#include "platform/base/Text.h"
#include "platform/ui/ServerModule.h"

namespace core {
namespace {

// Ties a file key to the Tmm string member it fills. The member pointer lets one table serve both
// loading and lookup by name.
struct TextField {
  std::string_view name;
  std::string Tmm::*field;
};

// The single texts, in the order the message files list them.
const std::vector<TextField>& textFields() {
  // Built once on first use. Every key here is accepted by knownField and listed first by
  // messageFieldNames, so a new text needs a Tmm member and one line here.
  static const std::vector<TextField> fields = {
      {"VALUE_YES", &Tmm::VALUE_YES},
      {"VALUE_NO", &Tmm::VALUE_NO},
      {"LAB_STATE_I", &Tmm::LAB_STATE_I},
      {"LAB_STATE_E", &Tmm::LAB_STATE_E},
      {"LAB_STATE_B", &Tmm::LAB_STATE_B},
      {"MSG_CONTACT_SUPPORT", &Tmm::MSG_CONTACT_SUPPORT},
      {"MSG_UPLOAD_FAIL", &Tmm::MSG_UPLOAD_FAIL},
      {"MSG_CONFIRM_DELETE", &Tmm::MSG_CONFIRM_DELETE},
      {"MSG_CONFIRM_DELETE_ALL", &Tmm::MSG_CONFIRM_DELETE_ALL},
      {"MSG_CONTINUE_REGISTERING", &Tmm::MSG_CONTINUE_REGISTERING},
      {"MSG_SUCCESS_POST", &Tmm::MSG_SUCCESS_POST},
      {"MSG_SUCCESS_DELETE", &Tmm::MSG_SUCCESS_DELETE},
      {"MSG_USER_DO_NOT_HAVE_ACCESS", &Tmm::MSG_USER_DO_NOT_HAVE_ACCESS},
      {"MSG_USER_SUPERIOR_PERMISSION", &Tmm::MSG_USER_SUPERIOR_PERMISSION},
      {"MSG_USER_RELEASE_PASSWORD", &Tmm::MSG_USER_RELEASE_PASSWORD},
      {"MSG_NEW_USER_REGISTERED", &Tmm::MSG_NEW_USER_REGISTERED},
      {"MSG_RESOURCE_IN_DEVELOPMENT", &Tmm::MSG_RESOURCE_IN_DEVELOPMENT},
      {"MSG_PASSWORD_RESET", &Tmm::MSG_PASSWORD_RESET},
      {"MSG_PASSWORD_TEMP", &Tmm::MSG_PASSWORD_TEMP},
      {"MSG_PASSWORD_TEMP_SENT", &Tmm::MSG_PASSWORD_TEMP_SENT},
      {"MSG_REGISTER_NEW", &Tmm::MSG_REGISTER_NEW},
      {"MSG_CONFIRMATION_CODE", &Tmm::MSG_CONFIRMATION_CODE},
      {"MSG_EMAIL_DO_NOT_REPLY", &Tmm::MSG_EMAIL_DO_NOT_REPLY},
      {"MSG_LOGIN_WAIT", &Tmm::MSG_LOGIN_WAIT},
      {"MSG_ACCOUNT_FULL", &Tmm::MSG_ACCOUNT_FULL},
      {"MSG_SESSION_ENDED_OTHER_LOGIN", &Tmm::MSG_SESSION_ENDED_OTHER_LOGIN},
      {"MSG_CODE_REQUEST_WAIT", &Tmm::MSG_CODE_REQUEST_WAIT},
      {"MSG_PASSWORD_BLANK_EDGES", &Tmm::MSG_PASSWORD_BLANK_EDGES},
      {"MSG_NUMBER_NOT_READ", &Tmm::MSG_NUMBER_NOT_READ},
      {"MSG_NUMBER_TOO_LARGE", &Tmm::MSG_NUMBER_TOO_LARGE},
      {"MSG_VALUE_NOT_READ", &Tmm::MSG_VALUE_NOT_READ},
      {"ARRAY_BASICS_FLD_ID_NAME", &Tmm::ARRAY_BASICS_FLD_ID_NAME},
      {"ARRAY_BASICS_FLD_DESCRIPTION_NAME", &Tmm::ARRAY_BASICS_FLD_DESCRIPTION_NAME},
      {"ARRAY_BASICS_FLD_ID_ALIAS", &Tmm::ARRAY_BASICS_FLD_ID_ALIAS},
      {"ARRAY_BASICS_FLD_DESCRIPTION_ALIAS", &Tmm::ARRAY_BASICS_FLD_DESCRIPTION_ALIAS},
      {"ARRAY_BASICS_FLD_ID_LABEL", &Tmm::ARRAY_BASICS_FLD_ID_LABEL},
      {"ARRAY_BASICS_FLD_DESCRIPTION_LABEL", &Tmm::ARRAY_BASICS_FLD_DESCRIPTION_LABEL},
      {"MSG_FIELD_NAME_CODE", &Tmm::MSG_FIELD_NAME_CODE},
      {"MSG_FIELD_NAME_DESCRIPTION", &Tmm::MSG_FIELD_NAME_DESCRIPTION},
      {"MSG_RECORDS", &Tmm::MSG_RECORDS},
      {"MSG_RECORD_NOT_FOUND", &Tmm::MSG_RECORD_NOT_FOUND},
      {"MSG_SEARCH_CONDICIONAL_AND", &Tmm::MSG_SEARCH_CONDICIONAL_AND},
      {"MSG_SEARCH_CONDICIONAL_OR", &Tmm::MSG_SEARCH_CONDICIONAL_OR},
      {"MNU_BASICS", &Tmm::MNU_BASICS},
      {"MNU_MOVEMENT", &Tmm::MNU_MOVEMENT},
      {"MNU_REPORT", &Tmm::MNU_REPORT},
      {"MNU_TOOLS", &Tmm::MNU_TOOLS},
      {"MNU_TOOLS_USERS", &Tmm::MNU_TOOLS_USERS},
      {"MNU_TOOLS_SETTINGS", &Tmm::MNU_TOOLS_SETTINGS},
      {"MNU_TOOLS_VERSIONS", &Tmm::MNU_TOOLS_VERSIONS},
      {"MNU_TOOLS_UPDATE", &Tmm::MNU_TOOLS_UPDATE},
      {"MNU_OTHERS", &Tmm::MNU_OTHERS},
      {"MNU_OTHERS_TRAINNING", &Tmm::MNU_OTHERS_TRAINNING},
      {"MNU_OTHERS_SUPPORT", &Tmm::MNU_OTHERS_SUPPORT},
      {"MNU_OTHERS_VIDEOS", &Tmm::MNU_OTHERS_VIDEOS},
      {"MNU_OTHERS_GENERAL_INFO", &Tmm::MNU_OTHERS_GENERAL_INFO},
      {"MNU_OTHERS_OPEN_TICKET", &Tmm::MNU_OTHERS_OPEN_TICKET},
      {"MSG_INFO", &Tmm::MSG_INFO},
      {"MSG_WARNING", &Tmm::MSG_WARNING},
      {"MSG_DANGER", &Tmm::MSG_DANGER},
      {"MSG_SUCCESS", &Tmm::MSG_SUCCESS},
      {"MSG_ERROR", &Tmm::MSG_ERROR},
      {"MSG_YES", &Tmm::MSG_YES},
      {"MSG_NO", &Tmm::MSG_NO},
      {"MSG_RESTART", &Tmm::MSG_RESTART},
      {"MSG_OPEN_TICKET", &Tmm::MSG_OPEN_TICKET},
      {"MSG_CANCEL", &Tmm::MSG_CANCEL},
      {"MSG_CONTINUE", &Tmm::MSG_CONTINUE},
      {"MSG_OK", &Tmm::MSG_OK},
      {"MSG_CONFIRM", &Tmm::MSG_CONFIRM},
      {"MSG_INVALID", &Tmm::MSG_INVALID},
      {"MSG_DATETYPE", &Tmm::MSG_DATETYPE},
      {"MSG_WELCOME", &Tmm::MSG_WELCOME},
      {"MSG_DELETE", &Tmm::MSG_DELETE},
      {"MSG_USER", &Tmm::MSG_USER},
      {"MSG_DATE_INTERVALS_TODAY", &Tmm::MSG_DATE_INTERVALS_TODAY},
      {"MSG_DATE_INTERVALS_YESTERDAY", &Tmm::MSG_DATE_INTERVALS_YESTERDAY},
      {"MSG_DATE_INTERVALS_BEFORE_YESTERDAY", &Tmm::MSG_DATE_INTERVALS_BEFORE_YESTERDAY},
      {"MSG_DATE_INTERVALS_TOMORROW", &Tmm::MSG_DATE_INTERVALS_TOMORROW},
      {"MSG_DATE_INTERVALS_AFTER_TOMORROW", &Tmm::MSG_DATE_INTERVALS_AFTER_TOMORROW},
      {"MSG_DATE_INTERVALS_THIS_WEEK", &Tmm::MSG_DATE_INTERVALS_THIS_WEEK},
      {"MSG_DATE_INTERVALS_LAST_WEEK", &Tmm::MSG_DATE_INTERVALS_LAST_WEEK},
      {"MSG_DATE_INTERVALS_NEXT_WEEK", &Tmm::MSG_DATE_INTERVALS_NEXT_WEEK},
      {"MSG_DATE_INTERVALS_THIS_FORTNIGHT", &Tmm::MSG_DATE_INTERVALS_THIS_FORTNIGHT},
      {"MSG_DATE_INTERVALS_LAST_FORTNIGHT", &Tmm::MSG_DATE_INTERVALS_LAST_FORTNIGHT},
      {"MSG_DATE_INTERVALS_NEXT_FORTNIGHT", &Tmm::MSG_DATE_INTERVALS_NEXT_FORTNIGHT},
      {"MSG_DATE_INTERVALS_THIS_MONTH", &Tmm::MSG_DATE_INTERVALS_THIS_MONTH},
      {"MSG_DATE_INTERVALS_LAST_MONTH", &Tmm::MSG_DATE_INTERVALS_LAST_MONTH},
      {"MSG_DATE_INTERVALS_NEXT_MONTH", &Tmm::MSG_DATE_INTERVALS_NEXT_MONTH},
      {"MSG_DATE_INTERVALS_THIS_BIMESTER", &Tmm::MSG_DATE_INTERVALS_THIS_BIMESTER},
      {"MSG_DATE_INTERVALS_THIS_QUARTER", &Tmm::MSG_DATE_INTERVALS_THIS_QUARTER},
      {"MSG_DATE_INTERVALS_THIS_SEMESTER", &Tmm::MSG_DATE_INTERVALS_THIS_SEMESTER},
      {"MSG_DATE_INTERVALS_THIS_YEAR", &Tmm::MSG_DATE_INTERVALS_THIS_YEAR},
      {"MSG_DATE_INTERVALS_LAST_YEAR", &Tmm::MSG_DATE_INTERVALS_LAST_YEAR},
      {"MSG_DATE_INTERVALS_ALL", &Tmm::MSG_DATE_INTERVALS_ALL},
      {"MSG_DATE_INTERVALS_ALL_UNTIL_TODAY", &Tmm::MSG_DATE_INTERVALS_ALL_UNTIL_TODAY},
      {"MSG_VALIDATE_INVALID_EXISTS", &Tmm::MSG_VALIDATE_INVALID_EXISTS},
      {"MSG_VALIDATE_INVALID_VALUE", &Tmm::MSG_VALIDATE_INVALID_VALUE},
      {"MSG_VALIDATE_BLANK_FIELD", &Tmm::MSG_VALIDATE_BLANK_FIELD},
      {"MSG_VALIDATE_OR_BLANK_CONTENT", &Tmm::MSG_VALIDATE_OR_BLANK_CONTENT},
      {"MSG_VALIDATE_PASSWORD", &Tmm::MSG_VALIDATE_PASSWORD},
      {"MSG_VALIDATE_LENGTH_MIN", &Tmm::MSG_VALIDATE_LENGTH_MIN},
      {"MSG_VALIDATE_LENGTH_MAX", &Tmm::MSG_VALIDATE_LENGTH_MAX},
      {"MSG_SELECT_VALID_RECORD", &Tmm::MSG_SELECT_VALID_RECORD},
      {"MSG_COMPANY_SELECT", &Tmm::MSG_COMPANY_SELECT},
      {"MSG_COMPANY_USER_OTHER", &Tmm::MSG_COMPANY_USER_OTHER},
      {"MSG_BUGERROR_REGISTER_REQUEST", &Tmm::MSG_BUGERROR_REGISTER_REQUEST},
      {"MSG_INVALID_LOGIN", &Tmm::MSG_INVALID_LOGIN},
      {"MSG_INVALID_USER", &Tmm::MSG_INVALID_USER},
      {"MSG_INVALID_EMAIL", &Tmm::MSG_INVALID_EMAIL},
      {"MSG_INVALID_PASSWORD", &Tmm::MSG_INVALID_PASSWORD},
      {"MSG_TABLE_DO_NOT_EXIST", &Tmm::MSG_TABLE_DO_NOT_EXIST},
      {"MSG_BUGERROR_REGISTER_CAN_NOT_DELETE", &Tmm::MSG_BUGERROR_REGISTER_CAN_NOT_DELETE},
      {"MSG_BUGERROR_REGISTER_IN_USE", &Tmm::MSG_BUGERROR_REGISTER_IN_USE},
      {"MSG_BUGERROR_COM_SERVER_FAIL", &Tmm::MSG_BUGERROR_COM_SERVER_FAIL},
      {"MSG_BUGERROR_MENU_DO_NOT_EXIST", &Tmm::MSG_BUGERROR_MENU_DO_NOT_EXIST},
      {"MSG_BUGERROR_MAX_TAB_OPENED", &Tmm::MSG_BUGERROR_MAX_TAB_OPENED},
      {"MSG_BUGERROR_POST", &Tmm::MSG_BUGERROR_POST},
      {"MSG_BUGERROR_INVALID_CONTENT", &Tmm::MSG_BUGERROR_INVALID_CONTENT},
      {"MSG_BUGERROR_PK_SEQUENCE", &Tmm::MSG_BUGERROR_PK_SEQUENCE},
      {"MSG_BUGERROR_OPEN_QUERY", &Tmm::MSG_BUGERROR_OPEN_QUERY},
      {"MSG_BUGERROR_CLOSE_QUERY", &Tmm::MSG_BUGERROR_CLOSE_QUERY},
      {"MSG_BUGERROR_DEFAULT_SQL_STATMENT", &Tmm::MSG_BUGERROR_DEFAULT_SQL_STATMENT},
      {"MSG_BUGERROR_CONTENT_MUST_BE_NUMERIC", &Tmm::MSG_BUGERROR_CONTENT_MUST_BE_NUMERIC},
      {"MSG_BUGERROR_INVALID_SEARCH_OPERATOR", &Tmm::MSG_BUGERROR_INVALID_SEARCH_OPERATOR},
      {"MSG_BUGERROR_INCOMPATIBLE_SGBD", &Tmm::MSG_BUGERROR_INCOMPATIBLE_SGBD},
      {"MSG_BUGERROR_FOREIGN_KEY_DELETE", &Tmm::MSG_BUGERROR_FOREIGN_KEY_DELETE},
      {"MSG_ACCESS_TO", &Tmm::MSG_ACCESS_TO},
      {"MSG_ACCESS_INSERT_TO", &Tmm::MSG_ACCESS_INSERT_TO},
      {"MSG_ACCESS_EDIT_TO", &Tmm::MSG_ACCESS_EDIT_TO},
      {"MSG_ACCESS_DELETE_TO", &Tmm::MSG_ACCESS_DELETE_TO},
      {"MSG_ACCESS_SEARCH_TO", &Tmm::MSG_ACCESS_SEARCH_TO},
      {"MSG_ACCESS_MOVE_TO", &Tmm::MSG_ACCESS_MOVE_TO},
  };
  return fields;
}

// Array texts are keyed by a 1-based index in brackets: 12 month names and 7 weekday names.
constexpr std::string_view kMonths = "ARRAY_MONTH_NAMES";
constexpr std::string_view kWeekdays = "ARRAY_WEEKEND_NAMES";

// "ARRAY_MONTH_NAMES[3]" is entry 3 of that array; 0 when name is not an
// entry of array (or its number is out of range).
size_t arrayEntry(std::string_view name, std::string_view array, size_t size) {
  // The length test guarantees at least "[x]" after the prefix, so front, back and the inner
  // substring below stay in range.
  if (!name.starts_with(array) || name.size() < array.size() + 3) return 0;
  std::string_view rest = name.substr(array.size());
  if (rest.front() != '[' || rest.back() != ']') return 0;
  auto n = base::parseInt(rest.substr(1, rest.size() - 2));
  if (!n || *n < 1 || static_cast<size_t>(*n) > size) return 0;
  // Only the plain form: "[03]" or "[ 3]" are not entry names.
  if (std::to_string(*n) != rest.substr(1, rest.size() - 2)) return 0;
  // Returns a value from 1 to size, leaving 0 free to mean no entry. Callers subtract one for the
  // array slot.
  return static_cast<size_t>(*n);
}

// \r, \n and \\ stand for CR, LF and a backslash; any other backslash stays.
std::string unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // A backslash as the last character has nothing after it and is copied as is.
    if (text[i] == '\\' && i + 1 < text.size()) {
      char next = text[i + 1];
      if (next == 'r' || next == 'n' || next == '\\') {
        // The file text a\nb (backslash, n) becomes a, LF, b, while a\t keeps both of its
        // characters.
        out.push_back(next == 'r' ? '\r' : next == 'n' ? '\n' : '\\');
        ++i;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

// Texts no session field holds: read from the language's file when a
// screen asks (ov_SessionText).
constexpr std::string_view kTextsOnDemand[] = {
    "MSG_OPEN_PDF", "MSG_DB_FAILURE",  "MSG_DB_DUPLICATE",    "MSG_DB_REFERENCE",
    "MSG_DB_RULE",  "MSG_DB_TOO_LONG", "MSG_DB_LOG_REFERENCE"};

// Accepts table keys, the on-demand texts and in-range array entries. readBlockFile logs and skips
// anything else.
bool knownField(std::string_view name) {
  for (const TextField& f : textFields())
    if (f.name == name) return true;
  for (std::string_view text : kTextsOnDemand)
    if (text == name) return true;
  return arrayEntry(name, kMonths, 12) != 0 || arrayEntry(name, kWeekdays, 7) != 0;
}

// Reads one file into block (over what a base file gave). depth guards a
// chain of bases that loops.
void readBlockFile(const std::filesystem::path& folder, std::string_view code, MessageBlock& block,
                   int depth) {
  // The file name is the language code plus .ini. loadMessageBlock admits only language codes, and
  // base codes are checked the same way below.
  const std::filesystem::path file = folder / (std::string(code) + ".ini");
  std::ifstream in(file, std::ios::binary);
  // A file that cannot be opened leaves block unchanged, including found.
  if (!in) return;
  std::stringstream whole;
  whole << in.rdbuf();
  std::string text = whole.str();
  // When present, these three leading bytes are dropped so that the first key compares without
  // them.
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  // found is set for any file that opens, even one with no usable lines.
  block.found = true;

  const std::string where = ">>> ov_ConfigTranslateMessages: " + file.filename().string();
  std::istringstream lines(text);
  std::string line;
  // number counts every line, comments and blanks included, so logged numbers match the file's own
  // lines.
  for (int number = 1; std::getline(lines, line); ++number) {
    // Strips the CR of a CRLF line end before trimming.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string_view view = base::trimView(line);
    if (view.empty() || view.front() == '#' || view.front() == ';') continue;
    size_t eq = view.find('=');
    if (eq == std::string_view::npos) {
      base::logLine(where + ":" + std::to_string(number) + ": no \"=\", line skipped");
      continue;
    }
    std::string key = base::trim(view.substr(0, eq));
    std::string_view value = base::trimView(view.substr(eq + 1));
    // The base is read at the point of its line. Keys before the @base line are overwritten by the
    // base's values; keys after it override them.
    if (key == "@base") {
      const std::string baseCode(value);
      // depth stops at 4, so the first file plus up to four bases are read. A loop such as a to b
      // to a rereads files until that limit and then logs.
      if (!isLanguageCode(baseCode) || depth >= 4)
        base::logLine(where + ": base \"" + baseCode + "\" is no language code, or bases loop");
      else if (std::error_code ignored;
               !std::filesystem::exists(folder / (baseCode + ".ini"), ignored))
        base::logLine(where + ": base file " + baseCode + ".ini is missing");
      else
        readBlockFile(folder, baseCode, block, depth + 1);
      continue;
    }
    // A value needs quotes at both ends. Inner quotes are kept as text, so "say "hi"" stores say
    // "hi".
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') {
      base::logLine(where + ":" + std::to_string(number) + ": the text of " + key +
                    " is not between double quotes, line skipped");
      continue;
    }
    if (!knownField(key)) {
      base::logLine(where + ":" + std::to_string(number) + ": unknown field " + key);
      continue;
    }
    // A later line with the same key replaces the earlier text, whether it came from this file or
    // a base.
    block.texts[key] = unescape(value.substr(1, value.size() - 2));
  }
}

// Fills the placeholders of a text in one pass, so that a value holding a
// placeholder is not filled again.
std::string fillPlaceholders(std::string_view text,
                             const std::array<std::pair<std::string_view, std::string>, 4>& fills) {
  std::string out;
  out.reserve(text.size());
  // Only a "{" starts a match, and marks are tried in array order. Take VALUE_NO holding
  // "{VALUE_YES}": "Press {VALUE_NO}" gives "Press {VALUE_YES}", because pos moves past the mark
  // and the inserted value is never rescanned. An unknown mark such as "{X}" is copied character
  // by character.
  for (size_t pos = 0; pos < text.size();) {
    bool filled = false;
    if (text[pos] == '{')
      for (const auto& [mark, value] : fills)
        if (text.substr(pos, mark.size()) == mark) {
          out += value;
          pos += mark.size();
          filled = true;
          break;
        }
    if (!filled) out.push_back(text[pos++]);
  }
  return out;
}

// The last error text inside a message shown as HTML and formatted with
// "%s" values by its reader: its markup shown as text, its "%" kept as "%".
std::string lastErrorForMessage(std::string_view error) {
  // Escapes first, then doubles each "%". So "50% done" becomes "50%% done", which a printf-style
  // formatting of the message prints with a single %.
  std::string escaped = base::htmlEscape(error);
  std::string out;
  for (char c : escaped) {
    out.push_back(c);
    if (c == '%') out.push_back('%');
  }
  return out;
}

}  // namespace

const std::vector<std::string>& messageFieldNames() {
  // Built once: the table names in order, then ARRAY_MONTH_NAMES[1] to [12] and
  // ARRAY_WEEKEND_NAMES[1] to [7]. The on-demand texts are not listed, since no field holds them.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    for (const TextField& f : textFields()) all.emplace_back(f.name);
    for (int i = 1; i <= 12; ++i)
      all.push_back(std::string(kMonths) + "[" + std::to_string(i) + "]");
    for (int i = 1; i <= 7; ++i)
      all.push_back(std::string(kWeekdays) + "[" + std::to_string(i) + "]");
    return all;
  }();
  return names;
}

// Returns a pointer into m, valid while m lives. Returns nullptr for on-demand texts and unknown
// names, which callers skip.
std::string* messageField(Tmm& m, std::string_view name) {
  for (const TextField& f : textFields())
    if (f.name == name) return &(m.*f.field);
  // Entries are 1-based, so ARRAY_MONTH_NAMES[1] is slot 0.
  if (size_t n = arrayEntry(name, kMonths, 12)) return &m.ARRAY_MONTH_NAMES[n - 1];
  if (size_t n = arrayEntry(name, kWeekdays, 7)) return &m.ARRAY_WEEKEND_NAMES[n - 1];
  return nullptr;
}

const std::string* MessageBlock::find(std::string_view field) const {
  auto it = texts.find(field);
  return it == texts.end() ? nullptr : &it->second;
}

// For a code outside the table or a missing file, the block comes back empty with found false.
MessageBlock loadMessageBlock(const std::filesystem::path& folder, std::string_view code) {
  MessageBlock block;
  // Only codes of the table name a file: nothing else reaches the path.
  if (isLanguageCode(code)) readBlockFile(folder, code, block, 0);
  return block;
}

MessageSettings currentMessageSettings() {
  MessageSettings settings;
  ui::ServerModule* server = ui::serverModule();
  const std::string files = server ? server->filesFolderPath() : std::string();
  // Without a server module or a files folder, the folder stays empty and the support name keeps
  // the value MessageSettings starts with.
  if (files.empty()) return settings;
  settings.folder = std::filesystem::path(files) / "translate" / "messages";
  // A configuration that cannot be read is only logged. The support name keeps its starting value
  // and the settings are still returned.
  try {
    settings.supportName =
        base::IniFile(configFilePath(files)).readString("App", "support_name", kDefaultSupportName);
  } catch (const std::exception& e) {
    base::logLine(std::string(">>> ov_ConfigTranslateMessages: configuration not read: ") +
                  e.what());
  }
  return settings;
}

void ov_ConfigTranslateMessages(Tmm& m, const MessageSettings& settings) {
  // The language is looked up by its configured name in ARRAY_LANGUAGES. The index counts from one
  // here, hence the minus one below.
  m.varLT_Lang = static_cast<TOVLanguagesType>(
      tdm_ov::ov_GetIndexFromArray(m.CONFIG_LANGUAGE, ARRAY_LANGUAGES));
  if (m.varLT_Lang == ltUNDEF) return;
  const std::string_view code = ARRAY_LANGUAGES[m.varLT_Lang - 1];
  MessageBlock block = loadMessageBlock(settings.folder, code);
  // With no file for the language, every field keeps the text it held before.
  if (!block.found) return;  // a language without texts of its own

  // Plain texts first; texts with placeholders once the yes and no letters
  // of this block are in place.
  std::vector<std::pair<std::string*, const std::string*>> withPlaceholders;
  // Texts holding any "{" are deferred to the second pass. On-demand keys have no field and are
  // skipped here.
  for (const auto& [name, text] : block.texts) {
    std::string* field = messageField(m, name);
    if (!field) continue;
    if (text.find('{') != std::string::npos)
      withPlaceholders.emplace_back(field, &text);
    else
      *field = text;
  }
  if (withPlaceholders.empty()) return;
  // Built after the first pass, so {VALUE_YES} and {VALUE_NO} take this block's words. A yes or no
  // text that itself holds a "{" is deferred too, so its mark fills with the value held before
  // this call. The support name is HTML-escaped, and the last error is taken as it stands at this
  // moment.
  const std::array<std::pair<std::string_view, std::string>, 4> fills = {{
      {"{SUPPORT_NAME}", base::htmlEscape(settings.supportName)},
      {"{LAST_ERROR}", lastErrorForMessage(m.varC_LastErrorMsg)},
      {"{VALUE_YES}", m.VALUE_YES},
      {"{VALUE_NO}", m.VALUE_NO},
  }};
  for (const auto& [field, text] : withPlaceholders) *field = fillPlaceholders(*text, fills);
}

std::string ov_SessionText(std::string_view field) {
  const Tmm* m = mm();
  // Returns empty when there is no session module, no language, no file or no such key.
  if (!m || m->varLT_Lang == ltUNDEF) return {};
  // The file and its bases are read again on every call. The text comes back unescaped, with its
  // placeholders left unfilled.
  const MessageBlock block =
      loadMessageBlock(currentMessageSettings().folder, ARRAY_LANGUAGES[m->varLT_Lang - 1]);
  const std::string* text = block.find(field);
  return text ? *text : std::string();
}

void ov_ConfigTranslateMessages() {
  // Does nothing without a session module.
  if (Tmm* m = mm()) ov_ConfigTranslateMessages(*m, currentMessageSettings());
}

}  // namespace core
