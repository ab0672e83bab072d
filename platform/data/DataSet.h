// The dataset model shared by Query and MemTable, so that data-aware code
// treats both alike: fields, the rows held in memory, a current row with
// navigation, the Browse/Edit/Insert states with their events, a log of
// cached changes, an index order, a simple filter, and the data sources that
// pass state and data changes on to controls and detail datasets.
//
// Events are public std::function members, set like event properties. A
// Before* handler cancels its operation by throwing EAbortOperation: the
// dataset stays as it was and the exception goes on to the caller of the
// operation (Post, Delete, ...), which takes it as a silent stop.
//
// A Field reference stays valid while the dataset lives, unless a reopen
// brings a result without that column.
//
// A dataset may hold only a window of its result (Query::SetFetchWindow):
// record numbers and RecordCount still speak of the whole result, moving
// outside the window reads another one, and the count is asked of the
// database only when something needs it. Changes stay in the window's rows;
// a move away from the window while they are pending, and every feature that
// needs every row (an order or filter made in memory, a Locate that misses
// the window, VisibleRows), read the rest of the result first (FetchAll).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/Connection.h"
#include "platform/data/Value.h"

namespace data {

class DataSet;
class DataSource;

enum class DataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };
std::string_view DataSetStateName(DataSetState s);

enum class UpdateStatus { usUnmodified, usModified, usInserted, usDeleted };

// Which rows a dataset with cached updates shows (FilterChanges), as flags.
enum RowTypes : unsigned {
  rtUnmodified = 1,
  rtModified = 2,
  rtInserted = 4,
  rtDeleted = 8,
  rtHasErrors = 16,
  rtDefault = rtUnmodified | rtModified | rtInserted,
};

enum class UpdateKind { ukInsert, ukModify, ukDelete };

// A row whose cached change failed to apply, with the database's message.
struct RowError {
  int recNo = 0;  // position among all changed rows, 1-based
  UpdateKind kind = UpdateKind::ukModify;
  std::string message;
  std::string sqlState;
  long code = 0;
};

struct LocateOptions {
  bool caseInsensitive = false;
  bool partialKey = false;
};

enum class PostErrorAction { daFail, daAbort, daRetry };

class Field {
 public:
  Field(DataSet& owner, std::string name, FieldType type, int size = 0);
  Field(const Field&) = delete;
  Field& operator=(const Field&) = delete;

  DataSet& Owner() const { return *owner_; }
  const std::string& Name() const { return name_; }
  FieldType DataType() const { return type_; }
  int Size() const { return size_; }
  int Precision() const { return precision_; }
  int Scale() const { return scale_; }
  int Index() const { return index_; }
  // The table and column the value comes from ("" for an expression).
  const std::string& OriginTable() const { return originTable_; }
  const std::string& OriginColumn() const { return originColumn_; }
  bool AutoIncrement() const { return autoIncrement_; }

  const std::string& DisplayFormat() const { return displayFormat_; }
  void SetDisplayFormat(std::string f) { displayFormat_ = std::move(f); }
  const std::string& DisplayLabel() const { return displayLabel_.empty() ? name_ : displayLabel_; }
  void SetDisplayLabel(std::string l) { displayLabel_ = std::move(l); }
  bool Visible() const { return visible_; }
  void SetVisible(bool v) { visible_ = v; }
  // A text field's edit mask (base/EditMask.h): its display text is the
  // value shown through it ("11920000001" as "(11)92000-0001").
  const std::string& EditMask() const { return editMask_; }
  void SetEditMask(std::string m) { editMask_ = std::move(m); }
  // The hook that has the last word on a field's display text (grid cells,
  // data texts and exports alike): it gets the text made so far from the
  // display format or edit mask, and may replace it. displayText is true for
  // the text shown, false for the text an edit box starts from.
  using GetTextHandler =
      std::function<void(const Field& sender, std::string& text, bool displayText)>;
  GetTextHandler OnGetText;
  // A read-only field refuses values from the application (columns that are
  // not of the table being updated are read-only after opening).
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool r) { readOnly_ = r; }
  // Post refuses a row where a required field is null.
  bool Required() const { return required_; }
  void SetRequired(bool r) { required_ = r; }

  // The current row's value (null when the dataset has no current row).
  data::Value Value() const;
  // The same without a copy; valid until the dataset moves or changes.
  const data::Value& ValueRef() const;
  bool IsNull() const;
  std::string AsString() const;
  std::int64_t AsInteger() const;
  std::int64_t AsLargeInt() const { return AsInteger(); }
  double AsFloat() const;
  Decimal AsCurrency() const;  // scale 4
  Decimal AsBCD() const;       // at the field's own scale
  DateTime AsDateTime() const;
  bool AsBoolean() const;
  Bytes AsBytes() const;

  // Setters need the dataset in Edit or Insert state; the value is converted
  // to the field's type.
  void SetValue(const data::Value& v);
  void SetAsString(std::string_view s);
  void SetAsInteger(std::int64_t v) { SetValue(v); }
  void SetAsFloat(double v) { SetValue(v); }
  void SetAsCurrency(Decimal v) { SetValue(v); }
  void SetAsDateTime(DateTime v) { SetValue(v); }
  void SetAsBoolean(bool v) { SetValue(v); }
  void SetAsBytes(Bytes v) { SetValue(data::Value(std::move(v))); }
  void Clear() { SetValue(data::Value{}); }
  Field& operator=(const data::Value& v) {
    SetValue(v);
    return *this;
  }
  Field& operator=(const char* s) {
    SetAsString(s);
    return *this;
  }
  Field& operator=(int v) {
    SetValue(static_cast<std::int64_t>(v));
    return *this;
  }

 private:
  friend class DataSet;
  DataSet* owner_;
  std::string name_;
  FieldType type_;
  int size_;
  int precision_ = 0;
  int scale_ = 0;
  int index_ = -1;
  std::string originTable_, originColumn_;
  bool autoIncrement_ = false;
  std::string displayFormat_, displayLabel_, editMask_;
  bool visible_ = true;
  bool readOnly_ = false;
  bool required_ = false;
};

// What a data source passes on to the links of data-aware code.
class DataLink {
 public:
  virtual ~DataLink();
  DataLink() = default;
  DataLink(const DataLink&) = delete;
  DataLink& operator=(const DataLink&) = delete;

  DataSource* Source() const { return source_; }
  void SetSource(DataSource* source);

  // The dataset opened, closed or moved to another row (field == nullptr), or
  // a field of the current row changed.
  virtual void DataChanged(Field* field) {}
  virtual void StateChanged() {}
  // The row is about to be posted: a link still holding typing that its
  // field could not take throws, and the row stays in Edit or Insert.
  virtual void UpdateData() {}

 private:
  friend class DataSource;
  DataSource* source_ = nullptr;
};

class DataSource {
 public:
  DataSource() = default;
  ~DataSource();
  DataSource(const DataSource&) = delete;
  DataSource& operator=(const DataSource&) = delete;

  data::DataSet* DataSet() const { return dataSet_; }
  void SetDataSet(data::DataSet* ds);
  DataSetState State() const;
  // A disabled source passes nothing on.
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool e) { enabled_ = e; }
  // Data-aware controls may put the dataset in Edit when the user types.
  bool AutoEdit() const { return autoEdit_; }
  void SetAutoEdit(bool a) { autoEdit_ = a; }
  // Puts the dataset in Edit when AutoEdit allows and it is browsing;
  // returns whether it is in Edit or Insert afterwards.
  bool Edit();

  std::function<void(DataSource&)> OnStateChange;
  std::function<void(DataSource&, Field*)> OnDataChange;

 private:
  friend class data::DataSet;
  friend class DataLink;
  void NotifyState();
  void NotifyData(Field* field);
  // Asked even while disabled: a post must not pass typing by.
  void UpdateData();
  data::DataSet* dataSet_ = nullptr;
  std::vector<DataLink*> links_;
  bool enabled_ = true;
  bool autoEdit_ = true;
};

class DataSet {
 public:
  DataSet();
  virtual ~DataSet();
  DataSet(const DataSet&) = delete;
  DataSet& operator=(const DataSet&) = delete;

  // The component name, used in messages.
  const std::string& Name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  virtual std::string_view ClassName() const = 0;

  void Open();
  void Close();
  bool Active() const { return state_ != DataSetState::dsInactive; }
  void SetActive(bool a) { a ? Open() : Close(); }
  DataSetState State() const { return state_; }

  // Fields
  int FieldCount() const { return static_cast<int>(fields_.size()); }
  Field& Fields(int i) const;
  Field* FindField(std::string_view name) const;    // ignoring case
  Field& FieldByName(std::string_view name) const;  // throws naming the field
  std::vector<std::string> FieldNames() const;

  // Navigation over the visible rows (filter, FilterChanges, index order)
  void First();
  void Next();
  void Prior();
  void Last();
  void MoveBy(int distance);
  bool Eof() const { return eof_; }
  bool Bof() const { return bof_; }
  int RecNo() const;  // 1-based, 0 when there is no row
  void SetRecNo(int recNo);
  int RecordCount() const;
  bool IsEmpty() const;
  // The record count when it is known without asking the database.
  std::optional<int> KnownRecordCount() const;
  // The known count, or else the rows up to the end of those held: what a
  // list can show before the count is asked for.
  int RecordCountAtLeast() const;
  // Whether the cursor is on the result's last row.
  bool OnLastRecord() const;
  // Reads every row of the result that is not held yet; the dataset keeps
  // them all from then on, until it opens again.
  void FetchAll();
  bool AllRowsFetched() const { return !window_; }
  // Finds the first row whose fields ("a;b") hold the values; moves there.
  bool Locate(std::string_view fieldNames, const std::vector<data::Value>& values,
              LocateOptions options = {});
  // The value of resultField in the first matching row, without moving.
  data::Value Lookup(std::string_view fieldNames, const std::vector<data::Value>& values,
                     std::string_view resultField);

  // Editing
  void Edit();
  void Insert();
  void Append();
  void Post();
  void Cancel();
  void Delete();
  // Posts a pending edit (before moving, closing, ...).
  void CheckBrowseMode();
  bool Modified() const { return modified_; }

  // Cached updates: changes stay in memory, with their original values, until
  // applied (Query::ApplyUpdates) and committed, or cancelled.
  bool CachedUpdates() const { return cachedUpdates_; }
  void SetCachedUpdates(bool on);
  bool UpdatesPending() const;
  int ChangeCount() const;
  void CommitUpdates();                  // forgets the change log, keeps the rows as they are
  void CancelUpdates();                  // puts every changed row back as it was
  UpdateStatus GetUpdateStatus() const;  // of the current row
  unsigned FilterChanges() const { return filterChanges_; }
  void SetFilterChanges(unsigned rowTypes);
  // The database's message for the current row, when its change failed.
  std::string RowErrorText() const;
  // The same failure as the database reported it (message, error state and
  // code), and the statement that failed ("" when none had run).
  DatabaseError RowFailure() const;
  std::string RowFailedStatement() const;
  const std::vector<RowError>& RowErrors() const { return rowErrors_; }

  // Index order: "a;b:D;c:N" (D descending, N ignoring case per field).
  const std::string& IndexFieldNames() const { return indexFieldNames_; }
  void SetIndexFieldNames(std::string names);
  bool IndexCaseInsensitive() const { return indexCaseInsensitive_; }
  void SetIndexCaseInsensitive(bool on);

  // Filter: conditions "field=value", "field='text'", with <>, <, >, <=, >=,
  // joined by AND; applies while Filtered.
  const std::string& Filter() const { return filter_; }
  void SetFilter(std::string text);
  bool Filtered() const { return filtered_; }
  void SetFiltered(bool on);
  bool FilterCaseInsensitive() const { return filterCaseInsensitive_; }
  void SetFilterCaseInsensitive(bool on);

  // Events
  using Handler = std::function<void(DataSet&)>;
  Handler BeforeOpen, AfterOpen, BeforeClose, AfterClose;
  Handler BeforePost, AfterPost, BeforeCancel, AfterCancel;
  Handler BeforeDelete, AfterDelete, BeforeEdit, AfterEdit;
  Handler BeforeInsert, AfterInsert, BeforeScroll, AfterScroll;
  Handler OnNewRecord, OnStateChange;
  std::function<void(DataSet&, Field*)> OnDataChange;
  // A failed Post (database error, missing required value): daFail lets the
  // error go on, daAbort turns it into EAbortOperation, daRetry posts again.
  std::function<PostErrorAction(DataSet&, const DatabaseError&)> OnPostError;

  // The rows as stored (every visible row, in view order), for copying.
  std::vector<std::vector<data::Value>> VisibleRows() const;

  // For code that shows many rows at once (a grid drawing a page): until
  // EndPeek, fields and RecNo read the visible row recNo (1-based) instead of
  // the current one. The cursor does not move, so no scroll event fires and
  // no data source is told. The row being edited reads its edit values.
  // Throws for a row that is not there.
  void PeekRow(int recNo);
  void EndPeek() {
    peek_ = -1;
    peekValues_ = nullptr;
  }
  // Says that rows first..first+count-1 are about to be peeked, so that a
  // dataset holding a window reads those outside it in one go.
  void PrepareRows(int first, int count);

  // For fields: the current value and its change.
  const data::Value& CurrentValue(int fieldIndex) const;
  void SetFieldValue(Field& field, const data::Value& v, bool checkReadOnly = true);

 protected:
  struct Row {
    std::vector<data::Value> values;
    std::optional<std::vector<data::Value>> original;  // before the first cached change
    UpdateStatus status = UpdateStatus::usUnmodified;
    std::uint64_t changeSeq = 0;  // order of first change, for applying
    bool applied = false;         // applied to the database, not yet committed
    std::string error;
    std::string errorState;  // of the failure in error
    long errorCode = 0;
    std::string errorStatement;  // the statement that failed, when one did
  };

  // Opening: the subclass fills the fields and rows.
  virtual void DoOpen() = 0;
  virtual void DoClose() {}
  // Writing a posted or deleted row through at once (no cached updates).
  // The default keeps the change in memory only.
  virtual void WriteRow(Row& row, UpdateKind kind) {}
  // A new row's first values, before OnNewRecord.
  virtual void InitNewRecord() {}
  std::vector<data::Value>& EditBuffer() { return buffer_; }
  // A list of field names "a; b" as {"a", "b"} (blanks around names and
  // empty entries dropped).
  static std::vector<std::string> SplitNames(std::string_view names);

  // Keeps Field objects whose names come back, so that their settings stay.
  void ResetFields(const std::vector<ColumnInfo>& columns);
  void SetRows(std::vector<std::vector<data::Value>> rows);
  // Opening with only the result's first rows: the window holds windowRows
  // rows; fewer mean the result ends there.
  void SetWindowRows(std::vector<std::vector<data::Value>> rows, int windowRows);
  // What a dataset holding a window reads on demand: count rows of the
  // result from offset (0-based), and the result's row count.
  virtual std::vector<std::vector<data::Value>> FetchRange(std::int64_t offset, std::int64_t count);
  virtual std::int64_t CountAll();
  std::vector<Row>& Rows() { return rows_; }
  const std::vector<Row>& Rows() const { return rows_; }
  // Rows of the change log, in the order they changed.
  std::vector<std::size_t> ChangedRows() const;
  std::vector<RowError>& MutableRowErrors() { return rowErrors_; }
  void RebuildView(std::optional<std::size_t> keepRow = std::nullopt);
  std::optional<std::size_t> CurrentRowIndex() const;
  void NotifyDataChange(Field* field);
  void NotifyStateChange();
  void SetState(DataSetState s);
  // After Open has filled rows: Browse, first row, events.
  void FinishOpen();
  void MarkChanged(Row& row);

 private:
  friend class Field;
  friend class DataSource;
  void AddSource(DataSource* s);
  void RemoveSource(DataSource* s);
  void Scrolled();
  // Insert and Append after their check: a new row before the current one or
  // at the end.
  void StartNewRow(bool append);
  bool RowVisible(const Row& row) const;
  bool MatchesFilter(const Row& row) const;
  void SortView();
  std::vector<int> FieldIndexes(std::string_view names) const;
  std::optional<std::size_t> FindRow(const std::vector<int>& fields,
                                     const std::vector<data::Value>& values,
                                     LocateOptions options) const;
  void ParseFilter();
  // Window support (see the file comment).
  struct Window;
  std::int64_t WindowBase() const;
  // Visible rows of the window less the rows it read from the database.
  int WindowDelta() const;
  std::int64_t WindowTotal() const;  // asks the database when it must
  // The rows read from offset become the window; fewer than asked end the result.
  void InstallWindow(std::int64_t offset, std::vector<std::vector<data::Value>> rows,
                     std::int64_t asked);
  // Reads the window that holds the visible row recNo and moves there, or
  // every row while changes are pending; false when there is no such row.
  bool MoveWindowTo(int recNo);
  void Fire(const Handler& h) {
    if (h) h(*this);
  }

  std::string name_;
  DataSetState state_ = DataSetState::dsInactive;
  std::vector<std::unique_ptr<Field>> fields_;
  std::vector<Row> rows_;
  std::vector<std::size_t> view_;  // indexes into rows_, in display order
  int cur_ = -1;                   // index into view_
  int peek_ = -1;                  // index into view_ of the row read instead, or -1
  bool eof_ = true, bof_ = true;
  // Edit buffer
  std::vector<data::Value> buffer_;
  bool modified_ = false;
  bool appending_ = false;
  int insertAt_ = 0;  // view position for a new row
  // Cached updates
  bool cachedUpdates_ = false;
  std::uint64_t changeSeq_ = 0;
  unsigned filterChanges_ = rtDefault;
  std::vector<RowError> rowErrors_;
  // Order and filter
  std::string indexFieldNames_;
  bool indexCaseInsensitive_ = false;
  std::string filter_;
  bool filtered_ = false;
  bool filterCaseInsensitive_ = false;
  struct Condition {
    int field = -1;
    std::string op;
    data::Value value;
  };
  std::vector<Condition> conditions_;
  std::vector<DataSource*> sources_;
  mutable std::unique_ptr<Window> window_;
  const std::vector<data::Value>* peekValues_ = nullptr;  // a peeked row outside the window
  int peekRecNo_ = 0;
};

}  // namespace data
