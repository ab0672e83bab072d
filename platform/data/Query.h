// A dataset over a SQL statement with ":name" parameters. Open fetches the
// whole result into memory, which is what a grid page or a lookup needs;
// with a fetch window (SetFetchWindow) an ordered SELECT is read that many
// rows at a time instead, as they are needed (see DataSet.h), and its row
// count is asked of the database only when something needs it. Changes are written to the
// statement's base table: at once on Post and Delete, or, with CachedUpdates, kept in a change log
// until ApplyUpdates, which writes each row in its own statement so that one failed row (its
// database message kept) does not stop the others.
//
// The base table is UpdateTableName, or else the first table after FROM. Only
// its own columns are written; columns from joined tables and expressions are
// read-only fields. Rows are found by KeyFields ("a;b"), or else by the
// table's primary key from the catalogue. Keys the database numbers
// (identity, serial, AUTO_INCREMENT, SQLite's rowid) are read back into the
// row after an insert.
//
// A detail query names a MasterSource and MasterFields ("a;b"): its
// parameters of those names take the master's current values, and it reopens
// when the master moves to a row with other values. A detail with pending
// cached changes is not reopened (the changes would be lost); it follows the
// master again once they are applied or cancelled. DetailFields, when set,
// receive the master's values in each new detail row.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/Connection.h"
#include "platform/data/DataSet.h"

namespace data {

class Param {
 public:
  explicit Param(std::string name) : name_(std::move(name)) {}
  const std::string& Name() const { return name_; }

  const data::Value& Value() const { return value_; }
  void SetValue(data::Value v) { value_ = std::move(v); }
  bool IsNull() const { return data::IsNull(value_); }
  void Clear() { value_ = data::Value{}; }
  // The type of what was assigned (ftUnknown while null).
  FieldType DataType() const;

  Param& operator=(const data::Value& v) {
    value_ = v;
    return *this;
  }
  Param& operator=(const char* s) {
    value_ = std::string(s);
    return *this;
  }
  Param& operator=(int v) {
    value_ = static_cast<std::int64_t>(v);
    return *this;
  }
  void SetAsString(std::string s) { value_ = std::move(s); }
  void SetAsInteger(std::int64_t v) { value_ = v; }
  void SetAsFloat(double v) { value_ = v; }
  void SetAsCurrency(Decimal v) { value_ = v; }
  void SetAsDateTime(DateTime v) { value_ = v; }
  void SetAsBoolean(bool v) { value_ = v; }
  void SetAsBytes(Bytes v) { value_ = std::move(v); }
  std::string AsString() const { return ValueToString(value_); }
  std::int64_t AsInteger() const { return ValueToInt(value_); }
  double AsFloat() const { return ValueToDouble(value_); }

 private:
  std::string name_;
  data::Value value_;
};

class Query : public DataSet {
 public:
  Query();
  explicit Query(Connection* connection);
  ~Query() override;
  std::string_view ClassName() const override { return "TFDQuery"; }

  Connection* GetConnection() const { return conn_; }
  void SetConnection(Connection* c);

  const std::string& SQL() const { return sql_; }
  // Closes the query; parameters of the same names keep their values.
  void SetSQL(std::string sql);

  int ParamCount() const { return static_cast<int>(params_.size()); }
  Param& Params(int i);
  Param* FindParam(std::string_view name);    // ignoring case
  Param& ParamByName(std::string_view name);  // throws naming the parameter
  std::vector<data::Value> ParamValues() const;

  // Runs a statement that returns no rows.
  void ExecSQL();
  std::int64_t RowsAffected() const { return rowsAffected_; }
  // Reopens, staying on the same row number when there still is one.
  void Refresh();

  // Rows read at a time from the next open on (0: the whole result). Only a
  // single SELECT with its own ORDER BY is read in windows, by a row offset
  // and count added at its end: without an order the database need not give
  // the rows in the same order twice. The order should be total (end in a
  // key), or rows of equal value may change places between two windows.
  // Any other statement is read whole.
  int FetchWindow() const { return fetchWindow_; }
  void SetFetchWindow(int rows) { fetchWindow_ = std::max(rows, 0); }
  // Whether the count of a windowed result may be shared with the process's
  // other queries of the same statement and values (KeptCounts.h): for a
  // list the user has not filtered, which many people open alike.
  bool KeepCount() const { return keepCount_; }
  void SetKeepCount(bool on) { keepCount_ = on; }

  const std::string& UpdateTableName() const { return updateTable_; }
  void SetUpdateTableName(std::string t);
  const std::string& KeyFields() const { return keyFields_; }
  void SetKeyFields(std::string k);
  // Writes the cached changes; returns how many rows failed. Stops after more
  // than maxErrors failures (-1: never). Applied rows stay in the log until
  // CommitUpdates. Inside a transaction each row runs in a savepoint.
  int ApplyUpdates(int maxErrors = -1);
  // The precision the written table declares for the field's column
  // (NUMERIC(15,2): 15), which a result need not tell (Firebird's does not);
  // 0 when the field writes no column or the query writes to no table.
  int DeclaredPrecision(const Field& field);

  DataSource* MasterSource() const;
  void SetMasterSource(DataSource* s);
  const std::string& MasterFields() const { return masterFields_; }
  void SetMasterFields(std::string f) { masterFields_ = std::move(f); }
  const std::string& DetailFields() const { return detailFields_; }
  void SetDetailFields(std::string f) { detailFields_ = std::move(f); }

 protected:
  void DoOpen() override;
  std::vector<std::vector<data::Value>> FetchRange(std::int64_t offset,
                                                   std::int64_t count) override;
  std::int64_t CountAll() override;
  void WriteRow(Row& row, UpdateKind kind) override;
  void InitNewRecord() override;

 private:
  class MasterLink;
  struct UpdatePlan;
  void MasterChanged();
  std::vector<data::Value> MasterValues() const;
  // Returns the master's values it set, for DoOpen to remember.
  std::vector<data::Value> SetMasterParams();
  std::string BaseTable() const;
  const UpdatePlan& Plan();
  void ApplyRow(Row& row, UpdateKind kind);
  Result WindowResult(std::int64_t offset, std::int64_t count);

  Connection* conn_ = nullptr;
  Connection::Prepared prepared_;  // the statement DoOpen runs
  std::string sql_;
  std::vector<Param> params_;
  std::int64_t rowsAffected_ = 0;
  std::string updateTable_, keyFields_;
  std::string masterFields_, detailFields_;
  std::unique_ptr<MasterLink> masterLink_;
  std::vector<data::Value> lastMasterValues_;
  std::unique_ptr<UpdatePlan> plan_;
  int fetchWindow_ = 0;
  bool keepCount_ = false;
  std::string windowSql_;                  // the statement with its row window
  std::vector<data::Value> windowParams_;  // the values it was opened with
};

}  // namespace data
