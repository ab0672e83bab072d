/*
 * Builds a one-record memory table with a date, a float and seven 40-character text fields, binds
 * it to dsMasks and applies the edit masks to the form's controls. Posting writes the record if it
 * is being changed, shows every stored value in labStored as JSON, and counts the posts in
 * labPosts. It then puts the record back into edit, so the next typing changes the same row.
 */
#include "tests/coreapp/EditMasksForm.h"

#include <string>

#include "core/ServiceDataModule.h"
#include "platform/base/Json.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBControls.h"
#include "tests/coreapp/FindControl.h"

namespace coreapp {

namespace {

// The table's text fields, one per masked edit of the same name.
constexpr const char* kTextFields[] = {"cep",  "phoneddd", "phone", "cpf",
                                       "cnpj", "carplate", "custom"};

}  // namespace

TfrmEditMasks::TfrmEditMasks(ui::Component* owner) : ui::Form(owner) {}

const ui::ClassInfo& TfrmEditMasks::staticClassInfo() {
  using T = TfrmEditMasks;
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmEditMasks", &ui::Form::staticClassInfo())
          .definition("tests/coreapp/untEditMasks.form")
          .handler("FormCreate", &T::FormCreate)
          .handler("btnPostClick", &T::btnPostClick)
          .build();
  return info;
}

[[maybe_unused]] const bool editMasksRegistered =
    (ui::RegisterClass(TfrmEditMasks::staticClassInfo()), true);

void TfrmEditMasks::FormCreate(ui::Component*) {
  record_.SetName("memMasks");
  record_.AddFieldDef("data", data::FieldType::ftDate);
  record_.AddFieldDef("valor", data::FieldType::ftFloat);
  for (const char* name : kTextFields) record_.AddFieldDef(name, data::FieldType::ftString, 40);
  record_.CreateDataSet();
  // Leaves the single record in insert state, so the edits can write to it before the first post.
  record_.Append();
  findControl<ui::DataSourceComponent>(*this, "dsMasks").SetDataSet(&record_);
  core::dm_ov()->ov_ApplyEditMasks(this);
}

// The stored values as a JSON object: dates as yyyy-mm-dd, numbers as the
// plain form, texts as stored; the plain edit's text beside them.
void TfrmEditMasks::btnPostClick(ui::Component*) {
  // Posts only when the record is being inserted or edited; the Edit at the end of this handler
  // returns it to that state for the next click.
  if (record_.State() != data::DataSetState::dsBrowse) record_.Post();
  std::string json = "{";
  // Adds a comma before each member except the first: a size above 1 means something already
  // follows the opening brace.
  auto add = [&json](std::string_view name, const std::string& value) {
    if (json.size() > 1) json += ',';
    json += base::jsonString(name) + ":" + base::jsonString(value);
  };
  const data::Field& date = record_.FieldByName("data");
  // A null date is written as an empty string, for example "data":"".
  add("data", date.IsNull() ? std::string() : date.AsDateTime().ToString());
  add("valor", record_.FieldByName("valor").AsString());
  for (const char* name : kTextFields) add(name, record_.FieldByName(name).AsString());
  add("plaindate", findControl<ui::Edit>(*this, "edPlainDate").Text);
  findControl<ui::Label>(*this, "labStored").Caption = json + "}";
  findControl<ui::Label>(*this, "labPosts").Caption = std::to_string(++posts_);
  record_.Edit();
}

}  // namespace coreapp
