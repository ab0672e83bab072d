// Data-aware controls: edit, memo, combo box, lookup combo box, check box,
// date picker and text label, each showing one field of the current row of a
// dataset and writing what the user changes back into it; the data source
// component that form definitions name (DataSource = dsMaster); and the
// texts fields are shown and typed with.
//
// A control keeps no copy of the value: every answer to the browser
// describes the field as it is now, so the session's diff sends what changed
// when the dataset scrolls or its data changes. A value from the browser is
// written only while the dataset is in Edit or Insert state, or in Browse
// state when the data source allows AutoEdit (the control then puts the
// dataset in Edit first). Anything else is refused and the browser gets the
// field's value back; while a control cannot write, the browser shows it
// read-only.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/base/Text.h"
#include "platform/data/DataSource.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Pickers.h"

namespace ui {

// ---- texts of field values ----

// How a value reads in a grid cell or a DBText: numbers by the field's
// display format ("#,##0.00", "0.000;(0.000)", with literal text around),
// dates and times by it ("dd/mm/yyyy hh:nn") or else by the session's date
// and time formats, text by the field's edit mask; the field's OnGetText
// hook then has the last word. Null reads "" unless the hook says otherwise.
std::string fieldDisplayText(const data::Field& field);
// How it reads in an edit box: no grouping, dates in the session's formats.
std::string fieldEditText(const data::Field& field);
// Why a typed text was not written into its field.
enum class TextRefusal {
  None,
  NotANumber,  // no number in the session's writing, or decimals for a whole number
  TooLarge,    // a number the field cannot hold
  NotADate,
  Refused,  // the dataset said no
};
// Writes a typed text into the field (in Edit or Insert state); "" clears
// a field that is not text. Anything but None leaves the field unchanged.
TextRefusal writeFieldText(data::Field& field, std::string_view text);
// Whether writeFieldText took the text.
bool setFieldFromText(data::Field& field, std::string_view text);
// A number written by a display format (the part of it that numbers use),
// with the current session's separators (Session::decimalSeparator), or
// the process's outside a session.
std::string formatNumber(const data::Value& value, std::string_view format);
// The decimal and thousands separators numbers are typed with, and shown
// with outside a session: "." and "," unless the application sets others
// at start.
void setNumberSeparators(char decimal, char thousands);

// ---- the data source component ----

// A component that holds a dataset (a query or memory table of a form), so
// that a data source component of the same owner can name it: DataSet = sqlMaster.
class DataSetHolder {
 public:
  virtual data::DataSet* heldDataSet() = 0;

 protected:
  ~DataSetHolder() = default;
};

// "object dsMaster: TDataSource" of a form definition: a data::DataSource
// with its settings as properties (AutoEdit, Enabled, DataSet by name).
// Handlers bound to OnStateChange and OnDataChange (parameter "field", ""
// for a scroll) run on the data source's notifications.
class DataSourceComponent : public Component {
 public:
  explicit DataSourceComponent(Component* owner);
  static const ClassInfo& staticClassInfo();
  const ClassInfo& classInfo() const override { return staticClassInfo(); }

  // The data source; a dataset named by the DataSet property is looked up
  // among the owner's components the first time it is found there.
  data::DataSource& Source();
  void SetDataSet(data::DataSet* dataSet);  // by code; forgets a name

 private:
  data::DataSource source_;
  std::string dataSetName_;
};

// ---- binding a control to data ----

// What a person typed into a data-aware edit that its field could not take.
// The edit keeps showing it for correction: the application's exception
// hook hears of it when it comes, and it is thrown again, so that the row
// is not posted, until the edit gets a text its field takes or the row's
// editing ends (cancelled, or another row).
class EUnreadText : public std::runtime_error {
 public:
  EUnreadText(Control& control, const data::Field& field, std::string text, TextRefusal why);
  Control& control() const { return *control_; }
  const std::string& text() const { return text_; }
  TextRefusal why() const { return why_; }

 private:
  Control* control_;
  std::string text_;
  TextRefusal why_;
};

// The data source of a data-aware control: set by code, or named in a form
// definition and looked up among the components of the control's owner (and
// of its form) when first needed.
class SourceBinding {
 public:
  explicit SourceBinding(const Component& control);
  virtual ~SourceBinding();
  SourceBinding(const SourceBinding&) = delete;
  SourceBinding& operator=(const SourceBinding&) = delete;

  data::DataSource* DataSource() const;
  void SetDataSource(data::DataSource* source);  // by code; forgets a name
  const std::string& DataSourceName() const { return sourceName_; }
  void SetDataSourceName(std::string name);
  // The data source's dataset, or null.
  data::DataSet* DataSet() const;

 protected:
  // The data source passed something on (see data::DataLink).
  virtual void sourceStateChanged() {}
  virtual void sourceDataChanged(data::Field* field) {}
  virtual void sourceUpdateData() {}
  const Component& boundControl() const { return control_; }
  // The binding found or changed its data source.
  virtual void sourceAttached() {}

 private:
  class Link;
  const Component& control_;
  std::unique_ptr<Link> link_;
  std::string sourceName_;
};

// The DataSource property of a class bound through SourceBinding: the
// component's name, as a form definition gives it.
template <class T>
ClassBuilder<T>& dataSourceProp(ClassBuilder<T>& b) {
  return b.prop(
      "DataSource", [](const T& c) -> PropValue { return c.DataSourceName(); },
      [](T& c, const PropValue& v) {
        std::string name;
        if (!std::holds_alternative<std::string>(v) || !propToString(v, name)) return false;
        c.SetDataSourceName(base::trim(name));
        return true;
      });
}

// A data source and one field of its dataset.
class FieldBinding : public SourceBinding {
 public:
  using SourceBinding::SourceBinding;
  std::string DataField;

  // DataField in the open dataset, or null.
  data::Field* Field() const;
  // Whether a value from the user may be written now: the control is not
  // read-only, the field is there and writable, and the dataset is in Edit
  // or Insert state or browsing with a data source that allows AutoEdit.
  bool canWrite(bool readOnly) const;
  // Before writing: puts a browsing dataset in Edit (AutoEdit); the field to
  // write, or null when nothing may be written.
  data::Field* beginWrite(bool readOnly);
  // The typing held for correction (see EUnreadText) while the row is
  // edited, or null.
  const std::string* UnreadText() const;

 protected:
  // Writes a text the user typed into the field; false (and one more
  // refusal) when it may not be written or does not fit the field. With
  // holdUnread a text the field cannot take is held (see EUnreadText).
  bool writeText(std::string_view text, bool readOnly, bool holdUnread = false);
  // Each refusal sends the field's value again, even when it did not change.
  int refusals_ = 0;

 private:
  void sourceStateChanged() override;
  void sourceDataChanged(data::Field* field) override;
  void sourceUpdateData() override;
  void dropUnread();
  // The control the binding is part of.
  Control& control() const;
  std::optional<std::string> unread_;
  TextRefusal unreadWhy_ = TextRefusal::None;
};

// ---- the controls ----

class DBEdit : public Edit, public FieldBinding {
 public:
  explicit DBEdit(Component* owner);
  static const ClassInfo& staticClassInfo();
  const ClassInfo& classInfo() const override { return staticClassInfo(); }
  std::string_view browserClass() const override { return "DBEdit"; }
  // Shows its field's value, which changes in the dataset.
  bool changesTracked() const override { return false; }
  void describe(PropWriter& out) const override;
  bool acceptBrowserValue(std::string_view prop, const PropValue& value) override;
};

class DBMemo : public Memo, public FieldBinding {
 public:
  explicit DBMemo(Component* owner);
  static const ClassInfo& staticClassInfo();
  const ClassInfo& classInfo() const override { return staticClassInfo(); }
  std::string_view browserClass() const override { return "DBMemo"; }
  // Shows its field's value, which changes in the dataset.
  bool changesTracked() const override { return false; }
  void describe(PropWriter& out) const override;
  bool acceptBrowserValue(std::string_view prop, const PropValue& value) override;
};

// A fixed list of texts (Items); the field holds the chosen text. With Style
// csDropDown any typed text is taken.
//
// With ShowsItemIndex the items stand for other values that the application
// maps itself: the list shows ItemIndex, a choice in the browser changes
// ItemIndex only (when the field could be written), and the application
// copies between ItemIndex and the field.
class DBComboBox : public ComboBox, public FieldBinding {
 public:
  explicit DBComboBox(Component* owner);
  static const ClassInfo& staticClassInfo();
  const ClassInfo& classInfo() const override { return staticClassInfo(); }
  std::string_view browserClass() const override { return "DBComboBox"; }
  // Shows its field's value, which changes in the dataset.
  bool changesTracked() const override { return false; }
  void describe(PropWriter& out) const override;
  bool acceptBrowserValue(std::string_view prop, const PropValue& value) override;
  bool ShowsItemIndex = false;
};

// Shows ListField of the rows of a second dataset (ListSource) and stores
// the chosen row's KeyField into DataField.
class DBLookupComboBox : public ComboBox, public FieldBinding {
 public:
  explicit DBLookupComboBox(Component* owner);
  static const ClassInfo& staticClassInfo();
  const ClassInfo& classInfo() const override { return staticClassInfo(); }
  std::string_view browserClass() const override { return "DBLookupComboBox"; }
  // Shows its field's value, which changes in the dataset.
  bool changesTracked() const override { return false; }
  void describe(PropWriter& out) const override;
  bool acceptBrowserValue(std::string_view prop, const PropValue& value) override;

  std::string ListField;
  std::string KeyField;
  data::DataSource* ListSource() const { return list_.DataSource(); }
  void SetListSource(data::DataSource* source) { list_.SetDataSource(source); }
  const std::string& ListSourceName() const { return list_.DataSourceName(); }
  void SetListSourceName(std::string name) { list_.SetDataSourceName(std::move(name)); }

 private:
  struct Choices {
    std::vector<std::string> texts;
    std::vector<data::Value> keys;
  };
  Choices choices() const;
  int indexOfKey(const Choices& choices) const;

  SourceBinding list_;
};

// Checked when the field holds ValueChecked (one of its ";"-separated
// texts, case ignored; the first is the one written) or, for a Boolean
// field, true. Unchecking writes ValueUnchecked (its first text).
class DBCheckBox : public CheckBox, public FieldBinding {
 public:
  explicit DBCheckBox(Component* owner);
  static const ClassInfo& staticClassInfo();
  const ClassInfo& classInfo() const override { return staticClassInfo(); }
  std::string_view browserClass() const override { return "DBCheckBox"; }
  // Shows its field's value, which changes in the dataset.
  bool changesTracked() const override { return false; }
  void describe(PropWriter& out) const override;
  bool acceptBrowserValue(std::string_view prop, const PropValue& value) override;

  std::string ValueChecked = "True";
  std::string ValueUnchecked = "False";
  // Whether the current row's field reads as checked.
  bool fieldChecked() const;
};

// A date, time or date and time field in the picker's format (Kind,
// DateFormat, TimeFormat); an empty text clears the field. A typed date keeps
// the field's time and a typed time its date, as the plain picker does.
class DBDateTimePicker : public DateTimePicker, public FieldBinding {
 public:
  explicit DBDateTimePicker(Component* owner);
  static const ClassInfo& staticClassInfo();
  const ClassInfo& classInfo() const override { return staticClassInfo(); }
  std::string_view browserClass() const override { return "DBDateTimePicker"; }
  void describe(PropWriter& out) const override;
  bool acceptBrowserValue(std::string_view prop, const PropValue& value) override;
};

// A read-only label with the field's display text (never HTML).
class DBText : public Label, public FieldBinding {
 public:
  explicit DBText(Component* owner);
  static const ClassInfo& staticClassInfo();
  const ClassInfo& classInfo() const override { return staticClassInfo(); }
  std::string_view browserClass() const override { return "DBText"; }
  // Shows its field's value, which changes in the dataset.
  bool changesTracked() const override { return false; }
  void describe(PropWriter& out) const override;
};

}  // namespace ui
