// Catalogue queries for each database kind (see Catalogue.h).
#include "platform/data/Catalogue.h"

#include <map>

#include "platform/base/Text.h"
#include "platform/data/TextFold.h"

namespace data {

namespace {

// Every catalogue text is trimmed, so blank padding in fixed-length name columns never reaches
// callers or name comparisons.
std::string Text(const Value& v) {
  return base::trim(ValueToString(v));
}
int Int(const Value& v) {
  // NULL counts as 0, which the callers take as no size, precision, scale or flag.
  return IsNull(v) ? 0 : static_cast<int>(ValueToInt(v));
}

// Type category of a declared SQL type name (PostgreSQL, MySQL, SQLite).
FieldType TypeOfName(std::string name, int precision, int scale) {
  // Matching is by substring on the folded name, so the order of tests decides. "bigint" and
  // "smallint" also contain "int", and "timestamp" and "datetime" contain "time" and "date", so
  // the longer words are tried first. E.g. "bigint" returns ftLargeint before the plain "int" test
  // is reached.
  name = FoldCase(name);
  auto has = [&name](const char* w) { return name.find(w) != std::string::npos; };
  // Exact "tinyint(1)", "bit" or "bit(1)" are boolean, tested before "tinyint" could make them
  // ftSmallint.
  if (name == "tinyint(1)" || has("bool") || name == "bit" || name == "bit(1)") {
    return FieldType::ftBoolean;
  }
  if (has("bigint") || has("int8")) return FieldType::ftLargeint;
  if (has("smallint") || has("tinyint") || has("int2") || has("year")) return FieldType::ftSmallint;
  if (has("int")) return FieldType::ftInteger;
  if (has("timestamp") || has("datetime")) return FieldType::ftDateTime;
  if (has("date")) return FieldType::ftDate;
  if (has("time")) return FieldType::ftTime;
  // Character types with a length, or with the word varying or character, are ftString; bare ones
  // are ftMemo. E.g. "varchar(40)" and "character varying" give ftString, a bare "char" gives
  // ftMemo.
  if (has("char") || has("enum") || has("set(") || has("uuid")) {
    return name.find('(') != std::string::npos || has("varying") || has("character")
               ? FieldType::ftString
               : FieldType::ftMemo;
  }
  if (has("text") || has("clob") || has("json")) return FieldType::ftMemo;
  if (has("blob") || has("binary") || has("bytea")) return FieldType::ftBlob;
  if (has("real") || has("floa") || has("doub")) return FieldType::ftFloat;
  if (has("money")) return FieldType::ftCurrency;
  // Reached only after the integer, date, text and float words fail, e.g. "numeric(10,2)" or
  // "decimal"; the result depends on the precision and scale passed in.
  if (has("num") || has("dec")) {
    return FixedPointType(precision, scale);
  }
  // Any name not recognised is treated as a string.
  return FieldType::ftString;
}

// Firebird's RDB$FIELD_TYPE codes.
void FirebirdType(int type, int subType, int length, int charLength, int precision, int scale,
                  TableColumn& c) {
  // The stored scale is zero or negative; s is the number of decimals, e.g. a stored -2 gives s =
  // 2.
  const int s = -scale;
  // Builds a fixed-point column on an integer storage code, using that code's default precision
  // when none is declared. E.g. code 8, precision 0, scale -2, subtype 1 gives precision 9, scale
  // 2 and "NUMERIC(9,2)".
  auto fixed = [&](int defaultPrecision) {
    c.precision = precision ? precision : defaultPrecision;
    c.scale = s;
    c.type = FixedPointType(c.precision, s);
    const char* word = subType == 2 ? "DECIMAL" : "NUMERIC";
    c.typeName =
        std::string(word) + "(" + std::to_string(c.precision) + "," + std::to_string(s) + ")";
  };
  switch (type) {
    case 7:
      // A positive s or any nonzero subtype marks a NUMERIC or DECIMAL declared on this storage;
      // only a plain column is the integer type.
      if (s > 0 || subType)
        fixed(4);
      else
        c.type = FieldType::ftSmallint, c.typeName = "SMALLINT";
      break;
    case 8:
      if (s > 0 || subType)
        fixed(9);
      else
        c.type = FieldType::ftInteger, c.typeName = "INTEGER";
      break;
    case 16:
      if (s > 0 || subType)
        fixed(18);
      else
        c.type = FieldType::ftLargeint, c.typeName = "BIGINT";
      break;
    case 10:
      c.type = FieldType::ftFloat, c.typeName = "FLOAT";
      break;
    case 27:
      c.type = FieldType::ftFloat, c.typeName = "DOUBLE PRECISION";
      break;
    case 12:
      c.type = FieldType::ftDate, c.typeName = "DATE";
      break;
    case 13:
      c.type = FieldType::ftTime, c.typeName = "TIME";
      break;
    case 35:
      c.type = FieldType::ftDateTime, c.typeName = "TIMESTAMP";
      break;
    case 23:
      c.type = FieldType::ftBoolean, c.typeName = "BOOLEAN";
      break;
    case 14:
    case 37:
      c.type = FieldType::ftString;
      // The character length is used when set, the stored length otherwise.
      c.size = charLength ? charLength : length;
      c.typeName = std::string(type == 14 ? "CHAR(" : "VARCHAR(") + std::to_string(c.size) + ")";
      break;
    case 261:
      // Subtype 1 becomes ftMemo; every other subtype becomes ftBlob.
      c.type = subType == 1 ? FieldType::ftMemo : FieldType::ftBlob;
      c.typeName = subType == 1 ? "BLOB SUB_TYPE TEXT" : "BLOB";
      break;
    default:
      // An unknown code still gets a displayable name: "TYPE " followed by the code.
      c.type = FieldType::ftUnknown, c.typeName = "TYPE " + std::to_string(type);
      break;
  }
}

}  // namespace

// Lists only the user's base tables, sorted by name, for the connection's kind; system relations
// and views are left out.
std::vector<std::string> Catalogue::Tables() {
  std::string sql;
  switch (conn_->Kind()) {
    case DriverKind::FIREBIRD:
      sql =
          "select trim(rdb$relation_name) from rdb$relations "
          "where coalesce(rdb$system_flag, 0) = 0 and rdb$view_blr is null order by 1";
      break;
    case DriverKind::PGSQL:
      sql =
          "select table_name::text from information_schema.tables "
          "where table_schema = current_schema() and table_type = 'BASE TABLE' order by 1";
      break;
    case DriverKind::MYSQL:
      sql =
          "select table_name from information_schema.tables "
          "where table_schema = database() and table_type = 'BASE TABLE' order by 1";
      break;
    case DriverKind::SQLITE:
      sql =
          "select name from sqlite_master where type = 'table' "
          "and name not like 'sqlite\\_%' escape '\\' order by 1";
      break;
  }
  std::vector<std::string> out;
  for (const auto& row : conn_->Execute(sql).rows) out.push_back(Text(row[0]));
  return out;
}

// Looks the name up case-insensitively and returns it as stored, because the queries that follow
// compare table names exactly.
std::optional<std::string> Catalogue::FindTable(std::string_view name) {
  const std::string wanted = base::trim(name);
  std::string sql;
  switch (conn_->Kind()) {
    case DriverKind::FIREBIRD:
      sql =
          "select trim(rdb$relation_name) from rdb$relations "
          "where upper(trim(rdb$relation_name)) = upper(:t)";
      break;
    case DriverKind::PGSQL:
      sql =
          "select table_name::text from information_schema.tables "
          "where table_schema = current_schema() and lower(table_name) = lower(:t)";
      break;
    case DriverKind::MYSQL:
      sql =
          "select table_name from information_schema.tables "
          "where table_schema = database() and lower(table_name) = lower(:t)";
      break;
    // Unlike Tables(), this also matches views in SQLite.
    case DriverKind::SQLITE:
      sql =
          "select name from sqlite_master where type in ('table', 'view') and lower(name) = "
          "lower(:t)";
      break;
  }
  std::optional<std::string> found;
  for (const auto& row : conn_->Execute(sql, {wanted}).rows) {
    const std::string stored = Text(row[0]);
    // An exact match wins over case variants; otherwise the first case-insensitive row is
    // returned, e.g. "orders" finds "ORDERS". No rows gives nullopt.
    if (stored == wanted) return stored;
    if (!found) found = stored;
  }
  return found;
}

std::string Catalogue::Stored(std::string_view table) {
  // When nothing matches, the trimmed name as given is used, so the following query still runs
  // with it rather than failing here.
  if (auto t = FindTable(table)) return *t;
  return base::trim(table);
}

std::vector<std::string> Catalogue::PrimaryKey(std::string_view table) {
  // Resolves the stored spelling first, then reads the key with it.
  return PrimaryKeyOfStored(Stored(table));
}

// Key columns in key order; an empty list means the table has no primary key. Takes the stored
// name, since every branch compares the table name exactly.
std::vector<std::string> Catalogue::PrimaryKeyOfStored(const std::string& t) {
  std::string sql;
  switch (conn_->Kind()) {
    case DriverKind::FIREBIRD:
      sql =
          "select trim(s.rdb$field_name) from rdb$relation_constraints rc "
          "join rdb$index_segments s on s.rdb$index_name = rc.rdb$index_name "
          "where rc.rdb$relation_name = :t and rc.rdb$constraint_type = 'PRIMARY KEY' "
          "order by s.rdb$field_position";
      break;
    case DriverKind::PGSQL:
      sql =
          "select kcu.column_name::text from information_schema.table_constraints tc "
          "join information_schema.key_column_usage kcu "
          "on kcu.constraint_schema = tc.constraint_schema "
          "and kcu.constraint_name = tc.constraint_name and kcu.table_name = tc.table_name "
          "where tc.constraint_type = 'PRIMARY KEY' and tc.table_schema = current_schema() "
          "and tc.table_name = :t order by kcu.ordinal_position";
      break;
    case DriverKind::MYSQL:
      sql =
          "select column_name from information_schema.key_column_usage "
          "where table_schema = database() and table_name = :t and constraint_name = 'PRIMARY' "
          "order by ordinal_position";
      break;
    case DriverKind::SQLITE:
      // pk is each key column's position in the key and 0 for other columns, so filtering and
      // ordering by it gives key order.
      sql = "select name from pragma_table_info(:t) where pk > 0 order by pk";
      break;
  }
  std::vector<std::string> out;
  for (const auto& row : conn_->Execute(sql, {t}).rows) out.push_back(Text(row[0]));
  return out;
}

std::vector<TableColumn> Catalogue::Columns(std::string_view table) {
  // The stored name is resolved once and used for both the key query and the column query.
  const std::string t = Stored(table);
  return ColumnsOfStored(t, PrimaryKeyOfStored(t));
}

std::vector<TableColumn> Catalogue::ColumnsOfStored(const std::string& t,
                                                    const std::vector<std::string>& pk) {
  auto inPk = [&pk](const std::string& name) {
    for (const auto& k : pk) {
      // Compared with EqualsFolded, so a key column reported in another case still marks its
      // column.
      if (EqualsFolded(k, name)) return true;
    }
    return false;
  };
  std::vector<TableColumn> out;
  switch (conn_->Kind()) {
    case DriverKind::FIREBIRD: {
      const Result r = conn_->Execute(
          "select trim(rf.rdb$field_name), f.rdb$field_type, f.rdb$field_sub_type, "
          "f.rdb$field_length, f.rdb$character_length, f.rdb$field_precision, "
          "f.rdb$field_scale, coalesce(rf.rdb$null_flag, f.rdb$null_flag, 0), "
          "case when rf.rdb$default_source is null and f.rdb$default_source is null "
          "then 0 else 1 end, rf.rdb$identity_type "
          "from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
          "where rf.rdb$relation_name = :t order by rf.rdb$field_position",
          {t});
      for (const auto& row : r.rows) {
        TableColumn c;
        c.name = Text(row[0]);
        FirebirdType(Int(row[1]), Int(row[2]), Int(row[3]), Int(row[4]), Int(row[5]), Int(row[6]),
                     c);
        // The null flag comes from the column, then from its domain; no flag at all means
        // nullable.
        c.nullable = Int(row[7]) == 0;
        // An identity column counts as having a default and as auto-increment even with no default
        // source.
        c.hasDefault = Int(row[8]) != 0 || !IsNull(row[9]);
        c.autoIncrement = !IsNull(row[9]);
        out.push_back(std::move(c));
      }
      break;
    }
    case DriverKind::PGSQL: {
      const Result r = conn_->Execute(
          "select column_name::text, data_type::text, character_maximum_length::int, "
          "numeric_precision::int, numeric_scale::int, is_nullable::text, column_default::text, "
          "is_identity::text from information_schema.columns "
          "where table_schema = current_schema() and table_name = :t order by ordinal_position",
          {t});
      for (const auto& row : r.rows) {
        TableColumn c;
        c.name = Text(row[0]);
        // Size, precision and scale are read before the type, so TypeOfName gets the precision and
        // scale of numeric columns.
        c.size = Int(row[2]);
        c.precision = Int(row[3]);
        c.scale = Int(row[4]);
        const std::string dataType = Text(row[1]);
        c.type = TypeOfName(dataType, c.precision, c.scale);
        c.typeName = dataType;
        // The length or precision is added to the name, e.g. "character varying" with length 40
        // becomes "character varying(40)", and "numeric" with 10 and 2 becomes "numeric(10,2)".
        if (c.size > 0) c.typeName += "(" + std::to_string(c.size) + ")";
        if (dataType == "numeric" && c.precision > 0) {
          c.typeName += "(" + std::to_string(c.precision) + "," + std::to_string(c.scale) + ")";
        }
        if (dataType == "integer" || dataType == "smallint" || dataType == "bigint") {
          // Integer columns are kept without precision or scale; this runs after TypeOfName, so
          // their type is already set.
          c.precision = c.scale = 0;
        }
        c.nullable = Text(row[5]) == "YES";
        const std::string def = IsNull(row[6]) ? "" : Text(row[6]);
        // Identity columns and defaults that start with "nextval(" both count as auto-increment,
        // and auto-increment implies a default.
        c.autoIncrement = Text(row[7]) == "YES" || def.rfind("nextval(", 0) == 0;
        c.hasDefault = !def.empty() || c.autoIncrement;
        out.push_back(std::move(c));
      }
      break;
    }
    case DriverKind::MYSQL: {
      const Result r = conn_->Execute(
          "select column_name, column_type, character_maximum_length, numeric_precision, "
          "numeric_scale, is_nullable, column_default, extra from information_schema.columns "
          "where table_schema = database() and table_name = :t order by ordinal_position",
          {t});
      for (const auto& row : r.rows) {
        TableColumn c;
        c.name = Text(row[0]);
        c.typeName = Text(row[1]);
        c.size = Int(row[2]);
        c.precision = Int(row[3]);
        c.scale = Int(row[4]);
        // column_type is the full declared text, e.g. "tinyint(1)", which is what lets TypeOfName
        // pick boolean.
        c.type = TypeOfName(c.typeName, c.precision, c.scale);
        // Cleared after typing, like the PostgreSQL branch, so integer columns carry no precision
        // or scale.
        if (IsIntegerType(c.type)) c.precision = c.scale = 0;
        c.nullable = Text(row[5]) == "YES";
        c.autoIncrement = FoldCase(Text(row[7])).find("auto_increment") != std::string::npos;
        // A default reported as the text NULL counts as no default.
        c.hasDefault = (!IsNull(row[6]) && Text(row[6]) != "NULL") || c.autoIncrement;
        out.push_back(std::move(c));
      }
      break;
    }
    case DriverKind::SQLITE: {
      const Result r = conn_->Execute(
          "select name, type, \"notnull\", dflt_value, pk from pragma_table_info(:t) order by cid",
          {t});
      int pkCount = 0;
      // Counted first because only a single-column key can be the rowid.
      for (const auto& row : r.rows) pkCount += Int(row[4]) > 0 ? 1 : 0;
      for (const auto& row : r.rows) {
        TableColumn c;
        c.name = Text(row[0]);
        c.typeName = Text(row[1]);
        const auto open = c.typeName.find('(');
        if (open != std::string::npos) {
          // atoi stops at the first non-digit. "VARCHAR(40)" gives size 40; "DECIMAL(10,2)" moves
          // the 10 to precision, reads scale 2 and leaves size 0. A malformed number gives 0
          // rather than an error.
          c.size = std::atoi(c.typeName.c_str() + open + 1);
          const auto comma = c.typeName.find(',', open);
          if (comma != std::string::npos) {
            c.precision = c.size;
            c.scale = std::atoi(c.typeName.c_str() + comma + 1);
            c.size = 0;
          }
        }
        c.type = TypeOfName(c.typeName, c.precision, c.scale);
        c.nullable = Int(row[2]) == 0;
        c.hasDefault = !IsNull(row[3]);
        // INTEGER PRIMARY KEY is the rowid: numbered by the database.
        c.autoIncrement = Int(row[4]) > 0 && pkCount == 1 && FoldCase(c.typeName) == "integer";
        out.push_back(std::move(c));
      }
      break;
    }
  }
  for (auto& c : out) {
    // Key flags are set the same way for every kind, from the list passed in.
    c.primaryKey = inPk(c.name);
    // Outside SQLite a key column is always non-nullable; SQLite keeps the notnull flag its table
    // reports.
    if (c.primaryKey && conn_->Kind() != DriverKind::SQLITE) c.nullable = false;
  }
  return out;
}

// One entry per constraint, holding its columns and the referenced columns paired by position.
std::vector<ForeignKey> Catalogue::ForeignKeys(std::string_view table) {
  const std::string t = Stored(table);
  std::string sql;
  switch (conn_->Kind()) {
    case DriverKind::FIREBIRD:
      // Index segments of the two constraints are joined at the same position, so composite keys
      // pair column by column.
      sql =
          "select trim(rc.rdb$constraint_name), trim(s.rdb$field_name), "
          "trim(rc2.rdb$relation_name), trim(s2.rdb$field_name) "
          "from rdb$relation_constraints rc "
          "join rdb$ref_constraints rf on rf.rdb$constraint_name = rc.rdb$constraint_name "
          "join rdb$relation_constraints rc2 on rc2.rdb$constraint_name = rf.rdb$const_name_uq "
          "join rdb$index_segments s on s.rdb$index_name = rc.rdb$index_name "
          "join rdb$index_segments s2 on s2.rdb$index_name = rc2.rdb$index_name "
          "and s2.rdb$field_position = s.rdb$field_position "
          "where rc.rdb$relation_name = :t and rc.rdb$constraint_type = 'FOREIGN KEY' "
          "order by 1, s.rdb$field_position";
      break;
    case DriverKind::PGSQL:
      // Each referencing column is paired with the referenced column at its position in the unique
      // constraint.
      sql =
          "select rc.constraint_name::text, kcu.column_name::text, kcu2.table_name::text, "
          "kcu2.column_name::text from information_schema.referential_constraints rc "
          "join information_schema.key_column_usage kcu "
          "on kcu.constraint_schema = rc.constraint_schema "
          "and kcu.constraint_name = rc.constraint_name "
          "join information_schema.key_column_usage kcu2 "
          "on kcu2.constraint_schema = rc.unique_constraint_schema "
          "and kcu2.constraint_name = rc.unique_constraint_name "
          "and kcu2.ordinal_position = kcu.position_in_unique_constraint "
          "where kcu.table_schema = current_schema() and kcu.table_name = :t "
          "order by 1, kcu.ordinal_position";
      break;
    case DriverKind::MYSQL:
      sql =
          "select constraint_name, column_name, referenced_table_name, referenced_column_name "
          "from information_schema.key_column_usage where table_schema = database() "
          "and table_name = :t and referenced_table_name is not null "
          "order by constraint_name, ordinal_position";
      break;
    case DriverKind::SQLITE:
      sql =
          "select 'fk' || id, \"from\", \"table\", \"to\" from pragma_foreign_key_list(:t) "
          "order by id, seq";
      break;
  }
  std::vector<ForeignKey> out;
  for (const auto& row : conn_->Execute(sql, {t}).rows) {
    const std::string name = Text(row[0]);
    // Rows come ordered by constraint, then position, so a new name starts a new entry and later
    // rows with that name append to it.
    if (out.empty() || out.back().name != name) {
      out.push_back(ForeignKey{name, {}, Text(row[2]), {}});
    }
    out.back().columns.push_back(Text(row[1]));
    // A NULL referenced column is kept as an empty string, so the loop below can spot it.
    out.back().referencedColumns.push_back(IsNull(row[3]) ? std::string() : Text(row[3]));
  }
  // SQLite leaves "to" empty when the reference is to the primary key.
  for (auto& fk : out) {
    bool missing = false;
    for (const auto& c : fk.referencedColumns) missing = missing || c.empty();
    // The whole referenced list is replaced by the referenced table's primary key, found through
    // Stored() and so matched case-insensitively.
    if (missing) fk.referencedColumns = PrimaryKey(fk.referencedTable);
  }
  return out;
}

}  // namespace data
