// Storing a record query's pending row, shared by the record screen and the
// detail form: a generated key another session took meanwhile moves on to
// the next one, and a row the database refuses is reported and put back in
// insert or edit with what the user typed.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/data/Query.h"

namespace data {
class Connection;
}
namespace ui {
class Component;
}

namespace records {

struct TOVApplyRecord {
  std::string table;  // the record's table, as its screen names it
  std::string pk;     // its key column
  // Told each key the save moved on to after a collision.
  std::function<void(int)> onNewKey = {};
  // When set, the apply runs in a transaction of its own on it: committed
  // with the row, rolled back when the row is refused.
  data::Connection* transaction = nullptr;
  // With a transaction: writes that stand or fall with the row, run in it
  // once the row is written. False (the hook told the user why) rolls the
  // row back too and keeps it in insert or edit.
  std::function<bool()> alsoWrite = {};
};

// The session's connection, which record and detail queries use; null
// outside a session.
data::Connection* ov_SessionConnection();

// Whether a dataset is in edit or insert state.
bool ov_IsEditing(const data::DataSet& ds);

// The key columns of a table, lower case, in key order, as the session's
// key cache holds them; `fallback` alone when the cache has none.
std::vector<std::string> ov_TableKeyColumns(const std::string& table, const std::string& fallback);

// Writes the generated key n into `key`: a number as it is, a text
// zero-filled to the column's size unless the table is in ARRAY_PK_NO_ZERO.
void ov_SetGeneratedKey(data::Field& key, const std::string& table, int n);

// Replaces New's key placeholder "-1" by the table's next key: the key
// given, 0 when the key held no placeholder, -1 when no key could be made
// (the user was told).
int ov_CompletePlaceholderKey(data::Field& key, const std::string& table, const std::string& pk);

// Data-bound edits tagged 9999 store their text without mask characters.
void ov_StoreMaskedValuesBare(const ui::Component& form);

// Posts `record` and applies its cached update; false when the database
// refused the row (already reported to the user).
bool ov_ApplyRecord(data::Query& record, const TOVApplyRecord& how);

}  // namespace records
