// A statement's rows read forward one at a time; see ForwardCursor.h.
#include "platform/data/ForwardCursor.h"

#include <utility>

namespace data {

// Sink turns the connection's row stream into calls on the cursor. Columns is answered with Start
// and Row with Take, and only after that does the matching handler run, so a handler always sees
// the fields or the row already in place.
class ForwardCursor::Sink final : public RowSink {
 public:
  Sink(ForwardCursor& cursor, const std::function<void()>& opened,
       const std::function<void()>& each)
      : cursor_(cursor), opened_(opened), each_(each) {}
  void Columns(std::vector<ColumnInfo> columns) override {
    cursor_.Start(columns);
    if (opened_) opened_();
  }
  void Row(std::vector<Value> row) override {
    cursor_.Take(std::move(row));
    if (each_) each_();
  }

 private:
  ForwardCursor& cursor_;
  // Both handler references point to the functions given to Run, which outlive the Sink: the Sink
  // exists only for the one Stream call inside Run.
  const std::function<void()>& opened_;
  const std::function<void()>& each_;
};

ForwardCursor::ForwardCursor(Connection& connection, std::string sql, std::vector<Value> params)
    : connection_(connection), sql_(std::move(sql)), params_(std::move(params)) {}

void ForwardCursor::CopyFieldSettings(const DataSet& model) {
  settings_.clear();
  for (int i = 0; i < model.FieldCount(); ++i) {
    const Field& f = model.Fields(i);
    settings_.push_back(Settings{f.Name(), f.DisplayFormat(), f.DisplayLabel(), f.EditMask(),
                                 f.Visible(), f.OnGetText});
  }
}

void ForwardCursor::DoOpen() {
  throw DatabaseError(Name() + ": a forward cursor is read through Run");
}

// Builds the fields from the streamed columns, then reapplies the settings copied from a model,
// matched by name; a setting whose name has no field here is skipped. The stored rows are emptied
// before FinishOpen, so the first Take finds none.
void ForwardCursor::Start(const std::vector<ColumnInfo>& columns) {
  ResetFields(columns);
  for (const Settings& s : settings_) {
    Field* f = FindField(s.name);
    if (!f) continue;
    f->SetDisplayFormat(s.displayFormat);
    f->SetDisplayLabel(s.displayLabel);
    f->SetEditMask(s.editMask);
    f->SetVisible(s.visible);
    f->OnGetText = s.onGetText;
  }
  SetRows({});
  FinishOpen();
}

void ForwardCursor::Take(std::vector<Value> row) {
  // Pads or truncates the row to the field count, so every row lines up with the fields.
  row.resize(static_cast<std::size_t>(FieldCount()));
  // The first row creates the single stored row and the view over it; later rows only overwrite
  // that row's values.
  if (Rows().empty()) {
    SetRows({std::move(row)});
    RebuildView();
    return;
  }
  // The one row is replaced in place: the view stays on it.
  Rows().front().values = std::move(row);
}

void ForwardCursor::Run(const std::function<void()>& opened, const std::function<void()>& each) {
  // Closing first drops any earlier run's fields. CloseAfter then closes the cursor on every way
  // out, including an exception from a handler or from Stream.
  Close();
  struct CloseAfter {
    ForwardCursor& cursor;
    ~CloseAfter() {
      try {
        cursor.Close();
      } catch (...) {
        // The run's own error, if any, is the one to report.
      }
    }
  } closeAfter{*this};
  Sink sink(*this, opened, each);
  connection_.Stream(sql_, params_, sink);
  // When Start was never reached, the cursor is still inactive because the statement gave no
  // result columns; CloseAfter still runs as this exception leaves.
  if (!Active()) throw DatabaseError(Name() + ": the statement returns no rows");
}

}  // namespace data
