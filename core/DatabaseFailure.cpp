// The user's text and the log line of a database failure.
#include "core/DatabaseFailure.h"

#include <array>

#include "core/Configuration.h"
#include "core/DatabaseConnection.h"
#include "core/MainModule.h"
#include "core/MessageTable.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/base/Text.h"
#include "platform/data/Value.h"

namespace core {

namespace {

// Firebird's status codes of the refusals a user can act on.
constexpr long kFbUniqueKey = 335544665, kFbNoDuplicate = 335544349, kFbForeignKey = 335544466,
               kFbCheck = 335544558, kFbNotNull = 335544347;
// MariaDB's error numbers.
constexpr long kMyDuplicate = 1062, kMyRowReferenced = 1451, kMyNoParent = 1452,
               kMyRowReferencedOld = 1217, kMyNoParentOld = 1216, kMyNull = 1048,
               kMyNoDefault = 1364, kMyCheck = 3819, kMyCheckMaria = 4025, kMyTooLong = 1406;
// SQLite's extended result codes.
constexpr long kLiteUnique = 2067, kLitePrimaryKey = 1555, kLiteForeignKey = 787,
               kLiteNotNull = 1299, kLiteCheck = 275;

// A lost connection is checked before any code. Next come the listed Firebird, MariaDB and SQLite
// codes, and only then the SQLSTATE. For example, state "23505" with an unlisted code gives
// Duplicate, "23514" gives Rule through the "23" class, and "08006" gives ConnectionLost.
TOVDatabaseFailureKind kindOf(const data::DatabaseError& e) {
  using K = TOVDatabaseFailureKind;
  if (e.ConnectionLost()) return K::ConnectionLost;
  const std::string& state = e.SqlState();
  switch (e.Code()) {
    case kFbUniqueKey:
    case kFbNoDuplicate:
    case kMyDuplicate:
    case kLiteUnique:
    case kLitePrimaryKey:
      return K::Duplicate;
    case kFbForeignKey:
    case kMyRowReferenced:
    case kMyNoParent:
    case kMyRowReferencedOld:
    case kMyNoParentOld:
    case kLiteForeignKey:
      return K::Reference;
    case kFbCheck:
    case kFbNotNull:
    case kMyNull:
    case kMyNoDefault:
    case kMyCheck:
    case kMyCheckMaria:
    case kLiteNotNull:
    case kLiteCheck:
      return K::Rule;
    case kMyTooLong:
      return K::TooLong;
    default:
      break;
  }
  if (state == "23505") return K::Duplicate;
  if (state == "23503") return K::Reference;
  if (state == "22001") return K::TooLong;
  if (state.starts_with("23")) return K::Rule;
  if (state.starts_with("08")) return K::ConnectionLost;
  return K::Other;
}

// Names the message-table field for a kind. Other falls to MSG_DB_FAILURE.
const char* fieldOf(TOVDatabaseFailureKind kind) {
  switch (kind) {
    case TOVDatabaseFailureKind::Duplicate:
      return "MSG_DB_DUPLICATE";
    case TOVDatabaseFailureKind::Reference:
      return "MSG_DB_REFERENCE";
    case TOVDatabaseFailureKind::Rule:
      return "MSG_DB_RULE";
    case TOVDatabaseFailureKind::TooLong:
      return "MSG_DB_TOO_LONG";
    case TOVDatabaseFailureKind::ConnectionLost:
      return "MSG_BUGERROR_COM_SERVER_FAIL";
    case TOVDatabaseFailureKind::Other:
      break;
  }
  return "MSG_DB_FAILURE";
}

// A text of the session's language, else of English.
std::string sessionText(std::string_view field) {
  // If the session's language lacks the text, the English table is tried. If neither has it the
  // result is "", and callers supply their own English text.
  if (std::string text = ov_SessionText(field); !text.empty()) return text;
  const MessageBlock english = loadMessageBlock(currentMessageSettings().folder, "en_US");
  const std::string* text = english.find(field);
  return text ? *text : std::string();
}

std::string withValue(std::string text, std::string_view value) {
  // Only the first "%s" is replaced. For example, "Ref %s." with "1A2B" gives "Ref 1A2B.". Text
  // without "%s" gets the value appended after a space.
  if (const size_t at = text.find("%s"); at != std::string::npos)
    text.replace(at, 2, value);
  else
    text += " " + std::string(value);
  return text;
}

}  // namespace

TOVDatabaseFailureKind ov_DatabaseFailureKind(const std::exception& error) {
  // Any exception that is not a data::DatabaseError is classed as Other.
  if (const auto* database = dynamic_cast<const data::DatabaseError*>(&error))
    return kindOf(*database);
  return TOVDatabaseFailureKind::Other;
}

TOVDatabaseFailure ov_DatabaseFailure(const std::exception& error, std::string_view where,
                                      std::string_view sql) {
  TOVDatabaseFailure out;
  // The same reference appears in the log line and in the user's text, so a user's report can be
  // matched to the log.
  out.reference = base::asciiUpper(base::randomHex(4));
  const Tmm* m = mm();
  // Without a session module there is no database password to mask.
  const std::string secret = m ? m->CONFIG_DATABASE_PASSWORD : std::string();
  auto flat = [&](std::string text) {
    for (char& c : text)
      if (c == '\r' || c == '\n') c = ' ';
    return withoutSecret(std::move(text), secret);
  };
  std::string line = ">>> database failure [ref " + out.reference + "] in " + std::string(where) +
                     ": " + flat(error.what());
  // The SQL is logged only when it is not blank.
  if (!base::trim(sql).empty()) line += " | SQL: " + flat(std::string(sql));
  base::logLine(line);

  std::string text = sessionText(fieldOf(ov_DatabaseFailureKind(error)));
  if (text.empty()) text = "The database could not complete the operation.";
  std::string reference = sessionText("MSG_DB_LOG_REFERENCE");
  if (reference.empty()) reference = "Server log reference: %s";
  out.referenceText = withValue(reference, out.reference);
  out.text = text + " " + out.referenceText;
  // The escaped form is for screens, which insert it into HTML.
  out.html = base::htmlEscape(out.text);
  return out;
}

std::string ov_ErrorHtml(const std::exception& error, std::string_view where) {
  // Errors that are not database errors are logged and shown as their own escaped message, with no
  // reference.
  if (dynamic_cast<const data::DatabaseError*>(&error))
    return ov_DatabaseFailure(error, where).html;
  base::logLine(">>> " + std::string(where) + ": " + error.what());
  return base::htmlEscape(error.what());
}

}  // namespace core
