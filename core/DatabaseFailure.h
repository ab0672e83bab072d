// What a user is told when the database fails or refuses an operation, and
// what the server log keeps of it. Every path that shows a database's
// failure goes through here: the user reads a plain text in the session's
// language and a short reference; the log line under that reference holds
// the database's own words and the statement. Neither the database's words
// nor SQL reach a browser.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace core {

// What the failure was, as far as the user can act on it.
enum class TOVDatabaseFailureKind {
  Duplicate,       // a unique key already holds the value
  Reference,       // a link to another record (in use, or naming none)
  Rule,            // a required field left empty, a check the value fails
  TooLong,         // a value wider than its column
  ConnectionLost,  // the database server could not be reached
  Other,
};

// The kind of a failure from the database's error state, code and (for
// SQLite, which has no error state) extended result code. Any exception that
// is no database error is Other.
TOVDatabaseFailureKind ov_DatabaseFailureKind(const std::exception& error);

struct TOVDatabaseFailure {
  std::string reference;      // 8 hexadecimal digits, in the log line and the text
  std::string referenceText;  // the sentence that gives the reference
  std::string text;           // plain text for the user, reference included
  std::string html;           // the same, escaped for a message that shows HTML
};

// Writes the failure to the server log as one line (the reference, where it
// happened, the database's message and the statement, the session's
// database password masked) and gives the user's text in the session's
// language (English where the language has no text).
TOVDatabaseFailure ov_DatabaseFailure(const std::exception& error, std::string_view where,
                                      std::string_view sql = {});

// For a path where a database's failure meets the program's own errors: a
// database error as ov_DatabaseFailure shows it, any other exception's own
// message (logged too) escaped for HTML.
std::string ov_ErrorHtml(const std::exception& error, std::string_view where);

}  // namespace core
