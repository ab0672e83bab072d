// The shared dataset model (see DataSet.h): rows in memory, a view of the
// visible ones in display order, the edit buffer, the change log and the
// notifications to data sources.
#include "platform/data/DataSet.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>

#include "platform/base/Text.h"
#include "platform/data/TextFold.h"

namespace data {

namespace {

// The value that CurrentValue returns by reference whenever it has no field or row to read from,
// so callers always get a reference that stays valid.
const Value kNull;

// The most rows a walk through a dataset holding a window reads at a time.
constexpr std::int64_t kLargestWalkWindow = 5000;

// Turns a row's update status into the rt bit that RowVisible tests against filterChanges_. The
// return after the switch covers a status outside the four listed.
unsigned RowTypeOf(UpdateStatus s) {
  switch (s) {
    case UpdateStatus::usUnmodified:
      return rtUnmodified;
    case UpdateStatus::usModified:
      return rtModified;
    case UpdateStatus::usInserted:
      return rtInserted;
    case UpdateStatus::usDeleted:
      return rtDeleted;
  }
  return rtUnmodified;
}

}  // namespace

// Names each state after its enumerator; a value outside the enum gives an empty view.
std::string_view DataSetStateName(DataSetState s) {
  switch (s) {
    case DataSetState::dsInactive:
      return "dsInactive";
    case DataSetState::dsBrowse:
      return "dsBrowse";
    case DataSetState::dsEdit:
      return "dsEdit";
    case DataSetState::dsInsert:
      return "dsInsert";
  }
  return "";
}

// Splits on ';', trims each part and drops empty parts: " a; ;b;" gives {"a","b"} and "" gives
// none. The loop runs while pos <= size so the text after the last ';' is read, and pos = end + 1
// steps past the end once no ';' is left.
std::vector<std::string> DataSet::SplitNames(std::string_view names) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (pos <= names.size()) {
    std::size_t end = names.find(';', pos);
    if (end == std::string_view::npos) end = names.size();
    const std::string part = base::trim(names.substr(pos, end - pos));
    if (!part.empty()) out.push_back(part);
    pos = end + 1;
  }
  return out;
}

// ---- Field ---------------------------------------------------------------

Field::Field(DataSet& owner, std::string name, FieldType type, int size)
    : owner_(&owner), name_(std::move(name)), type_(type), size_(size) {}

// Every accessor reads CurrentValue, so it sees a peeked row, the edit buffer or the current row,
// whichever the dataset is showing.
Value Field::Value() const {
  return owner_->CurrentValue(index_);
}
// The reference points into the dataset's rows, its edit buffer or kNull, so it lasts only until
// those change.
const Value& Field::ValueRef() const {
  return owner_->CurrentValue(index_);
}
bool Field::IsNull() const {
  return data::IsNull(owner_->CurrentValue(index_));
}

// Date and time fields format only their own half of the DateTime; any other value goes through
// ValueToString.
std::string Field::AsString() const {
  const data::Value& v = owner_->CurrentValue(index_);
  if (auto* t = std::get_if<DateTime>(&v)) {
    if (type_ == FieldType::ftDate) return t->DateString();
    if (type_ == FieldType::ftTime) return t->TimeString();
  }
  return ValueToString(v);
}

std::int64_t Field::AsInteger() const {
  return ValueToInt(owner_->CurrentValue(index_));
}
double Field::AsFloat() const {
  return ValueToDouble(owner_->CurrentValue(index_));
}
// Currency always uses the fixed currency scale, while AsBCD below uses the field's own scale.
Decimal Field::AsCurrency() const {
  return ValueToDecimal(owner_->CurrentValue(index_), Decimal::kCurrencyScale);
}
Decimal Field::AsBCD() const {
  return ValueToDecimal(owner_->CurrentValue(index_), scale_);
}
DateTime Field::AsDateTime() const {
  return ValueToDateTime(owner_->CurrentValue(index_));
}
bool Field::AsBoolean() const {
  return ValueToBool(owner_->CurrentValue(index_));
}
Bytes Field::AsBytes() const {
  return ValueToBytes(owner_->CurrentValue(index_));
}

void Field::SetValue(const data::Value& v) {
  owner_->SetFieldValue(*this, v);
}

void Field::SetAsString(std::string_view s) {
  // An empty text clears a field that is not text, as typing nothing does.
  if (s.empty() && !IsStringType(type_) && type_ != FieldType::ftBlob) {
    SetValue(data::Value{});
  } else {
    // Any other text goes in as a string, and SetFieldValue coerces it to the field's type.
    SetValue(std::string(s));
  }
}

// ---- DataLink and DataSource ----------------------------------------------

DataLink::~DataLink() {
  // Unlinking here takes the link out of its source's list, so the source never notifies a
  // destroyed link.
  SetSource(nullptr);
}

// Keeps both sides in step: the link leaves the old source's list before joining the new one.
// Setting the same source again returns early, so a link is never listed twice.
void DataLink::SetSource(DataSource* source) {
  if (source_ == source) return;
  if (source_) std::erase(source_->links_, this);
  source_ = source;
  if (source_) source_->links_.push_back(this);
}

// Detaching from the dataset first sends the last state and data notices. The links' back-pointers
// are then cleared directly, because SetSource would erase from the list of a source that is going
// away.
DataSource::~DataSource() {
  SetDataSet(nullptr);
  for (DataLink* link : links_) link->source_ = nullptr;
}

// Registration moves from the old dataset to the new one. State and data notices follow so that
// linked controls redisplay, as inactive when ds is null.
void DataSource::SetDataSet(data::DataSet* ds) {
  if (dataSet_ == ds) return;
  if (dataSet_) dataSet_->RemoveSource(this);
  dataSet_ = ds;
  if (dataSet_) dataSet_->AddSource(this);
  NotifyState();
  NotifyData(nullptr);
}

DataSetState DataSource::State() const {
  return dataSet_ ? dataSet_->State() : DataSetState::dsInactive;
}

// Puts the dataset into edit only from browse and only when autoEdit_ is set. The result tells
// whether editing is now possible, so it is also true for a dataset that was already editing or
// inserting. On an empty dataset DataSet::Edit inserts instead.
bool DataSource::Edit() {
  if (!dataSet_) return false;
  if (dataSet_->State() == DataSetState::dsBrowse && autoEdit_) dataSet_->Edit();
  const DataSetState s = dataSet_->State();
  return s == DataSetState::dsEdit || s == DataSetState::dsInsert;
}

// Does nothing while disabled. It walks a copy of the links and skips any that a handler unlinked
// in the meantime.
void DataSource::NotifyState() {
  if (!enabled_) return;
  if (OnStateChange) OnStateChange(*this);
  const std::vector<DataLink*> links = links_;  // a handler may unlink
  for (DataLink* link : links) {
    if (std::find(links_.begin(), links_.end(), link) != links_.end()) link->StateChanged();
  }
}

void DataSource::NotifyData(Field* field) {
  if (!enabled_) return;
  if (OnDataChange) OnDataChange(*this, field);
  const std::vector<DataLink*> links = links_;
  for (DataLink* link : links) {
    if (std::find(links_.begin(), links_.end(), link) != links_.end()) link->DataChanged(field);
  }
}

// Not gated by enabled_: Post calls this so that every linked control writes its pending input
// into the edit buffer first.
void DataSource::UpdateData() {
  const std::vector<DataLink*> links = links_;
  for (DataLink* link : links) {
    if (std::find(links_.begin(), links_.end(), link) != links_.end()) link->UpdateData();
  }
}

// ---- DataSet: fields -----------------------------------------------------

// The part of the result a dataset holds when it reads rows on demand.
struct DataSet::Window {
  std::int64_t base = 0;    // result rows before rows_[0]
  std::size_t fetched = 0;  // rows_ that are rows of the database's result
  bool atEnd = false;       // rows_ reach the end of the result
  std::int64_t total = -1;  // the result's rows, once known
  int size = 100;           // rows read at a time
  // Rows outside the window read for peeking, from the database offset peekBase.
  std::int64_t peekBase = 0;
  // Rows that PrepareRows read outside the window. PeekRow points peekValues_ into them, and
  // InstallWindow and FetchAll drop them.
  std::vector<std::vector<Value>> peekRows;
};

DataSet::DataSet() = default;

// The sources' back-pointers are cleared so that none of them calls RemoveSource on a dataset that
// is gone.
DataSet::~DataSet() {
  for (DataSource* s : sources_) s->dataSet_ = nullptr;
}

// No duplicate check: DataSource::SetDataSet returns early for the same dataset, so each source is
// added once.
void DataSet::AddSource(DataSource* s) {
  sources_.push_back(s);
}
void DataSet::RemoveSource(DataSource* s) {
  std::erase(sources_, s);
}

// Bounds-checked, so a bad index throws a DatabaseError naming the dataset instead of reading past
// fields_.
Field& DataSet::Fields(int i) const {
  if (i < 0 || i >= FieldCount()) {
    throw DatabaseError(name_ + ": field index " + std::to_string(i) + " out of range");
  }
  return *fields_[static_cast<std::size_t>(i)];
}

// Trims the wanted name and compares it with EqualsFolded. The first match wins, and an unknown
// name gives null.
Field* DataSet::FindField(std::string_view name) const {
  const std::string_view wanted = base::trimView(name);
  for (const auto& f : fields_) {
    if (EqualsFolded(f->name_, wanted)) return f.get();
  }
  return nullptr;
}

Field& DataSet::FieldByName(std::string_view name) const {
  if (Field* f = FindField(name)) return *f;
  throw DatabaseError((name_.empty() ? std::string("dataset") : name_) + ": field '" +
                      std::string(name) + "' not found");
}

std::vector<std::string> DataSet::FieldNames() const {
  std::vector<std::string> out;
  for (const auto& f : fields_) out.push_back(f->name_);
  return out;
}

// Keeps a Field object whose name matches a new column, so pointers to it stay good; old fields
// without a matching column are destroyed with `old`. Each field's index is its position in
// columns. FindField runs before the field is pushed, so it sees only the earlier columns: columns
// x, x, x become x, x_1, x_2.
void DataSet::ResetFields(const std::vector<ColumnInfo>& columns) {
  std::vector<std::unique_ptr<Field>> old = std::move(fields_);
  fields_.clear();
  for (const ColumnInfo& c : columns) {
    std::unique_ptr<Field> f;
    for (auto& o : old) {
      if (o && EqualsFolded(o->name_, c.name)) {
        f = std::move(o);
        break;
      }
    }
    if (!f) f = std::make_unique<Field>(*this, c.name, c.type, c.size);
    f->name_ = c.name;
    if (FindField(c.name)) {
      // A second column of one name (select a.x, b.x) gets a suffix, as it
      // would otherwise be unreachable by name.
      int n = 1;
      while (FindField(c.name + "_" + std::to_string(n))) ++n;
      f->name_ = c.name + "_" + std::to_string(n);
    }
    // An auto-increment column of integer type becomes ftAutoInc; any other type is kept as
    // reported.
    f->type_ = c.autoIncrement && IsIntegerType(c.type) ? FieldType::ftAutoInc : c.type;
    f->size_ = c.size;
    f->precision_ = c.precision;
    f->scale_ = c.scale;
    f->originTable_ = c.originTable;
    f->originColumn_ = c.originColumn;
    f->autoIncrement_ = c.autoIncrement;
    f->index_ = FieldCount();
    fields_.push_back(std::move(f));
  }
}

// Makes the given rows the whole data: the window is dropped, each row is padded or cut to the
// field count, and every row starts unmodified with no original. The view is not rebuilt here;
// FinishOpen and InstallWindow do that.
void DataSet::SetRows(std::vector<std::vector<Value>> rows) {
  window_.reset();
  rows_.clear();
  rows_.reserve(rows.size());
  for (auto& values : rows) {
    values.resize(fields_.size());
    rows_.push_back(
        Row{std::move(values), std::nullopt, UpdateStatus::usUnmodified, 0, false, {}, {}, 0, {}});
  }
}

// The first window, read at offset 0. A read shorter than the window size means the result has
// ended, so its total is known: size 100 with 37 rows read gives atEnd and a total of 37. A
// windowRows below 1 becomes 1.
void DataSet::SetWindowRows(std::vector<std::vector<Value>> rows, int windowRows) {
  const std::size_t got = rows.size();
  SetRows(std::move(rows));
  window_ = std::make_unique<Window>();
  window_->size = std::max(windowRows, 1);
  window_->fetched = got;
  window_->atEnd = got < static_cast<std::size_t>(window_->size);
  if (window_->atEnd) window_->total = static_cast<std::int64_t>(got);
}

// As written here there are no rows beyond those held, and CountAll counts only the rows held;
// these are the hooks the window code calls for more.
std::vector<std::vector<Value>> DataSet::FetchRange(std::int64_t, std::int64_t) {
  return {};
}

std::int64_t DataSet::CountAll() {
  return static_cast<std::int64_t>(rows_.size());
}

// ---- the window ------------------------------------------------------------

std::int64_t DataSet::WindowBase() const {
  // 0 without a window, so record numbers then equal view positions plus one.
  return window_ ? window_->base : 0;
}

// Rows the view shows minus rows read from the result: 100 read plus 2 cached inserts shown gives
// 2. Later record numbers are shifted by this much against result offsets.
int DataSet::WindowDelta() const {
  return window_ ? static_cast<int>(view_.size()) - static_cast<int>(window_->fetched) : 0;
}

// Needs a window. The result's total is cached: once the window reached the end it is base +
// fetched, otherwise CountAll asks for it (const_cast, since caching happens in a const method).
// Example: base 200, 50 fetched, at end gives 250, plus 1 for a shown insert is 251.
std::int64_t DataSet::WindowTotal() const {
  Window& w = *window_;
  if (w.total < 0) {
    w.total = w.atEnd ? w.base + static_cast<std::int64_t>(w.fetched)
                      : const_cast<DataSet*>(this)->CountAll();
  }
  return w.total + WindowDelta();
}

// SetRows drops window_, so the window is moved aside and put back. Rebuilding with rows_.size() +
// 1, an index no row has, keeps no row and leaves cur_ at the old position clamped; callers then
// set cur_ themselves. A read shorter than asked marks the end.
void DataSet::InstallWindow(std::int64_t offset, std::vector<std::vector<Value>> rows,
                            std::int64_t asked) {
  Window& w = *window_;
  w.base = offset;
  w.fetched = rows.size();
  w.atEnd = static_cast<std::int64_t>(rows.size()) < asked;
  if (w.atEnd) w.total = offset + static_cast<std::int64_t>(rows.size());
  w.peekRows.clear();
  std::unique_ptr<Window> keep = std::move(window_);
  SetRows(std::move(rows));
  window_ = std::move(keep);
  RebuildView(std::optional<std::size_t>(rows_.size() + 1));
}

// recNo counts from 1 over the whole result. A row in the held view only moves cur_; pending
// changes force FetchAll so that none are lost. Otherwise the read starts a quarter window before
// the row: size 100 and recNo 500 read from offset 474 and put cur_ at 25. Gives false when the
// row does not exist.
bool DataSet::MoveWindowTo(int recNo) {
  Window& w = *window_;
  const std::int64_t at = static_cast<std::int64_t>(recNo) - 1 - w.base;
  if (at >= 0 && at < static_cast<std::int64_t>(view_.size())) {
    cur_ = static_cast<int>(at);
    return true;
  }
  if (recNo < 1) return false;
  if (UpdatesPending()) {
    // Pending changes live in the window's rows: keep them, with the rest.
    FetchAll();
    if (recNo > static_cast<int>(view_.size())) return false;
    cur_ = recNo - 1;
    return true;
  }
  // A little of what lies before the row comes too, for a move back.
  std::int64_t offset = std::max<std::int64_t>(0, recNo - 1 - w.size / 4);
  std::vector<std::vector<Value>> rows = FetchRange(offset, w.size);
  if (static_cast<std::int64_t>(rows.size()) <= recNo - 1 - offset) {
    // Past the end (rows went since they were counted): the last window.
    w.total = CountAll();
    if (recNo > w.total) return false;
    offset = std::max<std::int64_t>(0, w.total - w.size);
    rows = FetchRange(offset, w.size);
    if (static_cast<std::int64_t>(rows.size()) <= recNo - 1 - offset) return false;
  }
  InstallWindow(offset, std::move(rows), w.size);
  cur_ = static_cast<int>(recNo - 1 - offset);
  return true;
}

// Turns a windowed dataset into a full one. The rows before and after the window are read, and the
// held rows, with their pending changes, go in between. shift is the count read before, and it
// moves every kept position: base 300 puts held row 5 at 305. The peek rows go with the window, so
// peekValues_ is cleared.
void DataSet::FetchAll() {
  if (!window_) return;
  const Window w = std::move(*window_);
  std::vector<std::vector<Value>> before =
      w.base > 0 ? FetchRange(0, w.base) : std::vector<std::vector<Value>>{};
  std::vector<std::vector<Value>> after =
      w.atEnd ? std::vector<std::vector<Value>>{}
              : FetchRange(w.base + static_cast<std::int64_t>(w.fetched),
                           std::numeric_limits<std::int32_t>::max());
  const std::size_t shift = before.size();
  std::vector<Row> all;
  all.reserve(before.size() + rows_.size() + after.size());
  auto add = [&](std::vector<std::vector<Value>>& rows) {
    for (auto& values : rows) {
      values.resize(fields_.size());
      all.push_back(Row{
          std::move(values), std::nullopt, UpdateStatus::usUnmodified, 0, false, {}, {}, 0, {}});
    }
  };
  add(before);
  for (Row& r : rows_) all.push_back(std::move(r));
  add(after);
  const auto keep = CurrentRowIndex();
  rows_ = std::move(all);
  window_.reset();
  if (peek_ >= 0) peek_ += static_cast<int>(shift);
  peekValues_ = nullptr;
  if (state_ == DataSetState::dsInsert) insertAt_ += static_cast<int>(shift);
  if (Active()) {
    RebuildView(keep ? std::optional<std::size_t>(*keep + shift)
                     : std::optional<std::size_t>(rows_.size() + 1));
  }
}

// Makes records first..first+count-1 readable without moving the window. It reads nothing if they
// lie in the window or in the peek rows already held; otherwise it reads at least a window's worth
// into peekRows. dbOffset maps a record after the window back by WindowDelta: base 100 with 2
// shown inserts maps recNo 250 to offset 247.
void DataSet::PrepareRows(int first, int count) {
  if (!window_ || count <= 0 || !Active()) return;
  Window& w = *window_;
  const std::int64_t held = static_cast<std::int64_t>(view_.size());
  auto dbOffset = [&](std::int64_t recNo) {
    return recNo - 1 < w.base ? recNo - 1 : recNo - 1 - WindowDelta();
  };
  const std::int64_t last = static_cast<std::int64_t>(first) + count - 1;
  if (first - 1 >= w.base && last - 1 < w.base + held) return;  // all in the window
  const std::int64_t from = dbOffset(first), to = dbOffset(last);
  if (!w.peekRows.empty() && from >= w.peekBase &&
      to < w.peekBase + static_cast<std::int64_t>(w.peekRows.size()))
    return;
  w.peekRows = FetchRange(from, std::max<std::int64_t>(to - from + 1, w.size));
  w.peekBase = from;
}

// ---- values --------------------------------------------------------------

std::optional<std::size_t> DataSet::CurrentRowIndex() const {
  // Maps cur_ through view_ to an index in rows_; nullopt when there is no current row.
  if (cur_ < 0 || cur_ >= static_cast<int>(view_.size())) return std::nullopt;
  return view_[static_cast<std::size_t>(cur_)];
}

// Order of precedence: a peeked row outside the window, then a peeked view position (unless it is
// the row being edited, whose buffer must show), then the edit or insert buffer, then the current
// row. Anything out of range reads as kNull.
const Value& DataSet::CurrentValue(int fieldIndex) const {
  const auto i = static_cast<std::size_t>(fieldIndex);
  if (peekValues_) return i < peekValues_->size() ? (*peekValues_)[i] : kNull;
  if (peek_ >= 0 && !(state_ == DataSetState::dsEdit && peek_ == cur_)) {
    if (peek_ >= static_cast<int>(view_.size())) return kNull;
    const auto& values = rows_[view_[static_cast<std::size_t>(peek_)]].values;
    return i < values.size() ? values[i] : kNull;
  }
  if (state_ == DataSetState::dsEdit || state_ == DataSetState::dsInsert) {
    return i < buffer_.size() ? buffer_[i] : kNull;
  }
  const auto row = CurrentRowIndex();
  if (!row) return kNull;
  const auto& values = rows_[*row].values;
  return i < values.size() ? values[i] : kNull;
}

// Values change only in the edit buffer. A value is coerced to the field's type and scale, and a
// coercion error is thrown again with the field's name. The resize keeps the index in range even
// when the buffer is shorter than fields_.
void DataSet::SetFieldValue(Field& field, const Value& v, bool checkReadOnly) {
  if (state_ != DataSetState::dsEdit && state_ != DataSetState::dsInsert) {
    throw DatabaseError(name_ + ": dataset not in edit or insert mode");
  }
  if (checkReadOnly && field.readOnly_) {
    throw DatabaseError(name_ + ": field '" + field.name_ + "' cannot be modified");
  }
  Value coerced;
  try {
    coerced = CoerceValue(v, field.type_, field.scale_);
  } catch (const DatabaseError& e) {
    throw DatabaseError(std::string(e.what()) + " for field '" + field.name_ + "'");
  }
  buffer_.resize(fields_.size());
  buffer_[static_cast<std::size_t>(field.index_)] = std::move(coerced);
  modified_ = true;
  NotifyDataChange(&field);
}

// ---- notifications -------------------------------------------------------

void DataSet::NotifyDataChange(Field* field) {
  // The dataset's own handler runs first, then each source still registered; the copy guards
  // against a handler that detaches a source.
  if (OnDataChange) OnDataChange(*this, field);
  const std::vector<DataSource*> sources = sources_;
  for (DataSource* s : sources) {
    if (std::find(sources_.begin(), sources_.end(), s) != sources_.end()) s->NotifyData(field);
  }
}

void DataSet::NotifyStateChange() {
  // Same pattern as NotifyDataChange, for state.
  Fire(OnStateChange);
  const std::vector<DataSource*> sources = sources_;
  for (DataSource* s : sources) {
    if (std::find(sources_.begin(), sources_.end(), s) != sources_.end()) s->NotifyState();
  }
}

void DataSet::SetState(DataSetState s) {
  // Notices go out only on a real change. FinishOpen and Post assign state_ directly and send
  // their own notices.
  if (state_ == s) return;
  state_ = s;
  NotifyStateChange();
}

void DataSet::Scrolled() {
  // A null field means the whole row changed; AfterScroll follows.
  NotifyDataChange(nullptr);
  Fire(AfterScroll);
}

// ---- open and close ------------------------------------------------------

void DataSet::Open() {
  // No-op when already active. Window, rows, view and row errors are cleared before DoOpen fills
  // the rows, and FinishOpen builds the view.
  if (Active()) return;
  Fire(BeforeOpen);
  window_.reset();
  rows_.clear();
  view_.clear();
  rowErrors_.clear();
  DoOpen();
  FinishOpen();
}

// Browse is set before RebuildView because a bad filter or sort field throws there; the dataset
// then goes back to inactive with no rows and the error propagates. On success the cursor is on
// the first row, bof is true, and eof is true only for no rows.
void DataSet::FinishOpen() {
  buffer_.clear();
  modified_ = false;
  cur_ = -1;
  state_ = DataSetState::dsBrowse;
  try {
    RebuildView();
  } catch (...) {
    state_ = DataSetState::dsInactive;
    rows_.clear();
    view_.clear();
    throw;
  }
  cur_ = view_.empty() ? -1 : 0;
  bof_ = true;
  eof_ = view_.empty();
  NotifyStateChange();
  Fire(AfterOpen);
  Scrolled();
}

// An unposted edit is dropped without Post or the cancel events. State becomes inactive before the
// final data notice, so linked controls see an inactive dataset.
void DataSet::Close() {
  if (!Active()) return;
  Fire(BeforeClose);
  buffer_.clear();
  modified_ = false;
  DoClose();
  window_.reset();
  peekValues_ = nullptr;
  rows_.clear();
  view_.clear();
  rowErrors_.clear();
  cur_ = -1;
  bof_ = eof_ = true;
  SetState(DataSetState::dsInactive);
  NotifyDataChange(nullptr);
  Fire(AfterClose);
}

// ---- view: visibility, filter, order --------------------------------------

bool DataSet::RowVisible(const Row& row) const {
  // A row shows when its status bit is in filterChanges_, or when rtHasErrors is set and the row
  // has an error; only then is the filter checked.
  const bool byStatus = (filterChanges_ & RowTypeOf(row.status)) != 0 ||
                        ((filterChanges_ & rtHasErrors) && !row.error.empty());
  if (!byStatus) return false;
  return !filtered_ || MatchesFilter(row);
}

// Every condition must hold. With null on either side: "x <> null" matches any non-null x, while
// "x = 5" on a null x fails.
bool DataSet::MatchesFilter(const Row& row) const {
  for (const Condition& c : conditions_) {
    const Value& v = row.values[static_cast<std::size_t>(c.field)];
    if (IsNull(c.value) || IsNull(v)) {
      // "x = null" finds nulls; any other comparison with null is false.
      const bool bothNull = IsNull(c.value) && IsNull(v);
      if (c.op == "=" ? !bothNull : (c.op == "<>" ? bothNull : true)) return false;
      continue;
    }
    const int cmp = CompareValues(v, c.value, filterCaseInsensitive_);
    // Any operator not tested here is ">=", the last one ParseFilter can produce.
    const bool ok = c.op == "="    ? cmp == 0
                    : c.op == "<>" ? cmp != 0
                    : c.op == "<"  ? cmp < 0
                    : c.op == ">"  ? cmp > 0
                    : c.op == "<=" ? cmp <= 0
                                   : cmp >= 0;
    if (!ok) return false;
  }
  return true;
}

// Grammar: field op value, joined by AND. A field is a plain word (letters, digits, '_', bytes
// from 0x80 up) or is enclosed in [] or "". A value is quoted text with '' for a quote, or a bare
// word up to a blank that reads as null, an integer or text. Example: [Last Name] = 'O''Brien' and
// age >= 30 gives two conditions, the second with the integer 30. Each error throws, naming the
// filter.
void DataSet::ParseFilter() {
  conditions_.clear();
  const std::string& s = filter_;
  std::size_t i = 0;
  auto skipBlanks = [&] {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  };
  auto fail = [&](const std::string& why) {
    throw DatabaseError(name_ + ": filter \"" + filter_ + "\": " + why);
  };
  skipBlanks();
  while (i < s.size()) {
    // field name, plain or in brackets/quotes
    std::string fieldName;
    if (s[i] == '[' || s[i] == '"') {
      const char close = s[i] == '[' ? ']' : '"';
      const auto e = s.find(close, i + 1);
      if (e == std::string::npos) fail("unclosed field name");
      fieldName = s.substr(i + 1, e - i - 1);
      i = e + 1;
    } else {
      const std::size_t b = i;
      while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_' ||
                              static_cast<unsigned char>(s[i]) >= 0x80)) {
        ++i;
      }
      fieldName = s.substr(b, i - b);
    }
    if (fieldName.empty()) fail("field name expected");
    Field* f = FindField(fieldName);
    if (!f) fail("field '" + fieldName + "' not found");
    skipBlanks();
    std::string op;
    // Two-character operators are tried first so that "<=" is not read as "<" followed by a value
    // "=".
    for (const char* candidate : {"<>", "<=", ">=", "=", "<", ">"}) {
      if (s.compare(i, std::strlen(candidate), candidate) == 0) {
        op = candidate;
        break;
      }
    }
    if (op.empty()) fail("operator expected after '" + fieldName + "'");
    i += op.size();
    skipBlanks();
    Value literal;
    if (i < s.size() && s[i] == '\'') {
      std::string text;
      ++i;
      for (;;) {
        if (i >= s.size()) fail("unclosed text");
        if (s[i] == '\'') {
          if (i + 1 < s.size() && s[i + 1] == '\'') {
            text += '\'';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        text += s[i++];
      }
      literal = text;
    } else {
      const std::size_t b = i;
      while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i]))) ++i;
      const std::string word = s.substr(b, i - b);
      if (word.empty()) fail("value expected after '" + fieldName + op + "'");
      if (EqualsFolded(word, "null")) {
        literal = Value{};
      } else if (auto n = base::parseInt(word)) {
        literal = static_cast<std::int64_t>(*n);
      } else {
        literal = word;
      }
    }
    // Compared as the field's kind when the literal reads as one.
    try {
      // A literal that does not coerce keeps its parsed form and is compared as it is.
      if (!IsStringType(f->DataType())) literal = CoerceValue(literal, f->DataType(), f->Scale());
    } catch (const DatabaseError&) {
    }
    conditions_.push_back({f->Index(), op, std::move(literal)});
    skipBlanks();
    if (i >= s.size()) break;
    // "and" counts only as a whole word followed by a blank or the end, so "a=1 andb=2" fails.
    if (i + 3 <= s.size() && EqualsFolded(s.substr(i, 3), "and") &&
        (i + 3 == s.size() || std::isspace(static_cast<unsigned char>(s[i + 3])))) {
      i += 3;
      skipBlanks();
      continue;
    }
    fail("only conditions joined by AND are understood");
  }
}

// An unknown name throws through FieldByName.
std::vector<int> DataSet::FieldIndexes(std::string_view names) const {
  std::vector<int> out;
  for (const std::string& n : SplitNames(names)) out.push_back(FieldByName(n).Index());
  return out;
}

// Sorts view_ only; rows_ keep their order. Each ';' part may carry options after ':', D for
// descending and N for case-insensitive: "Name:D;Id" orders by Name descending and then Id
// ascending. stable_sort keeps the result order among equal keys.
void DataSet::SortView() {
  if (indexFieldNames_.empty()) return;
  struct Key {
    int field;
    bool desc;
    bool nocase;
  };
  std::vector<Key> keys;
  for (const std::string& part : SplitNames(indexFieldNames_)) {
    const auto colon = part.find(':');
    const std::string name = base::trim(part.substr(0, colon));
    std::string opts = colon == std::string::npos ? "" : base::asciiUpper(part.substr(colon + 1));
    keys.push_back({FieldByName(name).Index(), opts.find('D') != std::string::npos,
                    indexCaseInsensitive_ || opts.find('N') != std::string::npos});
  }
  std::stable_sort(view_.begin(), view_.end(), [&](std::size_t a, std::size_t b) {
    for (const Key& k : keys) {
      const auto fi = static_cast<std::size_t>(k.field);
      int c = CompareValues(rows_[a].values[fi], rows_[b].values[fi], k.nocase);
      if (k.desc) c = -c;
      if (c != 0) return c < 0;
    }
    return false;
  });
}

// keepRow defaults to the current row. An index no row has (callers pass rows_.size() + 1) keeps
// nothing, and cur_ then stays at the old position clamped: old 7 over a 5-row view becomes 4. The
// filter is parsed again on every rebuild, and bof and eof are both true only when the view is
// empty.
void DataSet::RebuildView(std::optional<std::size_t> keepRow) {
  if (!keepRow) keepRow = CurrentRowIndex();
  if (filtered_) ParseFilter();
  view_.clear();
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (RowVisible(rows_[i])) view_.push_back(i);
  }
  SortView();
  const int old = cur_;
  cur_ = -1;
  if (keepRow) {
    const auto it = std::find(view_.begin(), view_.end(), *keepRow);
    if (it != view_.end()) cur_ = static_cast<int>(it - view_.begin());
  }
  if (cur_ < 0 && !view_.empty()) cur_ = std::clamp(old, 0, static_cast<int>(view_.size()) - 1);
  if (view_.empty()) {
    bof_ = eof_ = true;
  } else {
    bof_ = eof_ = false;
  }
}

// A pending edit is posted first. Sorting in memory needs every row, so a window is dropped;
// clearing the order only rebuilds in result order.
void DataSet::SetIndexFieldNames(std::string names) {
  indexFieldNames_ = std::move(names);
  if (Active()) {
    CheckBrowseMode();
    // An order made in memory needs every row.
    if (!indexFieldNames_.empty()) FetchAll();
    RebuildView();
    Scrolled();
  }
}

// Rebuilds only when an order is set, since case affects nothing else here.
void DataSet::SetIndexCaseInsensitive(bool on) {
  indexCaseInsensitive_ = on;
  if (Active() && !indexFieldNames_.empty()) {
    RebuildView();
    Scrolled();
  }
}

// Takes effect only while filtered; like the other filter setters it goes back to the first row.
void DataSet::SetFilter(std::string text) {
  filter_ = std::move(text);
  if (Active() && filtered_) {
    CheckBrowseMode();
    FetchAll();  // a filter made in memory needs every row
    RebuildView();
    First();
  }
}

// Turning the filter off leaves the rows already read in memory; no window is made again.
void DataSet::SetFiltered(bool on) {
  filtered_ = on;
  if (Active()) {
    CheckBrowseMode();
    if (on) FetchAll();  // a filter made in memory needs every row
    RebuildView();
    First();
  }
}

void DataSet::SetFilterCaseInsensitive(bool on) {
  filterCaseInsensitive_ = on;
  if (Active() && filtered_) {
    RebuildView();
    First();
  }
}

// Only the default set can keep the window, since other sets may show rows it hides.
void DataSet::SetFilterChanges(unsigned rowTypes) {
  filterChanges_ = rowTypes;
  if (Active()) {
    CheckBrowseMode();
    // Rows hidden by their change stay in the window; others need every row.
    if (rowTypes != rtDefault) FetchAll();
    RebuildView();
    First();
  }
}

// Chooses the row that CurrentValue and RecNo read, without moving cur_. With a window, a record
// inside it sets peek_ to a view position: base 100 and recNo 150 give 49. A record outside is
// read into the peek rows, and peekValues_ points at it until they are read again. A record that
// cannot be read throws.
void DataSet::PeekRow(int recNo) {
  peekValues_ = nullptr;
  if (Active() && window_) {
    const std::int64_t at = static_cast<std::int64_t>(recNo) - 1 - window_->base;
    if (at >= 0 && at < static_cast<std::int64_t>(view_.size())) {
      peek_ = static_cast<int>(at);
      return;
    }
    if (recNo >= 1) {
      PrepareRows(recNo, 1);
      const Window& w = *window_;
      const std::int64_t db = recNo - 1 < w.base ? recNo - 1 : recNo - 1 - WindowDelta();
      const std::int64_t i = db - w.peekBase;
      if (i >= 0 && i < static_cast<std::int64_t>(w.peekRows.size())) {
        const auto& values = w.peekRows[static_cast<std::size_t>(i)];
        peekValues_ = &values;
        peekRecNo_ = recNo;
        peek_ = -1;
        return;
      }
    }
  }
  if (!Active() || window_ || recNo < 1 || recNo > static_cast<int>(view_.size())) {
    throw DatabaseError(name_ + ": no row " + std::to_string(recNo) + " to read");
  }
  peek_ = recNo - 1;
}

std::vector<std::vector<Value>> DataSet::VisibleRows() const {
  // Reads every row first, so a windowed dataset becomes a full one, then copies the values in
  // display order.
  const_cast<DataSet*>(this)->FetchAll();  // every row, as it says
  std::vector<std::vector<Value>> out;
  out.reserve(view_.size());
  for (std::size_t i : view_) out.push_back(rows_[i].values);
  return out;
}

// ---- navigation ----------------------------------------------------------

int DataSet::RecordCount() const {
  // With a window this may call CountAll through WindowTotal, and it is capped at int's largest
  // value.
  if (!Active()) return 0;
  if (window_) {
    return static_cast<int>(std::min<std::int64_t>(WindowTotal(), std::numeric_limits<int>::max()));
  }
  return static_cast<int>(view_.size());
}

std::optional<int> DataSet::KnownRecordCount() const {
  if (!Active()) return 0;
  // nullopt exactly when an answer would need CountAll; an inactive dataset has 0.
  if (window_ && window_->total < 0 && !window_->atEnd) return std::nullopt;
  return RecordCount();
}

int DataSet::RecordCountAtLeast() const {
  if (const auto known = KnownRecordCount()) return *known;
  // Otherwise a lower bound: the rows before the window plus those held, so base 200 with 100 held
  // gives 300.
  return static_cast<int>(WindowBase() + static_cast<std::int64_t>(view_.size()));
}

bool DataSet::IsEmpty() const {
  // Answers without counting where it can: rows held mean not empty, and a window that starts at 0
  // and has ended with none held means empty.
  if (window_ && !view_.empty()) return false;
  if (window_ && window_->base == 0 && window_->atEnd) return true;
  return RecordCount() == 0;
}

bool DataSet::OnLastRecord() const {
  // With a window the last row held is the last record only when the window reaches the end of the
  // result.
  if (!Active() || view_.empty() || cur_ != static_cast<int>(view_.size()) - 1) return false;
  return !window_ || window_->atEnd;
}

int DataSet::RecNo() const {
  // From 1 over the whole result, in the same precedence as CurrentValue; 0 when there is no
  // current row. With base 300 and cur_ 4 it gives 305.
  if (peekValues_) return peekRecNo_;
  const int base = static_cast<int>(WindowBase());
  if (peek_ >= 0) return base + peek_ + 1;
  if (state_ == DataSetState::dsInsert) return base + insertAt_ + 1;
  return cur_ < 0 ? 0 : base + cur_ + 1;
}

void DataSet::First() {
  // BeforeScroll fires even when already on the first row. A window not at offset 0 is read again
  // from 0, unless pending changes force FetchAll.
  CheckBrowseMode();
  Fire(BeforeScroll);
  if (window_ && window_->base > 0) {
    if (UpdatesPending())
      FetchAll();
    else
      InstallWindow(0, FetchRange(0, window_->size), window_->size);
  }
  cur_ = view_.empty() ? -1 : 0;
  bof_ = true;
  eof_ = view_.empty();
  Scrolled();
}

// The last window is placed by the count: a total of 1050 with size 100 reads from 950. atEnd and
// total are then set from what that read returned, whatever was added since the count.
void DataSet::Last() {
  CheckBrowseMode();
  Fire(BeforeScroll);
  if (window_ && !window_->atEnd) {
    if (UpdatesPending()) {
      FetchAll();
    } else {
      const std::int64_t total = WindowTotal();
      const std::int64_t offset = std::max<std::int64_t>(0, total - window_->size);
      InstallWindow(offset, FetchRange(offset, window_->size), window_->size);
      window_->atEnd = true;  // what was counted ends here
      window_->total = offset + static_cast<std::int64_t>(window_->fetched);
    }
  }
  cur_ = static_cast<int>(view_.size()) - 1;
  eof_ = true;
  bof_ = view_.empty();
  Scrolled();
}

// Past the last held row of a window that has not ended, the following rows are read. Each read
// doubles what the last one gave, between the window size and kLargestWalkWindow: 100, 200, 400
// and so on up to 5000. An empty read marks the end at that offset and sets eof without any scroll
// events.
void DataSet::Next() {
  CheckBrowseMode();
  if (window_ && cur_ + 1 >= static_cast<int>(view_.size()) && !window_->atEnd) {
    if (UpdatesPending()) {
      FetchAll();
    } else {
      // A walk through the rows reads larger windows as it goes, so that
      // it costs a few reads of the result rather than one per window.
      const std::int64_t offset = window_->base + static_cast<std::int64_t>(window_->fetched);
      const std::int64_t asked = std::clamp<std::int64_t>(
          static_cast<std::int64_t>(window_->fetched) * 2, window_->size, kLargestWalkWindow);
      std::vector<std::vector<Value>> rows = FetchRange(offset, asked);
      if (rows.empty()) {
        window_->atEnd = true;
        window_->total = offset;
        eof_ = true;
        return;
      }
      Fire(BeforeScroll);
      InstallWindow(offset, std::move(rows), asked);
      cur_ = 0;
      bof_ = eof_ = false;
      Scrolled();
      return;
    }
  }
  if (cur_ + 1 < static_cast<int>(view_.size())) {
    Fire(BeforeScroll);
    ++cur_;
    bof_ = eof_ = false;
    Scrolled();
  } else {
    eof_ = true;
  }
}

// At the first held row of a window with rows before it, up to a window's worth is read: base 250
// and size 100 read 150..249, base 30 reads 0..29. The cursor lands on the last of them. total is
// put back because InstallWindow judges the end from a short read.
void DataSet::Prior() {
  CheckBrowseMode();
  if (window_ && cur_ <= 0 && window_->base > 0) {
    if (UpdatesPending()) {
      FetchAll();
    } else {
      const std::int64_t offset = std::max<std::int64_t>(0, window_->base - window_->size);
      std::vector<std::vector<Value>> rows = FetchRange(offset, window_->base - offset);
      Fire(BeforeScroll);
      const std::int64_t total = window_->total;
      InstallWindow(offset, std::move(rows), window_->base - offset);
      // A short read here is the rows before the old window, not the end.
      window_->atEnd = false;
      window_->total = total;
      cur_ = static_cast<int>(view_.size()) - 1;
      bof_ = eof_ = false;
      Scrolled();
      return;
    }
  }
  if (cur_ > 0) {
    Fire(BeforeScroll);
    --cur_;
    bof_ = eof_ = false;
    Scrolled();
  } else {
    bof_ = true;
  }
}

void DataSet::MoveBy(int distance) {
  // Steps one row at a time, so each step fires its own scroll events and may read a new window;
  // it stops early at eof or bof.
  for (; distance > 0 && !eof_; --distance) Next();
  for (; distance < 0 && !bof_; ++distance) Prior();
}

void DataSet::SetRecNo(int recNo) {
  CheckBrowseMode();
  if (window_) {
    if (recNo - 1 - window_->base >= 0 &&
        recNo - 1 - window_->base < static_cast<std::int64_t>(view_.size())) {
      const int target = static_cast<int>(recNo - 1 - window_->base);
      if (target == cur_) return;
      Fire(BeforeScroll);
      cur_ = target;
    } else {
      if (view_.empty() && IsEmpty()) return;
      Fire(BeforeScroll);
      if (!MoveWindowTo(std::max(recNo, 1))) MoveWindowTo(RecordCount());
    }
    bof_ = eof_ = false;
    Scrolled();
    return;
  }
  if (view_.empty()) return;
  const int target = std::clamp(recNo, 1, static_cast<int>(view_.size())) - 1;
  if (target == cur_) return;
  Fire(BeforeScroll);
  cur_ = target;
  bof_ = eof_ = false;
  Scrolled();
}

// Gives a position in the view, not an index into rows_, and scans in display order so the first
// match wins. The wanted values are coerced to the fields' types where they can be, so "12" finds
// 12. Text against text honours partialKey (prefix: "Sm" finds "Smith") and caseInsensitive; any
// other pair uses ValuesEqual.
std::optional<std::size_t> DataSet::FindRow(const std::vector<int>& fields,
                                            const std::vector<Value>& values,
                                            LocateOptions options) const {
  if (fields.size() != values.size()) {
    throw DatabaseError(name_ + ": " + std::to_string(fields.size()) + " fields but " +
                        std::to_string(values.size()) + " values to find");
  }
  // The wanted values as the fields hold them ("12" finds 12).
  std::vector<Value> wanted;
  for (std::size_t k = 0; k < fields.size(); ++k) {
    const Field& f = *fields_[static_cast<std::size_t>(fields[k])];
    try {
      wanted.push_back(CoerceValue(values[k], f.DataType(), f.Scale()));
    } catch (const DatabaseError&) {
      wanted.push_back(values[k]);
    }
  }
  for (std::size_t pos = 0; pos < view_.size(); ++pos) {
    const Row& row = rows_[view_[pos]];
    bool match = true;
    for (std::size_t k = 0; k < fields.size() && match; ++k) {
      const Value& v = row.values[static_cast<std::size_t>(fields[k])];
      const Value& w = wanted[k];
      if (std::holds_alternative<std::string>(v) && std::holds_alternative<std::string>(w)) {
        const auto& a = std::get<std::string>(v);
        const auto& b = std::get<std::string>(w);
        if (options.partialKey) {
          match = options.caseInsensitive ? StartsWithFolded(a, b) : a.compare(0, b.size(), b) == 0;
        } else {
          match = options.caseInsensitive ? EqualsFolded(a, b) : a == b;
        }
      } else {
        match = ValuesEqual(v, w);
      }
    }
    if (match) return pos;
  }
  return std::nullopt;
}

// Posts first, then searches the held rows. Only when the window may not hold the whole result is
// every row read and searched again. When nothing is found the cursor stays and false is returned,
// though the rows may have been read in full.
bool DataSet::Locate(std::string_view fieldNames, const std::vector<Value>& values,
                     LocateOptions options) {
  CheckBrowseMode();
  const std::vector<int> fields = FieldIndexes(fieldNames);
  auto pos = FindRow(fields, values, options);
  if (!pos && window_ && (window_->base > 0 || !window_->atEnd)) {
    // Not in the window: looking further needs every row.
    FetchAll();
    pos = FindRow(fields, values, options);
  }
  if (!pos) return false;
  Fire(BeforeScroll);
  cur_ = static_cast<int>(*pos);
  bof_ = eof_ = false;
  Scrolled();
  return true;
}

// Neither posts nor moves the cursor, and it matches exactly. The result field is resolved first,
// so an unknown one throws even when no row would match; no match gives an empty Value.
Value DataSet::Lookup(std::string_view fieldNames, const std::vector<Value>& values,
                      std::string_view resultField) {
  const int result = FieldByName(resultField).Index();
  const std::vector<int> fields = FieldIndexes(fieldNames);
  auto pos = FindRow(fields, values, {});
  if (!pos && window_ && (window_->base > 0 || !window_->atEnd)) {
    FetchAll();  // not in the window: looking further needs every row
    pos = FindRow(fields, values, {});
  }
  if (!pos) return {};
  return rows_[view_[*pos]].values[static_cast<std::size_t>(result)];
}

// ---- editing -------------------------------------------------------------

void DataSet::CheckBrowseMode() {
  // Post can throw here, and the caller's operation then does not go on.
  if (state_ == DataSetState::dsEdit || state_ == DataSetState::dsInsert) Post();
}

// Copies the current row into the edit buffer; already editing or inserting is a no-op. With no
// rows, Edit becomes Insert.
void DataSet::Edit() {
  if (state_ == DataSetState::dsEdit || state_ == DataSetState::dsInsert) return;
  if (!Active()) throw DatabaseError(name_ + ": cannot edit a closed dataset");
  if (view_.empty()) {
    Insert();
    return;
  }
  Fire(BeforeEdit);
  buffer_ = rows_[*CurrentRowIndex()].values;
  modified_ = false;
  SetState(DataSetState::dsEdit);
  Fire(AfterEdit);
}

void DataSet::Insert() {
  if (!Active()) throw DatabaseError(name_ + ": cannot insert into a closed dataset");
  StartNewRow(false);
}

void DataSet::Append() {
  if (!Active()) throw DatabaseError(name_ + ": cannot append to a closed dataset");
  StartNewRow(true);
}

// Posts any pending edit first. insertAt_ is a view position: the end when appending, otherwise
// the current row. The state is dsInsert before InitNewRecord and OnNewRecord, so their default
// values pass SetFieldValue.
void DataSet::StartNewRow(bool append) {
  CheckBrowseMode();
  Fire(BeforeInsert);
  buffer_.assign(fields_.size(), Value{});
  appending_ = append;
  // Taken after the pending edit is posted, which may change the view.
  insertAt_ = append ? static_cast<int>(view_.size()) : std::max(cur_, 0);
  modified_ = false;
  SetState(DataSetState::dsInsert);
  InitNewRecord();
  Fire(OnNewRecord);
  NotifyDataChange(nullptr);
  Fire(AfterInsert);
}

// Records a row's first change. An applied row takes its current values as its original, since the
// database now holds them. An unmodified row saves its original once, and changeSeq is set once,
// ordering rows by first change. A row changed twice keeps the original and sequence of its first
// change; an inserted row keeps usInserted and gets no original.
void DataSet::MarkChanged(Row& row) {
  if (row.applied) {
    // Applied but not committed: the database holds these values now.
    row.original = row.values;
    if (row.status != UpdateStatus::usDeleted) row.status = UpdateStatus::usModified;
    row.applied = false;
  }
  if (!row.original && row.status == UpdateStatus::usUnmodified) row.original = row.values;
  if (row.changeSeq == 0) row.changeSeq = ++changeSeq_;
  if (row.status == UpdateStatus::usUnmodified) row.status = UpdateStatus::usModified;
  row.error.clear();
}

// Linked controls first write their input into the buffer. OnPostError may retry (BeforePost and
// the checks run again), abort (EAbortOperation) or fail (rethrow). An insert goes into rows_
// before the row it was inserted at, or at the end when appending or past the view. Without cached
// updates it is written at once, and the window's counts grow since the result now holds it.
void DataSet::Post() {
  if (state_ != DataSetState::dsEdit && state_ != DataSetState::dsInsert) return;
  const std::vector<DataSource*> sources = sources_;
  for (DataSource* s : sources) {
    if (std::find(sources_.begin(), sources_.end(), s) != sources_.end()) s->UpdateData();
  }
  for (;;) {
    Fire(BeforePost);
    std::optional<std::size_t> keep;
    try {
      buffer_.resize(fields_.size());
      for (const auto& f : fields_) {
        if (f->required_ && IsNull(buffer_[static_cast<std::size_t>(f->index_)])) {
          throw DatabaseError(name_ + ": field '" + f->name_ + "' must have a value");
        }
      }
      if (state_ == DataSetState::dsInsert) {
        Row row{buffer_, std::nullopt, UpdateStatus::usUnmodified, 0, false, {}, {}, 0, {}};
        if (cachedUpdates_) {
          row.status = UpdateStatus::usInserted;
          row.changeSeq = ++changeSeq_;
        } else {
          WriteRow(row, UpdateKind::ukInsert);
          if (window_) {
            ++window_->fetched;
            if (window_->total >= 0) ++window_->total;
          }
        }
        // Into the rows at the place the new row is shown.
        std::size_t at = rows_.size();
        if (!appending_ && insertAt_ < static_cast<int>(view_.size())) {
          at = view_[static_cast<std::size_t>(insertAt_)];
        }
        rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(at), std::move(row));
        keep = at;
      } else {
        const std::size_t idx = *CurrentRowIndex();
        Row& row = rows_[idx];
        // A value of another kind counts as a change even where ValuesEqual calls the two equal;
        // an unchanged row writes nothing.
        bool changed = false;
        for (std::size_t i = 0; i < buffer_.size() && !changed; ++i) {
          changed = !ValuesEqual(buffer_[i], row.values[i]) ||
                    buffer_[i].index() != row.values[i].index();
        }
        if (changed) {
          if (cachedUpdates_) {
            MarkChanged(row);
            row.values = buffer_;
          } else {
            // A copy is written with the current values as its original, and the row then takes
            // whatever values WriteRow left in the copy.
            Row written = row;
            written.original = row.values;
            written.values = buffer_;
            WriteRow(written, UpdateKind::ukModify);
            row.values = std::move(written.values);
          }
        }
        keep = idx;
      }
    } catch (const DatabaseError& e) {
      const PostErrorAction action = OnPostError ? OnPostError(*this, e) : PostErrorAction::daFail;
      if (action == PostErrorAction::daRetry) continue;
      if (action == PostErrorAction::daAbort) throw EAbortOperation();
      throw;
    }
    buffer_.clear();
    modified_ = false;
    // State is set directly because the rebuild, keeping the posted row, must happen before the
    // notices go out.
    state_ = DataSetState::dsBrowse;
    RebuildView(keep);
    NotifyStateChange();
    NotifyDataChange(nullptr);
    Fire(AfterPost);
    return;
  }
}

// The new row of an insert never reached rows_, so dropping the buffer undoes it.
void DataSet::Cancel() {
  if (state_ != DataSetState::dsEdit && state_ != DataSetState::dsInsert) return;
  Fire(BeforeCancel);
  buffer_.clear();
  modified_ = false;
  SetState(DataSetState::dsBrowse);
  NotifyDataChange(nullptr);
  Fire(AfterCancel);
}

// During insert this only cancels, while an unposted edit is dropped without being posted. A
// cached insert not yet applied is simply removed; other cached deletes keep the row, marked
// deleted and showing its original values. The cursor keeps its position, clamped: deleting the
// last of 5 rows moves it from 4 to 3.
void DataSet::Delete() {
  if (!Active()) throw DatabaseError(name_ + ": cannot delete from a closed dataset");
  if (state_ == DataSetState::dsInsert) {
    Cancel();
    return;
  }
  if (view_.empty()) throw DatabaseError(name_ + ": cannot delete from an empty dataset");
  Fire(BeforeDelete);
  const std::size_t idx = *CurrentRowIndex();
  Row& row = rows_[idx];
  if (cachedUpdates_) {
    if (row.status == UpdateStatus::usInserted && !row.applied) {
      rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(idx));
    } else {
      MarkChanged(row);
      if (row.original) row.values = *row.original;  // a deleted row shows what it was
      row.status = UpdateStatus::usDeleted;
    }
  } else {
    Row written = row;
    written.original = row.values;
    WriteRow(written, UpdateKind::ukDelete);
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(idx));
    if (window_) {
      --window_->fetched;
      if (window_->total > 0) --window_->total;
    }
  }
  buffer_.clear();
  modified_ = false;
  const int pos = cur_;
  state_ = DataSetState::dsBrowse;
  RebuildView(std::optional<std::size_t>(rows_.size() + 1));  // no row to keep
  cur_ = view_.empty() ? -1 : std::min(pos, static_cast<int>(view_.size()) - 1);
  NotifyStateChange();
  Fire(AfterDelete);
  Scrolled();
}

// ---- cached updates ------------------------------------------------------

void DataSet::SetCachedUpdates(bool on) {
  // Turning cached updates off is refused while changes wait, since they would otherwise be left
  // with no way to be written.
  if (!on && UpdatesPending()) {
    throw DatabaseError(name_ + ": apply or cancel the cached updates first");
  }
  cachedUpdates_ = on;
}

bool DataSet::UpdatesPending() const {
  // Counts rows the view hides as well, such as deleted ones.
  return std::any_of(rows_.begin(), rows_.end(),
                     [](const Row& r) { return r.status != UpdateStatus::usUnmodified; });
}

int DataSet::ChangeCount() const {
  return static_cast<int>(std::count_if(rows_.begin(), rows_.end(), [](const Row& r) {
    return r.status != UpdateStatus::usUnmodified;
  }));
}

// Indexes into rows_ in the order of first change. The stable sort keeps row order for equal
// sequence numbers, such as the 0 of applied rows.
std::vector<std::size_t> DataSet::ChangedRows() const {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].status != UpdateStatus::usUnmodified) out.push_back(i);
  }
  std::stable_sort(out.begin(), out.end(), [this](std::size_t a, std::size_t b) {
    return rows_[a].changeSeq < rows_[b].changeSeq;
  });
  return out;
}

// The held rows become plain result rows: deleted ones go and the rest are reset. A known window
// total takes in WindowDelta first, because fetched then equals the held rows and the delta
// becomes 0; 500 with 2 shown inserts becomes 502. The current row's index is mapped to its new
// place.
void DataSet::CommitUpdates() {
  CheckBrowseMode();
  if (window_) {
    // The database holds the changes now: the window's rows are its rows.
    if (window_->total >= 0) window_->total = WindowTotal();
    window_->peekRows.clear();
  }
  const auto keep = CurrentRowIndex();
  std::optional<std::size_t> keepAfter;
  std::vector<Row> kept;
  kept.reserve(rows_.size());
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    Row& r = rows_[i];
    if (r.status == UpdateStatus::usDeleted) continue;
    if (keep && *keep == i) keepAfter = kept.size();
    r.status = UpdateStatus::usUnmodified;
    r.original.reset();
    r.changeSeq = 0;
    r.applied = false;
    r.error.clear();
    kept.push_back(std::move(r));
  }
  rows_ = std::move(kept);
  rowErrors_.clear();
  if (window_) window_->fetched = rows_.size();
  if (Active()) {
    RebuildView(keepAfter);
    NotifyDataChange(nullptr);
  }
}

// Cached inserts go, and changed and deleted rows get their original values back. The window's
// counts stay as they are, since cached changes never moved them. The cursor keeps its old
// position, clamped.
void DataSet::CancelUpdates() {
  if (state_ == DataSetState::dsEdit || state_ == DataSetState::dsInsert) Cancel();
  std::vector<Row> kept;
  kept.reserve(rows_.size());
  for (Row& r : rows_) {
    if (r.status == UpdateStatus::usInserted) continue;
    if (r.original) r.values = std::move(*r.original);
    r.status = UpdateStatus::usUnmodified;
    r.original.reset();
    r.changeSeq = 0;
    r.applied = false;
    r.error.clear();
    kept.push_back(std::move(r));
  }
  rows_ = std::move(kept);
  rowErrors_.clear();
  if (Active()) {
    RebuildView(std::optional<std::size_t>(rows_.size() + 1));
    Scrolled();
  }
}

UpdateStatus DataSet::GetUpdateStatus() const {
  // During insert this is usInserted even though the new row is not in rows_ yet.
  if (state_ == DataSetState::dsInsert) return UpdateStatus::usInserted;
  const auto row = CurrentRowIndex();
  return row ? rows_[*row].status : UpdateStatus::usUnmodified;
}

std::string DataSet::RowErrorText() const {
  const auto row = CurrentRowIndex();
  return row ? rows_[*row].error : std::string();
}

// With no current row it gives an error with an empty message; otherwise the row's stored message,
// state and code.
DatabaseError DataSet::RowFailure() const {
  const auto row = CurrentRowIndex();
  if (!row) return DatabaseError("");
  const Row& r = rows_[*row];
  return DatabaseError(r.error, r.errorState, r.errorCode);
}

std::string DataSet::RowFailedStatement() const {
  const auto row = CurrentRowIndex();
  return row ? rows_[*row].errorStatement : std::string();
}

}  // namespace data
