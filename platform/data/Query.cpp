// Query: parameters, opening, writing changes to the base table, and the
// master-detail link (see Query.h).
#include "platform/data/Query.h"

#include <algorithm>
#include <chrono>

#include "platform/base/Text.h"
#include "platform/data/Catalogue.h"
#include "platform/data/KeptCounts.h"
#include "platform/data/RowChanged.h"
#include "platform/data/SqlText.h"
#include "platform/data/TableWrites.h"
#include "platform/data/TextFold.h"

namespace data {

namespace {

// How long a kept count of a database other programs may write is given
// again: their rows show in the count a moment later, never much later.
constexpr std::chrono::seconds kCountHeldOnServers{3};

// Compares element by element with ValuesEqual. A difference in length counts as different, so the
// empty lastMasterValues_ held before the first open never equals a non-empty set of values.
bool SameValues(const std::vector<Value>& a, const std::vector<Value>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!ValuesEqual(a[i], b[i])) return false;
  }
  return true;
}

// Runs one statement of ApplyUpdates; inside a transaction, in a savepoint,
// so that a failed row leaves the transaction usable (PostgreSQL would
// otherwise refuse everything after it).
Result RunGuarded(Connection& conn, const std::string& sql, const std::vector<Value>& params) {
  // Outside a transaction the statement runs bare; the savepoint is needed only where a failure
  // would leave an open transaction unusable.
  if (!conn.InTransaction()) return conn.Execute(sql, params);
  conn.ExecSQL("savepoint ov_apply");
  try {
    Result r = conn.Execute(sql, params);
    conn.ExecSQL("release savepoint ov_apply");
    return r;
  } catch (const DatabaseError&) {
    // The rollback to the savepoint happens only while a transaction is still open after the
    // failure; otherwise there is no savepoint left to return to.
    if (conn.InTransaction()) conn.ExecSQL("rollback to savepoint ov_apply");
    throw;
  }
}

// A date-time moved by whole seconds, through the calendar.
DateTime ShiftedSeconds(const DateTime& t, int by) {
  namespace chr = std::chrono;
  // Working in sys_time lets whole seconds carry across minutes, hours and days: 23:59:59 plus one
  // second gives 00:00:00 on the next day.
  const chr::sys_days date{chr::year{t.year} / chr::month{static_cast<unsigned>(t.month)} /
                           chr::day{static_cast<unsigned>(t.day)}};
  const chr::sys_time<chr::milliseconds> at = date + chr::hours{t.hour} + chr::minutes{t.minute} +
                                              chr::seconds{t.second + by} +
                                              chr::milliseconds{t.millisecond};
  // floor, not truncation, splits the time back into a date and a time of day, so times before the
  // epoch keep their correct day.
  const chr::sys_days newDate = chr::floor<chr::days>(at);
  const chr::year_month_day ymd{newDate};
  const chr::hh_mm_ss<chr::milliseconds> time{at - newDate};
  return DateTime{static_cast<int>(ymd.year()),
                  static_cast<int>(static_cast<unsigned>(ymd.month())),
                  static_cast<int>(static_cast<unsigned>(ymd.day())),
                  static_cast<int>(time.hours().count()),
                  static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()),
                  static_cast<int>(time.subseconds().count())};
}

// " and <column> still holds <value>" for the optimistic check of an
// update, as far as the kinds compare it exactly: null by IS NULL; a time
// or date-time within a second, since the kinds keep fractions of a second
// to other precisions than ours (and MySQL none); floats, memos and blobs
// not at all (they cannot be compared safely everywhere).
template <class Placeholder>
std::string UnchangedCondition(const std::string& quoted, FieldType type, const Value& value,
                               Placeholder&& placeholder) {
  // These kinds add no condition at all, so the update does not notice a change another session
  // made to them.
  if (type == FieldType::ftFloat || type == FieldType::ftSingle || type == FieldType::ftMemo ||
      type == FieldType::ftWideMemo || type == FieldType::ftBlob)
    return {};
  if (IsNull(value)) return " and " + quoted + " is null";
  if (const auto* t = std::get_if<DateTime>(&value);
      t && (type == FieldType::ftTime || type == FieldType::ftDateTime ||
            type == FieldType::ftTimeStamp)) {
    // One second either side: for example, 10:00:05.250 gives between 10:00:04.250 and
    // 10:00:06.250.
    DateTime low = ShiftedSeconds(*t, -1), high = ShiftedSeconds(*t, 1);
    if (type == FieldType::ftTime) {
      // A time of day stays within its day.
      if (low.DatePart() != t->DatePart()) low = DateTime::Time(0, 0, 0);
      if (high.DatePart() != t->DatePart()) high = DateTime::Time(23, 59, 59, 999);
      // Only time parts are bound for a time column, since its value carries no date to compare.
      low = low.TimePart();
      high = high.TimePart();
    }
    // One after the other: the order of the parameters is their numbering.
    const std::string from = placeholder(Value(low));
    const std::string to = placeholder(Value(high));
    return " and " + quoted + " between " + from + " and " + to;
  }
  return " and " + quoted + " = " + placeholder(value);
}

// The result's columns as the update plan depends on them.
std::vector<std::string> ResultShape(const DataSet& ds) {
  // Each entry joins the field name, origin table and origin column with a unit separator. Plan
  // reuses catalogue data only when the whole shape is equal.
  std::vector<std::string> shape;
  for (int i = 0; i < ds.FieldCount(); ++i) {
    const Field& f = ds.Fields(i);
    shape.push_back(f.Name() + '\x1f' + f.OriginTable() + '\x1f' + f.OriginColumn());
  }
  return shape;
}

}  // namespace

FieldType Param::DataType() const {
  // The variant's alternative index decides the type; index 0 and any index past 7 give ftUnknown.
  switch (value_.index()) {
    case 1:
      return FieldType::ftBoolean;
    case 2:
      return FieldType::ftLargeint;
    case 3:
      return FieldType::ftFloat;
    case 4:
      return FieldType::ftBCD;
    case 5:
      return FieldType::ftString;
    case 6:
      return FieldType::ftDateTime;
    case 7:
      return FieldType::ftBlob;
    default:
      return FieldType::ftUnknown;
  }
}

// A change to a single field of the master is ignored. A whole-record change or a state change
// goes to MasterChanged, which decides whether the detail reopens.
class Query::MasterLink final : public DataLink {
 public:
  explicit MasterLink(Query& q) : q_(q) {}
  void DataChanged(Field* field) override {
    if (!field) q_.MasterChanged();
  }
  void StateChanged() override { q_.MasterChanged(); }

 private:
  Query& q_;
};

// Ties the fields to base-table columns for writing rows: which fields are written, which of them
// form the key, and the quoted names. Plan builds it, and it is reset whenever the connection,
// SQL, update table or key fields change.
struct Query::UpdatePlan {
  struct Column {
    int field = -1;
    std::string quoted;
    bool autoIncrement = false;
    int precision = 0;  // as the table declares it
  };
  std::string table;
  std::string quotedTable;
  std::vector<Column> columns;
  // Indexes into columns, not field numbers, in the order the key names are listed.
  std::vector<std::size_t> keys;  // into columns
  // Set when keys stays empty. ApplyRow throws with it only when building a where clause, so
  // inserts still work on a table without a key.
  std::string noKeys;             // why there are none
  // What the catalogue said about the table, kept across reopens: a reopen
  // whose result has the same columns (names and origins) asks it no more.
  std::vector<std::string> primaryKey;
  std::vector<TableColumn> tableColumns;
  std::vector<std::string> shape;
  // Each open sets stale, so the next Plan call rebuilds the field mapping against the new fields.
  bool stale = false;

  const Column* ByField(int field) const {
    for (const auto& c : columns) {
      if (c.field == field) return &c;
    }
    return nullptr;
  }
};

Query::Query() : masterLink_(std::make_unique<MasterLink>(*this)) {}
Query::Query(Connection* connection) : Query() {
  conn_ = connection;
}
Query::~Query() = default;

// The prepared statement and the update plan both depend on the connection, so both are dropped.
void Query::SetConnection(Connection* c) {
  Close();
  conn_ = c;
  prepared_.Reset();
  plan_.reset();
}

void Query::SetSQL(std::string sql) {
  Close();
  sql_ = std::move(sql);
  prepared_.Reset();
  plan_.reset();
  // Rebuilds the parameters from the names in the new text, keeping the value of any parameter
  // whose name (folded) was there before. Going from :id to :id, :kind keeps id's value, and kind
  // starts fresh.
  const ParsedSql parsed = ParseSql(sql_);
  std::vector<Param> params;
  for (const std::string& name : parsed.names) {
    Param p(name);
    if (Param* old = FindParam(name)) p.SetValue(old->Value());
    params.push_back(std::move(p));
  }
  params_ = std::move(params);
}

Param& Query::Params(int i) {
  if (i < 0 || i >= ParamCount()) {
    throw DatabaseError(Name() + ": parameter index " + std::to_string(i) + " out of range");
  }
  return params_[static_cast<std::size_t>(i)];
}

Param* Query::FindParam(std::string_view name) {
  for (Param& p : params_) {
    if (EqualsFolded(p.Name(), name)) return &p;
  }
  return nullptr;
}

Param& Query::ParamByName(std::string_view name) {
  if (Param* p = FindParam(name)) return *p;
  throw DatabaseError((Name().empty() ? std::string("query") : Name()) + ": parameter '" +
                      std::string(name) + "' not found");
}

std::vector<Value> Query::ParamValues() const {
  std::vector<Value> out;
  out.reserve(params_.size());
  for (const Param& p : params_) out.push_back(p.Value());
  return out;
}

void Query::ExecSQL() {
  if (!conn_) throw DatabaseError(Name() + ": no connection");
  rowsAffected_ = conn_->Execute(sql_, ParamValues()).rowsAffected;
}

// Goes back to the same record number after reopening; a RecNo of 0 or less skips this.
void Query::Refresh() {
  const int rec = RecNo();
  Close();
  Open();
  if (rec > 0) SetRecNo(rec);
}

void Query::SetUpdateTableName(std::string t) {
  updateTable_ = std::move(t);
  plan_.reset();
}

void Query::SetKeyFields(std::string k) {
  keyFields_ = std::move(k);
  plan_.reset();
}

std::string Query::BaseTable() const {
  // An explicit UpdateTableName wins, trimmed; otherwise the first table after FROM in the SQL is
  // used.
  return updateTable_.empty() ? FirstTableAfterFrom(sql_) : base::trim(updateTable_);
}

void Query::DoOpen() {
  if (!conn_) throw DatabaseError(Name() + ": no connection");
  std::vector<Value> masterValues;
  // Master values go into the parameters before the statement runs. They become lastMasterValues_
  // only once the open has succeeded.
  if (MasterSource()) masterValues = SetMasterParams();
  // Reopening with new values (the next page, another master row) runs the
  // statement prepared the first time.
  windowSql_.clear();
  windowParams_.clear();
  // Paging: the SQL gains skip and take clauses in the form the driver kind accepts, named after
  // the query's own parameters. A fetchWindow_ of 0 or less, or a statement IsWindowableSelect
  // rejects, loads every row instead.
  if (fetchWindow_ > 0 && IsWindowableSelect(sql_)) {
    windowSql_ = sql_ + (conn_->Kind() == DriverKind::FIREBIRD
                             ? " offset :ov_window_skip rows fetch next :ov_window_take rows only"
                             : " limit :ov_window_take offset :ov_window_skip");
    // Captured at open, so that later FetchRange and CountAll calls run with the values the first
    // window used.
    windowParams_ = ParamValues();
  }
  Result r = windowSql_.empty() ? conn_->ExecutePrepared(prepared_, sql_, ParamValues())
                                : WindowResult(0, fetchWindow_);
  if (r.columns.empty()) throw DatabaseError(Name() + ": the statement returns no rows");
  ResetFields(r.columns);
  // The fields were just rebuilt, so a kept plan must be checked against them before its next use.
  if (plan_) plan_->stale = true;
  // Columns of other tables and expressions cannot be written. Without
  // origins every field stays writable, and the SQL need not be scanned.
  const bool origins = std::any_of(r.columns.begin(), r.columns.end(),
                                   [](const ColumnInfo& c) { return !c.originTable.empty(); });
  const std::string base = origins ? BaseTable() : std::string();
  for (int i = 0; i < FieldCount(); ++i) {
    Field& f = Fields(i);
    // With base table orders, a field from orders.id stays writable, while a field from
    // customers.name, or an expression with no origin column, becomes read-only.
    const bool own = !f.OriginColumn().empty() && EqualsFolded(f.OriginTable(), base);
    f.SetReadOnly(origins && !own);
  }
  if (windowSql_.empty())
    SetRows(std::move(r.rows));
  else
    SetWindowRows(std::move(r.rows), fetchWindow_);
  if (MasterSource()) lastMasterValues_ = std::move(masterValues);
}

Result Query::WindowResult(std::int64_t offset, std::int64_t count) {
  std::vector<Value> params = windowParams_;
  // The two values go in the order their names appear in the text.
  if (conn_->Kind() == DriverKind::FIREBIRD) {
    params.emplace_back(offset);
    params.emplace_back(count);
  } else {
    params.emplace_back(count);
    params.emplace_back(offset);
  }
  return conn_->ExecutePrepared(prepared_, windowSql_, params);
}

std::vector<std::vector<Value>> Query::FetchRange(std::int64_t offset, std::int64_t count) {
  // Returns nothing when the query is not windowed or the count is not positive.
  if (windowSql_.empty() || count <= 0) return {};
  if (!conn_) throw DatabaseError(Name() + ": no connection");
  return WindowResult(offset, count).rows;
}

std::int64_t Query::CountAll() {
  if (windowSql_.empty()) return DataSet::CountAll();
  if (!conn_) throw DatabaseError(Name() + ": no connection");
  // Counts the whole result by wrapping the statement, with the query's own parameters and without
  // skip and take.
  const std::string counting = "select count(*) from (" + sql_ + ") ov_counted";
  // A transaction sees its own writes, which nobody else may see yet.
  if (!keepCount_ || conn_->InTransaction())
    return ValueToInt(conn_->ExecSQLScalar(counting, windowParams_));

  // Each parameter is tagged with its variant index, so that the integer 1 and the string "1" give
  // different keys.
  const std::string database = conn_->DatabaseIdentity();
  std::string key = database + '\n' + sql_;
  for (const Value& v : windowParams_)
    key += '\n' + std::to_string(v.index()) + ':' + ValueToString(v);
  // The stamp covers every table the SQL reads, so this process writing to any one of them makes
  // the kept count unusable.
  const std::uint64_t stamp = TableWriteStamp(database, TablesRead(sql_));
  // Other programs' writes are not seen: on a server a count is held briefly.
  const auto maxAge =
      conn_->OthersMayWrite() ? kCountHeldOnServers : std::chrono::steady_clock::duration::max();
  // A hit returns without querying. A miss counts and stores the result under the stamp read
  // above.
  if (auto kept = FindKeptCount(key, stamp, maxAge)) return *kept;
  const std::int64_t count = ValueToInt(conn_->ExecSQLScalar(counting, windowParams_));
  StoreKeptCount(key, stamp, count);
  return count;
}

// ---- master-detail -------------------------------------------------------

DataSource* Query::MasterSource() const {
  return masterLink_->Source();
}

void Query::SetMasterSource(DataSource* s) {
  masterLink_->SetSource(s);
  // Attaching a master to an open query goes through MasterChanged at once, which reopens only if
  // the master's values differ.
  if (s && Active()) MasterChanged();
}

std::vector<Value> Query::MasterValues() const {
  std::vector<Value> out;
  const DataSource* src = masterLink_->Source();
  const DataSet* master = src ? src->DataSet() : nullptr;
  // One value per name in masterFields_. With no active master each value is null, so the detail
  // opens with null parameters.
  for (const std::string& name : SplitNames(masterFields_)) {
    if (!master || !master->Active()) {
      out.emplace_back();
    } else {
      out.push_back(master->FieldByName(name).Value());
    }
  }
  return out;
}

std::vector<Value> Query::SetMasterParams() {
  std::vector<Value> values = MasterValues();
  const std::vector<std::string> names = SplitNames(masterFields_);
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The master field names are also the parameter names. A name with no matching parameter
    // throws before the statement runs.
    Param* p = FindParam(names[i]);
    if (!p) {
      throw DatabaseError(Name() + ": no parameter '" + names[i] + "' for the master field");
    }
    p->SetValue(values[i]);
  }
  return values;
}

void Query::MasterChanged() {
  const DataSource* src = masterLink_->Source();
  const DataSet* master = src ? src->DataSet() : nullptr;
  if (!master || !Active()) return;
  // Nothing reopens while the master is being edited or inserted; the state change after posting
  // calls this again.
  if (master->State() == DataSetState::dsEdit || master->State() == DataSetState::dsInsert) return;
  std::vector<Value> values = MasterValues();
  // Moving to a master row with the same values leaves the detail as it is.
  if (SameValues(values, lastMasterValues_)) return;
  // A detail with unapplied changes stays open so those changes remain. Recording the new values
  // keeps later calls for the same master row from acting again.
  if (UpdatesPending()) {
    lastMasterValues_ = std::move(values);
    return;
  }
  Close();
  Open();
}

void Query::InitNewRecord() {
  // New detail rows take the master values by position: the i-th detail field gets the i-th master
  // field, and extra names on either side are ignored.
  const std::vector<std::string> detail = SplitNames(detailFields_);
  if (detail.empty() || !MasterSource()) return;
  const std::vector<Value> values = MasterValues();
  for (std::size_t i = 0; i < detail.size() && i < values.size(); ++i) {
    SetFieldValue(FieldByName(detail[i]), values[i], false);
  }
}

// ---- writing to the base table ---------------------------------------------

int Query::DeclaredPrecision(const Field& field) {
  // Only a field of this query, while the query is open, has a declared precision; anything else
  // gives 0.
  if (&field.Owner() != this || !Active()) return 0;
  try {
    const UpdatePlan::Column* column = Plan().ByField(field.Index());
    return column ? column->precision : 0;
  } catch (const std::exception&) {
    return 0;  // a query that writes to no table, or whose table cannot be read
  }
}

const Query::UpdatePlan& Query::Plan() {
  // A plan that has not gone stale since the last open is reused as it is.
  if (plan_ && !plan_->stale) return *plan_;
  if (!conn_) throw DatabaseError(Name() + ": no connection");
  const std::string base = BaseTable();
  if (base.empty()) {
    throw DatabaseError(Name() + ": cannot tell which table to update; set UpdateTableName");
  }
  std::vector<std::string> shape = ResultShape(*this);
  auto plan = std::make_unique<UpdatePlan>();
  // With the same shape, the table name, primary key and column list are taken from the old plan
  // rather than asking the catalogue again. The field mapping below is always rebuilt.
  if (plan_ && plan_->shape == shape) {
    plan->table = plan_->table;
    plan->primaryKey = std::move(plan_->primaryKey);
    plan->tableColumns = std::move(plan_->tableColumns);
  } else {
    Catalogue catalogue(*conn_);
    const std::optional<std::string> found = catalogue.FindTable(base);
    if (!found) throw DatabaseError(Name() + ": table '" + base + "' not found");
    plan->table = *found;
    plan->primaryKey = catalogue.PrimaryKeyOfStored(*found);
    plan->tableColumns = catalogue.ColumnsOfStored(*found, plan->primaryKey);
  }
  // The old plan is dropped before the mapping is built, so if building throws, the next call
  // starts again from the catalogue.
  plan_.reset();
  plan->shape = std::move(shape);
  const std::string& stored = plan->table;
  const std::vector<std::string>& primaryKey = plan->primaryKey;
  const std::vector<TableColumn>& columns = plan->tableColumns;
  plan->quotedTable = QuoteIdentifier(conn_->Kind(), stored);

  bool origins = false;
  // The same origin test as DoOpen uses. With origins, fields match by origin column on the stored
  // table; without them, they match by field name.
  for (int i = 0; i < FieldCount(); ++i) origins = origins || !Fields(i).OriginTable().empty();
  // Stops two fields from claiming one table column. In select id, id as ref, only the first field
  // maps to id.
  std::vector<bool> used(columns.size());
  for (int i = 0; i < FieldCount(); ++i) {
    const Field& f = Fields(i);
    std::string column;
    if (origins) {
      if (f.OriginColumn().empty() || !EqualsFolded(f.OriginTable(), stored)) continue;
      column = f.OriginColumn();
    } else {
      column = f.Name();
    }
    for (std::size_t c = 0; c < columns.size(); ++c) {
      if (used[c] || !EqualsFolded(columns[c].name, column)) continue;
      used[c] = true;
      plan->columns.push_back({i, QuoteIdentifier(conn_->Kind(), columns[c].name),
                               columns[c].autoIncrement, columns[c].precision});
      break;
    }
  }

  if (!keyFields_.empty()) {
    for (const std::string& name : SplitNames(keyFields_)) {
      const Field& key = FieldByName(name);
      bool found = false;
      for (std::size_t c = 0; c < plan->columns.size(); ++c) {
        if (plan->columns[c].field == key.Index()) {
          plan->keys.push_back(c);
          found = true;
        }
      }
      // A column the query lists twice (under an alias and by its own name)
      // is written through its first field, which holds the same value.
      const std::string& keyColumn = origins ? key.OriginColumn() : key.Name();
      // Following the example above, KeyFields "ref" has no column of its own, so the column whose
      // field comes from id becomes the key.
      if (!found && !keyColumn.empty() && (!origins || EqualsFolded(key.OriginTable(), stored))) {
        for (std::size_t c = 0; c < plan->columns.size() && !found; ++c) {
          const Field& f = Fields(plan->columns[c].field);
          if (EqualsFolded(origins ? f.OriginColumn() : f.Name(), keyColumn)) {
            plan->keys.push_back(c);
            found = true;
          }
        }
      }
      if (!found) {
        throw DatabaseError(Name() + ": key field '" + name + "' is not a column of table '" +
                            stored + "'");
      }
    }
  } else {
    // Without KeyFields the table's primary key is used. Every one of its columns must be among
    // the mapped columns; otherwise there are no keys at all, and noKeys says which column was
    // missing.
    for (const std::string& key : primaryKey) {
      bool found = false;
      for (std::size_t c = 0; c < plan->columns.size(); ++c) {
        const Field& f = Fields(plan->columns[c].field);
        const std::string& column = origins ? f.OriginColumn() : f.Name();
        if (EqualsFolded(column, key)) {
          plan->keys.push_back(c);
          found = true;
          break;
        }
      }
      if (!found) {
        plan->keys.clear();
        plan->noKeys = "key column '" + key + "' of table '" + stored + "' is not in the query";
        break;
      }
    }
    // The catalogue gave no primary key columns.
    if (plan->keys.empty() && plan->noKeys.empty()) {
      plan->noKeys = "table '" + stored + "' has no primary key; set KeyFields";
    }
  }
  plan_ = std::move(plan);
  return *plan_;
}

void Query::ApplyRow(Row& row, UpdateKind kind) {
  const UpdatePlan& plan = Plan();
  const DriverKind dk = conn_->Kind();
  std::vector<Value> params;
  // Parameters are numbered :p1, :p2 and so on as they are pushed, so the SQL text must be built
  // in the same order the values are added.
  auto placeholder = [&params](const Value& v) {
    params.push_back(v);
    return ":p" + std::to_string(params.size());
  };
  const std::vector<Value>& values = row.values;
  // A row with no original uses its current values for the where clause and the unchanged checks.
  const std::vector<Value>& original = row.original ? *row.original : row.values;
  auto where = [&]() {
    if (plan.keys.empty()) throw DatabaseError(Name() + ": " + plan.noKeys);
    std::string w = " where ";
    for (std::size_t k = 0; k < plan.keys.size(); ++k) {
      const auto& c = plan.columns[plan.keys[k]];
      if (k) w += " and ";
      const Value& v = original[static_cast<std::size_t>(c.field)];
      // A null key is matched with IS NULL, since "= null" matches no row in SQL.
      w += IsNull(v) ? c.quoted + " is null" : c.quoted + " = " + placeholder(v);
    }
    return w;
  };

  std::string sql;
  std::vector<const UpdatePlan::Column*> returning;
  if (kind == UpdateKind::ukInsert) {
    std::string names, marks;
    for (const auto& c : plan.columns) {
      const Value& v = values[static_cast<std::size_t>(c.field)];
      // Nulls are left out, so that column defaults and identities apply.
      if (IsNull(v)) continue;
      if (!names.empty()) {
        names += ", ";
        marks += ", ";
      }
      names += c.quoted;
      marks += placeholder(v);
    }
    // When every value is null, only defaults are inserted; MySQL accepts only the empty-list
    // form.
    if (names.empty()) {
      sql = "insert into " + plan.quotedTable +
            (dk == DriverKind::MYSQL ? " () values ()" : " default values");
    } else {
      sql = "insert into " + plan.quotedTable + " (" + names + ") values (" + marks + ")";
    }
    // On Firebird and PostgreSQL the insert returns the key columns and the auto-increment columns
    // in the same statement, each once. A key that is also auto-increment is listed a single time.
    if (dk == DriverKind::FIREBIRD || dk == DriverKind::PGSQL) {
      for (std::size_t k : plan.keys) returning.push_back(&plan.columns[k]);
      for (const auto& c : plan.columns) {
        if (c.autoIncrement &&
            std::find(returning.begin(), returning.end(), &c) == returning.end()) {
          returning.push_back(&c);
        }
      }
      if (!returning.empty()) {
        sql += " returning ";
        for (std::size_t i = 0; i < returning.size(); ++i) {
          sql += (i ? ", " : "") + returning[i]->quoted;
        }
      }
    }
  } else if (kind == UpdateKind::ukModify) {
    std::string sets;
    std::vector<const UpdatePlan::Column*> written;
    for (const auto& c : plan.columns) {
      const auto f = static_cast<std::size_t>(c.field);
      // Values that ValuesEqual calls equal are still written when their variant alternatives
      // differ.
      if (ValuesEqual(values[f], original[f]) && values[f].index() == original[f].index()) continue;
      if (!sets.empty()) sets += ", ";
      sets += c.quoted + " = " + placeholder(values[f]);
      written.push_back(&c);
    }
    if (sets.empty()) return;  // only read-only columns changed
    sql = "update " + plan.quotedTable + " set " + sets;
    sql += where();
    // Each written column must still hold what was read: a row another
    // session changed meanwhile is found by none, and refused below.
    for (const UpdatePlan::Column* c : written) {
      // Key columns are already checked in the where clause, so they get no second condition.
      if (std::find(plan.keys.begin(), plan.keys.end(),
                    static_cast<std::size_t>(c - plan.columns.data())) != plan.keys.end())
        continue;
      sql += UnchangedCondition(c->quoted, Fields(c->field).DataType(),
                                original[static_cast<std::size_t>(c->field)], placeholder);
    }
  } else {
    sql = "delete from " + plan.quotedTable;
    sql += where();
  }

  const Result r = [&] {
    // On failure the statement text is kept on the row for the error report, and the error is
    // rethrown.
    try {
      return RunGuarded(*conn_, sql, params);
    } catch (const DatabaseError&) {
      row.errorStatement = sql;
      throw;
    }
  }();
  // Zero affected rows on an update or delete means no row matched the key and the unchanged
  // checks.
  if (kind != UpdateKind::ukInsert && r.rowsAffected == 0) {
    throw DatabaseError(std::string(kRowChangedMessage) + " (table '" + plan.table + "')");
  }
  if (kind == UpdateKind::ukInsert) {
    // Returned values are written back into the row, coerced to each field's type, so generated
    // keys show in the dataset.
    if (!returning.empty() && !r.rows.empty()) {
      for (std::size_t i = 0; i < returning.size() && i < r.rows[0].size(); ++i) {
        const Field& f = Fields(returning[i]->field);
        row.values[static_cast<std::size_t>(f.Index())] =
            CoerceValue(r.rows[0][i], f.DataType(), f.Scale());
      }
    }
    // When the driver reports an insert id, every auto-increment column still null takes it.
    if (r.insertId) {
      for (const auto& c : plan.columns) {
        Value& v = row.values[static_cast<std::size_t>(c.field)];
        if (c.autoIncrement && IsNull(v)) {
          const Field& f = Fields(c.field);
          v = CoerceValue(*r.insertId, f.DataType(), f.Scale());
        }
      }
    }
  }
}

// Writes one row straight away through the same path ApplyUpdates uses.
void Query::WriteRow(Row& row, UpdateKind kind) {
  ApplyRow(row, kind);
}

int Query::ApplyUpdates(int maxErrors) {
  if (!Active()) throw DatabaseError(Name() + ": cannot apply updates of a closed query");
  CheckBrowseMode();
  // Without cached updates there is no change log to apply, and the result is 0.
  if (!CachedUpdates()) return 0;
  std::vector<RowError>& errors = MutableRowErrors();
  errors.clear();
  int failed = 0;
  int recNo = 0;
  // recNo counts changed rows from 1 in ChangedRows order, rows already applied included. RowError
  // numbers therefore index the change list, not the view.
  for (std::size_t idx : ChangedRows()) {
    Row& row = Rows()[idx];
    ++recNo;
    // Rows applied by an earlier call are skipped, so applying again after errors retries only the
    // rows that failed.
    if (row.applied) continue;
    const UpdateKind kind = row.status == UpdateStatus::usInserted  ? UpdateKind::ukInsert
                            : row.status == UpdateStatus::usDeleted ? UpdateKind::ukDelete
                                                                    : UpdateKind::ukModify;
    row.errorStatement.clear();
    try {
      ApplyRow(row, kind);
      row.applied = true;
      row.error.clear();
    } catch (const DatabaseError& e) {
      row.error = e.what();
      row.errorState = e.SqlState();
      row.errorCode = e.Code();
      errors.push_back({recNo, kind, e.what(), e.SqlState(), e.Code()});
      ++failed;
      // A negative maxErrors never stops the loop. A maxErrors of 0 stops at the first failure,
      // and 2 stops at the third.
      if (maxErrors >= 0 && failed > maxErrors) break;
    }
  }
  // Rebuilt once after the loop, so the view reflects every row applied in this call.
  RebuildView();
  NotifyDataChange(nullptr);
  return failed;
}

}  // namespace data
