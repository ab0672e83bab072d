/*
 * Base form for printed reports: it owns the two report queries on the session connection and
 * frees its owned components before those queries are destroyed. Its before-print handlers go
 * through storedValue, which finds the data text's field in its report's dataset. They replace the
 * printed text with the text's own Text followed by the formatted value. registerReportForms
 * performs the one-time registration of report classes and form definitions.
 */
#include "reports/print/BaseReportDefault.h"

#include <mutex>

#include "core/MainModule.h"
#include "core/MaskedText.h"
#include "platform/data/DataSet.h"
#include "platform/report/ReportControls.h"

void registerReportsFormDefinitions();

namespace reports {
namespace {

// The text being printed and its field's stored value; null when the
// sender is no data text or its field is missing or empty (it then prints
// as it is).
report::TRLDBText* storedValue(ui::Component* sender, std::string& value) {
  // A sender that is not a data text gives null, as do a report without a dataset, an inactive
  // dataset and a text without a DataField.
  auto* text = dynamic_cast<report::TRLDBText*>(sender);
  const report::TRLReport* rep = text ? text->report() : nullptr;
  const data::DataSet* rows = rep ? rep->dataSet() : nullptr;
  const data::Field* field = rows && rows->Active() && !text->DataField.empty()
                                 ? rows->FindField(text->DataField)
                                 : nullptr;
  if (!field || field->IsNull()) return nullptr;
  value = field->AsString();
  return text;
}

std::string fieldValue(const data::DataSet* rows, const std::string& name) {
  const data::Field* field = rows ? rows->FindField(name) : nullptr;
  return field && !field->IsNull() ? field->AsString() : std::string();
}

}  // namespace

data::Connection* reportConnection() {
  core::Tmm* m = core::mm();
  return m ? &m->SQLConn : nullptr;
}

TfrmBaseReportDefault::TfrmBaseReportDefault(ui::Component* owner)
    : ui::Form(owner), sqlMaster(reportConnection()), sqlSearchMaster(reportConnection()) {
  // Print-only by default; TfrmBaseReport, shown as a window, sets this back to false.
  ServerOnly = true;
  sqlMaster.SetName("sqlMaster");
  sqlSearchMaster.SetName("sqlSearchMaster");
  sqlMaster.SetCachedUpdates(true);
  sqlSearchMaster.SetCachedUpdates(true);
}

// The report's components go first: its data source still reads sqlMaster.
TfrmBaseReportDefault::~TfrmBaseReportDefault() {
  freeOwned();
}

const ui::ClassInfo& TfrmBaseReportDefault::staticClassInfo() {
  using T = TfrmBaseReportDefault;
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmBaseReportDefault", &ui::Form::staticClassInfo())
          .definition("reports/print/BaseReportDefault.form")
          .handler("ov_DocumentBeforePrint", &T::ov_DocumentBeforePrint)
          .handler("ov_PostalCodeBeforePrint", &T::ov_PostalCodeBeforePrint)
          .handler("ov_PhoneBeforePrint", &T::ov_PhoneBeforePrint)
          .build();
  return info;
}

void TfrmBaseReportDefault::ov_DocumentBeforePrint(ui::Component* sender) {
  std::string value;
  if (auto* text = storedValue(sender, value))
    text->printText = text->Text + core::ov_DocumentText(value);
}

void TfrmBaseReportDefault::ov_PostalCodeBeforePrint(ui::Component* sender) {
  std::string value;
  if (auto* text = storedValue(sender, value))
    text->printText = text->Text + core::ov_MaskedText(core::mtCEP, value);
}

void TfrmBaseReportDefault::ov_PhoneBeforePrint(ui::Component* sender) {
  std::string value;
  auto* text = storedValue(sender, value);
  if (!text) return;
  const std::string& field = text->DataField;
  // For FONE1 the last non-digit is E at index 3, so the digits start at 4 and the area-code field
  // is DDD1. A name with no trailing digits gives plain DDD, and an all-digit name makes npos + 1
  // wrap to 0, using the whole name.
  const std::size_t digitsFrom = field.find_last_not_of("0123456789") + 1;
  const std::string areaCode =
      fieldValue(text->report()->dataSet(), "DDD" + field.substr(digitsFrom));
  text->printText = text->Text + core::ov_PhoneText(areaCode, value);
}

void registerReportForms() {
  static std::once_flag once;
  // call_once makes repeated calls, concurrent ones included, run the registration a single time,
  // report classes before form definitions.
  std::call_once(once, [] {
    report::registerReportClasses();
    registerReportsFormDefinitions();
  });
}

}  // namespace reports
