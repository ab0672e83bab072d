/*
 * Builds the SQL texts that differ between database kinds and prepares them to run. catalogueText
 * sends a key to one of the builders below, and each builder picks its text by kind, giving an
 * empty text for a kind it does not know. bindCatalogueText walks such a text once. It turns
 * quoted placeholders into numbered parameters and splices checked identifiers where a parameter
 * cannot go. recordReaderStatement adds an ordering and a one-row limit, takes the limit keyword
 * from catalogueText and strips whole " order by 1" orderings with removeOrderByOne.
 */
#include "core/SqlCatalogue.h"

#include <cctype>
#include <stdexcept>

#include "platform/base/Text.h"
#include "platform/data/SqlText.h"

namespace core {
namespace {

// The column type as a field-type name, shared by the PostgreSQL and MySQL
// key queries.
constexpr const char* kTypeExpression =
    "      CASE        WHEN data_type  = 'varying'   THEN  'ftString'       WHEN data_type  = "
    "'character varying'   THEN  'ftString'       WHEN data_type  = 'character' THEN  'ftString'  "
    "     WHEN data_type  = 'varchar'   THEN  'ftString'       WHEN data_type  = 'char'      THEN  "
    "'ftString'       WHEN data_type  = 'text'      THEN  'ftString'       WHEN data_type  = "
    "'longtext'  THEN  'ftString'            WHEN data_type  = 'int'       THEN  'ftInteger'       "
    "WHEN data_type  = 'smallint'  THEN  'ftInteger'       WHEN data_type  = 'bytea'     THEN  "
    "'ftInteger'       WHEN data_type  = 'integer'   THEN  'ftInteger'       WHEN data_type  = "
    "'decimal'   THEN  'ftFloat'       WHEN data_type  = 'numeric'   THEN  'ftFloat'       WHEN "
    "data_type  = 'double'    THEN  'ftFloat'       WHEN data_type  = 'float'     THEN  'ftFloat'  "
    "      WHEN data_type  = 'date'      THEN  'ftDate'        WHEN data_type  = 'time without "
    "time zone'      THEN  'ftTime'        WHEN data_type  = 'time with time zone'      THEN  "
    "'ftTime'        WHEN data_type  = 'time'      THEN  'ftTime'        WHEN data_type  = "
    "'timeestamp' THEN  'ftDateTime'         WHEN data_type  = 'timestamp without time zone' THEN "
    " 'ftDateTime'         WHEN data_type  = 'timestamp with time zone' THEN  'ftDateTime'        "
    " ELSE 'ftUnknown'        END AS type  ";

// Doubles each embedded quote so the text stays one SQL literal: O'Hara becomes 'O''Hara'.
// keyField uses it to write MySQL's schema name straight into the text.
std::string quoted(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') out.push_back('\'');
    out.push_back(c);
  }
  return out + "'";
}

// Joins a field list into one text expression. An optional ":width" suffix is cut off and read as
// the cast width, which only the CONCAT kinds use; it is 30 when absent or unreadable. For
// "a,b:50", Firebird, Oracle and SQLite give "a||b", and PGSQL gives " CAST( CONCAT(a,b) as
// varchar(50) )".
std::string concatFields(std::string_view kind, std::string_view fieldList) {
  std::string list(fieldList);
  int width = 30;
  if (const auto colon = list.find(':'); colon != std::string::npos) {
    const auto parsed = base::parseInt(std::string_view(list).substr(colon + 1, 10));
    width = parsed ? static_cast<int>(*parsed) : 30;
    // Drops the colon and all that follows, so the width never reaches the field list.
    list.erase(colon);
  }
  if (kind == "FIREBIRD" || kind == "ORACLE" || kind == "SQLITE") {
    std::string out;
    // Each comma becomes the || operator; every other character, blanks included, is copied as it
    // is.
    for (char c : list) c == ',' ? out += "||" : out += c;
    return out;
  }
  if (kind == "MYSQL" || kind == "SQLSERVER" || kind == "PGSQL")
    return " CAST( CONCAT(" + list + ") as varchar(" + std::to_string(width) + ") )";
  return {};
}

// Only the keyword: recordReaderStatement appends " 1 " after it.
std::string paginate(std::string_view kind) {
  if (kind == "FIREBIRD") return " ROWS ";
  if (kind == "PGSQL" || kind == "MYSQL" || kind == "ORACLE" || kind == "SQLITE") return " LIMIT ";
  if (kind == "SQLSERVER") return " OFFSET ";
  return {};
}

std::string defaultPort(std::string_view kind) {
  if (kind == "FIREBIRD") return "3050";
  if (kind == "PGSQL") return "5432";
  if (kind == "MYSQL") return "3306";
  if (kind == "SQLSERVER") return "1433";
  if (kind == "ORACLE") return "1521";
  if (kind == "SQLITE") return "0";
  return {};
}

// Each text returns a row when the table named by its single '%s' exists. bindCatalogueText binds
// the name, except after MySQL's SHOW TABLES LIKE, where it splices it in.
std::string tableExists(std::string_view kind) {
  if (kind == "FIREBIRD")
    return "select rdb$relation_name from rdb$relations where rdb$relation_name = '%s' ";
  if (kind == "PGSQL")
    return "select table_name from information_schema.columns where table_name = '%s' limit 1";
  if (kind == "MYSQL") return "show tables like '%s' ";
  if (kind == "ORACLE") return "'%s' ";
  if (kind == "SQLSERVER")
    return "select TOP 1 * from sysobjects where xtype = 'U' and name = '%s' ";
  if (kind == "SQLITE")
    return " select * from sqlite_master where type = 'table' and name = '%s' limit 1";
  return {};
}

// Rows naming the tables and columns that refer to the '%s' table. The aliases differ between
// kinds; table_name and field_name are the only columns every kind returns.
std::string foreignKeyTables(std::string_view kind) {
  if (kind == "FIREBIRD")
    return " select table_name, field_name, foreign_key, reference_table, field_key  from "
           "VIEW_DB_STRUCTURE  where reference_table = upper('%s')  and foreign_key = 'Y' ";
  if (kind == "PGSQL")
    return " select c.constraint_name        , x.table_schema as schema_name        , "
           "x.table_name        , x.column_name as field_name        , y.table_schema as "
           "foreign_schema_name        , y.table_name as reference_table        , y.column_name as "
           "field_key from information_schema.referential_constraints c join "
           "information_schema.key_column_usage x      on x.constraint_name = c.constraint_name "
           "join information_schema.key_column_usage y      on y.ordinal_position = "
           "x.position_in_unique_constraint      and y.constraint_name = "
           "c.unique_constraint_name      and y.table_name = '%s'  order by c.constraint_name, "
           "x.ordinal_position ";
  if (kind == "MYSQL")
    return " select   CONSTRAINT_NAME as 'foreign_name',   table_name, column_name as field_name,  "
           " referenced_table_name as reference_table, referenced_column_name as field_key from   "
           "information_schema.key_column_usage where   referenced_table_name is not null   and    "
           "referenced_table_name = '%s'";
  if (kind == "SQLSERVER")
    return " select t.name as table_name, c.name as field_name  from sys.foreign_key_columns as fk "
           " "
           "inner join sys.tables as t on fk.parent_object_id = t.object_id  inner join "
           "sys.columns "
           "as c on fk.parent_object_id = c.object_id and fk.parent_column_id = c.column_id  where "
           "fk.referenced_object_id = (select object_id from sys.tables where name = '%s' )  order "
           "by table_name ";
  // SQLite keeps its foreign keys per table: every table's list, joined, in
  // the columns the other kinds answer with.
  if (kind == "SQLITE")
    return " select m.name as table_name, f.\"from\" as field_name, 'Y' as foreign_key, "
           "f.\"table\" as reference_table, f.\"to\" as field_key from sqlite_master m join "
           "pragma_foreign_key_list(m.name) f where m.type = 'table' and lower(f.\"table\") = "
           "lower('%s') order by m.name, f.id, f.seq ";
  return {};
}

// Two placeholders, table then column. In MySQL the table is a bare %s, so only a plain identifier
// is accepted, and the column still becomes :ovp1, because bare values are not numbered.
std::string fieldExists(std::string_view kind) {
  if (kind == "FIREBIRD")
    return "select rdb$field_name from rdb$relation_fields where "
           "rdb$relation_fields.rdb$relation_name = '%s' and rdb$relation_fields.rdb$field_name = "
           "'%s' ";
  if (kind == "PGSQL")
    return "select table_name as tabela, column_name as campo from information_schema.columns "
           "where table_name = '%s' and column_name = '%s' ";
  if (kind == "MYSQL") return "show columns from %s where field = '%s' ";
  if (kind == "SQLSERVER")
    return "select column_name from information_schema.columns where table_name = '%s' and "
           "column_name = '%s' ";
  // SQLite column names ignore case.
  if (kind == "SQLITE")
    return "select name as campo from pragma_table_info('%s') where lower(name) = lower('%s') ";
  return {};
}

std::string keyField(std::string_view kind, std::string_view databaseName) {
  if (kind == "FIREBIRD")
    return " select lower(field_name) as name, lower(field_type) as type  from VIEW_DB_STRUCTURE  "
           "where lower(table_name) = '%s'  and primary_key = 'Y' ";
  // Key columns in the key's own order, which the column lists do not give.
  if (kind == "PGSQL")
    return std::string(" select      c.column_name as name, ") + kTypeExpression + " from " +
           "     information_schema.table_constraints tc" +
           "     join information_schema.key_column_usage kcu" +
           "          on kcu.constraint_schema = tc.constraint_schema" +
           "          and kcu.constraint_name = tc.constraint_name" +
           "          and kcu.table_name = tc.table_name" +
           "     join information_schema.columns AS c ON c.table_schema = tc.constraint_schema" +
           "          and tc.table_name = c.table_name AND kcu.column_name = c.column_name" +
           " where " + "     constraint_type = 'PRIMARY KEY' and tc.table_name = '%s' " +
           " order by kcu.ordinal_position ";
  // information_schema spans every schema, so the rows are narrowed to databaseName, written in as
  // a quoted literal.
  if (kind == "MYSQL")
    return std::string(" select c.column_name as name, ") + kTypeExpression +
           " from information_schema.columns c " +
           " join information_schema.key_column_usage k on k.table_schema = c.table_schema " +
           " and k.table_name = c.table_name and k.column_name = c.column_name " +
           " and k.constraint_name = 'PRIMARY' " + " where c.table_name = '%s' " +
           " and c.table_schema = " + quoted(databaseName) + " order by k.ordinal_position";
  if (kind == "SQLSERVER")
    return std::string(
               " Select  KU.column_name as name,  ISC.DATA_TYPE as type    FROM "
               "INFORMATION_SCHEMA.TABLE_CONSTRAINTS       AS TC  INNER JOIN  "
               "INFORMATION_SCHEMA.KEY_COLUMN_USAGE AS KU  ON TC.CONSTRAINT_TYPE = ") +
           "'PRIMARY KEY'" + " AND " +
           " TC.CONSTRAINT_NAME = KU.CONSTRAINT_NAME AND KU.table_name = " + "'%s'" +
           " INNER JOIN INFORMATION_SCHEMA.COLUMNS           AS ISC ON ISC.TABLE_NAME = "
           "KU.TABLE_NAME AND ISC.COLUMN_NAME = KU.COLUMN_NAME ";
  if (kind == "SQLITE") return "pragma table_info('%s')";
  return {};
}

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// Every " order by 1" that is a whole ordering: " order by 10" stays.
std::string removeOrderByOne(std::string sql) {
  // After an erase the search restarts at the same position, where the following text has shifted.
  // After a longer match it resumes past that match.
  static constexpr std::string_view kOrder = " order by 1";
  for (size_t at = sql.find(kOrder); at != std::string::npos; at = sql.find(kOrder, at)) {
    const size_t end = at + kOrder.size();
    // A following letter, digit, '_' or '.' marks a longer ordering term such as " order by 10",
    // which stays. In "select * from t order by 1  LIMIT  1 " the next character is a blank, so
    // the ordering is erased.
    const bool longer = end < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[end])) ||
                                             sql[end] == '_' || sql[end] == '.');
    if (longer) {
      at = end;
    } else {
      sql.erase(at, kOrder.size());
    }
  }
  return sql;
}

}  // namespace

// An unknown key gives an empty text whatever the kind; for a known key, the builder alone decides
// which kinds it answers.
std::string catalogueText(std::string_view kind, std::string_view key, std::string_view fieldList,
                          std::string_view databaseName) {
  if (key == "cmd_concat") return concatFields(kind, fieldList);
  if (key == "cmd_paginate") return paginate(kind);
  if (key == "defaultport") return defaultPort(kind);
  if (key == "table_exists") return tableExists(kind);
  if (key == "fk_tables") return foreignKeyTables(kind);
  if (key == "field_exists") return fieldExists(kind);
  if (key == "keyfield") return keyField(kind, databaseName);
  return {};
}

// Copies text into out.sql one character at a time and replaces each placeholder as it is met,
// taking values strictly in order. Leftover values are ignored; a missing value throws. On PGSQL,
// "table_name = '%s' and column_name = '%s'" with {"t","c"} gives "table_name = :ovp1 and
// column_name = :ovp2", with params t and c.
CatalogueStatement bindCatalogueText(std::string_view kind, std::string_view text,
                                     const std::vector<std::string>& values) {
  CatalogueStatement out;
  std::string_view rest = text;
  // pragma name(args) cannot take parameters; its table-valued form can.
  const std::string lower = base::asciiLower(base::trimView(text));
  if (kind == "SQLITE" && lower.starts_with("pragma ")) {
    const auto open = text.find('(');
    if (open != std::string_view::npos) {
      const std::string_view trimmed = base::trimView(text);
      const std::string name = base::trim(trimmed.substr(7, trimmed.find('(') - 7));
      if (!data::IsPlainIdentifier(name)) throw std::invalid_argument("not a pragma name: " + name);
      out.sql = "select * from pragma_" + name;
      rest = text.substr(open);
    }
  }
  size_t next = 0;
  // All three placeholder forms share this counter, so bare names and bound values take from one
  // list in the order they appear.
  auto take = [&]() -> const std::string& {
    if (next >= values.size()) throw std::invalid_argument("a catalogue placeholder has no value");
    return values[next++];
  };
  for (size_t i = 0; i < rest.size();) {
    // The quoted form is tested before the bare one, so '%s' is never read as a bare %s inside
    // kept quotes. The LIKE test reads the SQL built so far, so it applies only when the
    // placeholder directly follows " like".
    if (rest.substr(i, 4) == "'%s'" && kind == "MYSQL" &&
        base::asciiLower(base::trimView(out.sql)).ends_with(" like")) {
      // MySQL takes no parameter in SHOW ... LIKE: a checked name, with its
      // "_" escaped so that it matches only itself.
      const std::string& name = take();
      if (!data::IsPlainIdentifier(name)) throw std::invalid_argument("not a plain name: " + name);
      out.sql += "'";
      // ov_user becomes 'ov\_user'; an unescaped '_' would match any one character.
      for (char c : name) c == '_' ? out.sql += "\\_" : out.sql += c;
      out.sql += "'";
      i += 4;
    } else if (rest.substr(i, 4) == "'%s'") {
      out.params.emplace_back(take());
      // Numbers count bound values only, starting at 1.
      const std::string name = ":ovp" + std::to_string(out.params.size());
      out.sql += kind == "FIREBIRD" ? "cast(" + name + " as varchar(255))" : name;
      i += 4;
    } else if (rest.substr(i, 2) == "%s") {
      const std::string& name = take();
      if (!data::IsPlainIdentifier(name)) throw std::invalid_argument("not a plain name: " + name);
      out.sql += name;
      i += 2;
    } else {
      out.sql += rest[i++];
    }
  }
  return out;
}

// lower is taken from the statement as passed in, so both tests below still see the original text
// after the prefix is cut or the ordering is appended.
std::string recordReaderStatement(std::string sql, bool all, std::string_view kind) {
  const std::string lower = base::asciiLower(sql);
  // The "noorder." prefix goes whatever the statement holds: left in front of
  // a pragma or an ordered statement it would break the SQL.
  if (contains(sql, "noorder.")) {
    // Drops the first eight characters, the length of "noorder.". A statement of eight characters
    // or fewer becomes empty.
    sql = sql.size() > 8 ? sql.substr(8) : std::string();
  } else if (!contains(lower, "order by") && !contains(lower, "pragma") &&
             !contains(lower, "show columns") && !contains(lower, "show keys") &&
             !contains(lower, "show tables")) {
    // Appended even when one row is wanted. The limit branch below removes it again, so the
    // ordering survives only in full reads and in SQL Server's TOP form.
    sql += " order by 1";
  }
  if (!all && !contains(lower, "show columns") && !contains(lower, "show tables")) {
    if (kind == "SQLSERVER") {
      const std::string trimmed = base::trim(sql);
      // The first word is replaced: "select a from t order by 1" becomes " select TOP 1 a from t
      // order by 1".
      const size_t blank = trimmed.find(' ');
      sql = " select TOP 1 " +
            (blank == std::string::npos ? std::string() : trimmed.substr(blank + 1));
    } else {
      // On PGSQL, "select * from t order by 1" gains "  LIMIT  1 ", and removing the ordering
      // leaves "select * from t  LIMIT  1 ".
      sql += " " + catalogueText(kind, "cmd_paginate", "", "") + " 1 ";
      sql = removeOrderByOne(std::move(sql));
    }
  }
  return sql;
}

}  // namespace core
