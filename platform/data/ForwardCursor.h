// A statement's rows read once, forward, straight from the database, for
// writing a result too large to hold in memory (an export of every row).
// The cursor is a dataset whose one row is the row just read, so code that
// reads fields (display formats, edit masks, get-text hooks) reads it as it
// reads a Query; memory stays that of one row whatever the result's size.
//
//   data::ForwardCursor rows(*query.GetConnection(), query.SQL(), query.ParamValues());
//   rows.CopyFieldSettings(query);
//   rows.Run([&] { /* the fields are known */ }, [&] { /* one row */ });
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/Connection.h"
#include "platform/data/DataSet.h"

namespace data {

class ForwardCursor : public DataSet {
 public:
  ForwardCursor(Connection& connection, std::string sql, std::vector<Value> params = {});
  std::string_view ClassName() const override { return "TForwardCursor"; }

  // Fields of the same names (ignoring case) take model's display format,
  // display label, edit mask, visibility and get-text hook.
  void CopyFieldSettings(const DataSet& model);

  // Runs the statement: opened once its fields are known (before the first
  // row, also when there is none), then each once for every row, with the
  // cursor on it. The cursor is closed afterwards, also when a handler or
  // the database fails; the error goes on. A statement that returns no rows
  // is a DatabaseError. Nothing else may use the connection meanwhile.
  void Run(const std::function<void()>& opened, const std::function<void()>& each);

 protected:
  // Only Run opens the cursor.
  void DoOpen() override;

 private:
  struct Settings {
    std::string name, displayFormat, displayLabel, editMask;
    bool visible = true;
    Field::GetTextHandler onGetText;
  };
  class Sink;
  void Start(const std::vector<ColumnInfo>& columns);
  void Take(std::vector<Value> row);

  Connection& connection_;
  std::string sql_;
  std::vector<Value> params_;
  std::vector<Settings> settings_;
};

}  // namespace data
