// The session message table: the short texts of the program (yes and no
// letters, record-state labels, messages, dialog and menu captions, date
// intervals, month and weekday names) live in session fields of Tmm so that
// every routine can speak the session language. ov_ConfigTranslateMessages
// copies the texts of the session language into those fields.
//
// The texts are data, one UTF-8 file per language code in the files folder's
// translate/messages/ folder (the format is described at the top of
// pt_BR.ini). A file may start from another language's texts ("@base=");
// a language without a file gets no texts, and a field its file does not
// name keeps what the session held before.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/MainModule.h"

namespace core {

// The support company named by MSG_CONTACT_SUPPORT, unless the configuration
// file's key "support_name" of section "App" names another.
inline constexpr std::string_view kDefaultSupportName = "Vantorelle Sistemas";

// The names of the session fields a message file may set, in the order the
// files list them: the 125 texts, then ARRAY_MONTH_NAMES[1] to [12] and
// ARRAY_WEEKEND_NAMES[1] to [7].
const std::vector<std::string>& messageFieldNames();
// The session field of that name in m; null for any other name.
std::string* messageField(Tmm& m, std::string_view name);

// The texts of one language as its file (and the files it is based on) give
// them: field name to text, placeholders still in place. A field the files
// do not name is absent, which is not the same as an empty text.
struct MessageBlock {
  std::map<std::string, std::string, std::less<>> texts;
  bool found = false;  // the language has a file
  const std::string* find(std::string_view field) const;
};

// Reads the block of a language code of ARRAY_LANGUAGES from folder.
// Unknown fields, malformed lines and a missing base file are logged and
// skipped; a code that is not in the table reads as no block.
MessageBlock loadMessageBlock(const std::filesystem::path& folder, std::string_view code);

// Where the texts come from.
struct MessageSettings {
  std::filesystem::path folder;  // the translate/messages/ folder
  std::string supportName{kDefaultSupportName};
};
// The settings of the running server: its files folder and configuration.
MessageSettings currentMessageSettings();

// Sets m.varLT_Lang from m.CONFIG_LANGUAGE (the position of the first code of
// ARRAY_LANGUAGES that begins with it: "pt" is ltpt_BR, "en" lten_US; ltUNDEF
// for an empty code or one that begins none) and copies the texts of that
// language into m. Placeholders: {SUPPORT_NAME}, {LAST_ERROR} (the session's
// varC_LastErrorMsg of this moment, HTML-escaped and with "%" doubled, since
// the message form shows HTML and its readers format the text with their
// own values) and {VALUE_YES} / {VALUE_NO} (as the block has just set them).
void ov_ConfigTranslateMessages(Tmm& m, const MessageSettings& settings);
// The same for the session of the current request, with the server's files.
void ov_ConfigTranslateMessages();

// A text of the session's language that no session field holds (the phone
// report page's link, say), read from the language's message file; empty
// when the file has none or the session has no language.
std::string ov_SessionText(std::string_view field);

}  // namespace core
