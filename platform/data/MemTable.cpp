// MemTable: run-time field definitions, copies and emptying (see MemTable.h).
#include "platform/data/MemTable.h"

#include "platform/data/TextFold.h"

namespace data {

namespace {

// Turns definitions into the column descriptions ResetFields takes. A currency field gets the
// fixed currency scale whatever its own scale says, and a required field becomes a non-nullable
// column.
std::vector<ColumnInfo> ColumnsOf(const std::vector<FieldDef>& defs) {
  std::vector<ColumnInfo> out;
  for (const FieldDef& d : defs) {
    ColumnInfo c;
    c.name = d.name;
    c.type = d.type;
    c.size = d.size;
    c.precision = d.precision;
    c.scale = d.type == FieldType::ftCurrency ? Decimal::kCurrencyScale : d.scale;
    c.nullable = !d.required;
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace

// Names compare case-folded, so defining "Name" after "NAME" throws.
void MemTable::AddFieldDef(FieldDef def) {
  for (const FieldDef& d : fieldDefs_) {
    if (EqualsFolded(d.name, def.name)) {
      throw DatabaseError(Name() + ": duplicate field definition '" + def.name + "'");
    }
  }
  fieldDefs_.push_back(std::move(def));
}

void MemTable::ClearFieldDefs() {
  fieldDefs_.clear();
}

void MemTable::DoOpen() {
  // With no definitions, the fields already present are kept. If there are no fields at all,
  // opening throws.
  if (!fieldDefs_.empty()) {
    ResetFields(ColumnsOf(fieldDefs_));
    for (const FieldDef& d : fieldDefs_) FieldByName(d.name).SetRequired(d.required);
  }
  if (FieldCount() == 0) throw DatabaseError(Name() + ": no fields defined");
  // Rows staged by CopyDataSet become the open rows. CreateDataSet clears pending_ first, so it
  // opens empty.
  SetRows(std::move(pending_));
  pending_.clear();
}

void MemTable::CreateDataSet() {
  Close();
  pending_.clear();
  Open();
}

void MemTable::EmptyDataSet() {
  if (!Active()) return;
  CheckBrowseMode();
  Rows().clear();
  MutableRowErrors().clear();
  RebuildView();
  NotifyDataChange(nullptr);
}

void MemTable::CopyDataSet(const DataSet& source) {
  // Copying into itself would close and clear the source before reading it, so it is skipped.
  if (&source == this) return;
  Close();
  fieldDefs_.clear();
  for (int i = 0; i < source.FieldCount(); ++i) {
    const Field& f = source.Fields(i);
    fieldDefs_.push_back(
        FieldDef{f.Name(), f.DataType(), f.Size(), f.Precision(), f.Scale(), false});
  }
  // Staged before Open so that DoOpen picks them up. None of the copied definitions is marked
  // required.
  pending_ = source.VisibleRows();
  Open();
  for (int i = 0; i < source.FieldCount(); ++i) {
    Fields(i).SetDisplayFormat(source.Fields(i).DisplayFormat());
    Fields(i).SetDisplayLabel(source.Fields(i).DisplayLabel());
    Fields(i).SetVisible(source.Fields(i).Visible());
  }
}

void MemTable::AppendData(const DataSet& source) {
  if (!Active()) Open();
  CheckBrowseMode();
  // For example, our fields (id, name) against source fields (name, note) give map [-1, 0].
  std::vector<int> map;  // source field of each of ours, or -1
  for (int i = 0; i < FieldCount(); ++i) {
    const Field* f = source.FindField(Fields(i).Name());
    map.push_back(f ? f->Index() : -1);
  }
  for (const auto& values : source.VisibleRows()) {
    // One Append and Post per source row. A field with no match in the source is left as Append
    // set it.
    Append();
    for (int i = 0; i < FieldCount(); ++i) {
      if (map[static_cast<std::size_t>(i)] >= 0) {
        SetFieldValue(Fields(i), values[static_cast<std::size_t>(map[static_cast<std::size_t>(i)])],
                      false);
      }
    }
    Post();
  }
}

}  // namespace data
