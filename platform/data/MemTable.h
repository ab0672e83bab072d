// A dataset that lives in memory only: fields defined at run time, rows added
// by the application or copied from another dataset. It shares the dataset
// model with Query (navigation, states, events, cached-change log, index
// order, filters), so data-aware code treats both alike. Closing it drops its
// rows, as the application expects of its memory tables.
#pragma once

#include <string>
#include <vector>

#include "platform/data/DataSet.h"

namespace data {

struct FieldDef {
  std::string name;
  FieldType type = FieldType::ftString;
  int size = 0;
  int precision = 0;
  int scale = 0;
  bool required = false;
};

class MemTable : public DataSet {
 public:
  MemTable() = default;
  std::string_view ClassName() const override { return "TFDMemTable"; }

  const std::vector<FieldDef>& FieldDefs() const { return fieldDefs_; }
  void AddFieldDef(FieldDef def);
  void AddFieldDef(std::string name, FieldType type, int size = 0, bool required = false) {
    AddFieldDef(FieldDef{std::move(name), type, size, 0, 0, required});
  }
  void ClearFieldDefs();

  // Makes the fields from the definitions and opens with no rows.
  void CreateDataSet();
  // Drops every row (and the change log); stays open.
  void EmptyDataSet();
  // Takes the other dataset's fields and its visible rows; opens.
  void CopyDataSet(const DataSet& source);
  void CopyFrom(const DataSet& source) { CopyDataSet(source); }
  // Appends the other dataset's visible rows, by field name, to this one's
  // fields (fields the source lacks stay null).
  void AppendData(const DataSet& source);

 protected:
  void DoOpen() override;

 private:
  std::vector<FieldDef> fieldDefs_;
  std::vector<std::vector<data::Value>> pending_;  // rows to open with
};

}  // namespace data
