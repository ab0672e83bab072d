// What the database says about its tables: their names, their columns with
// types, primary keys and foreign keys, on every kind (the RDB$ tables on
// Firebird, information_schema on PostgreSQL and MySQL, sqlite_master and the
// table pragmas on SQLite). Table names are bound as parameters, never pasted
// into the SQL. Names come back as the database stores them (upper case on
// Firebird for unquoted names); FindTable matches ignoring case.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/Connection.h"

namespace data {

struct TableColumn {
  std::string name;
  std::string typeName;  // as declared, e.g. "VARCHAR(40)", "NUMERIC(15,2)"
  FieldType type = FieldType::ftUnknown;
  int size = 0;
  int precision = 0;
  int scale = 0;
  bool nullable = true;
  bool autoIncrement = false;  // identity, serial, AUTO_INCREMENT, INTEGER PRIMARY KEY
  bool hasDefault = false;
  bool primaryKey = false;
};

struct ForeignKey {
  std::string name;
  std::vector<std::string> columns;
  std::string referencedTable;
  std::vector<std::string> referencedColumns;
};

class Catalogue {
 public:
  explicit Catalogue(Connection& connection) : conn_(&connection) {}

  std::vector<std::string> Tables();
  // The stored name of a table, matched ignoring case (an exact match wins).
  std::optional<std::string> FindTable(std::string_view name);
  std::vector<TableColumn> Columns(std::string_view table);
  std::vector<std::string> PrimaryKey(std::string_view table);
  // As PrimaryKey and Columns for a name FindTable returned, so that it is
  // not looked up again; Columns marks the key columns it is given.
  std::vector<std::string> PrimaryKeyOfStored(const std::string& stored);
  std::vector<TableColumn> ColumnsOfStored(const std::string& stored,
                                           const std::vector<std::string>& primaryKey);
  // The foreign keys of this table (the references it makes).
  std::vector<ForeignKey> ForeignKeys(std::string_view table);

 private:
  std::string Stored(std::string_view table);
  Connection* conn_;
};

}  // namespace data
