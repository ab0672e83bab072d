// TfrmBaseReportDefault: the shared report form of the list reports. Its
// report carries the company header (logo, company block, title, period,
// printing date), a shaded column header band and the footer (product
// name, "page / last page", site); a derived report adds its column
// captions and its detail band. The form never reaches the browser: it is
// made for one printing and freed.
#pragma once

#include <stdexcept>

#include "core/DataSetOwner.h"
#include "platform/data/Query.h"
#include "platform/ui/Forms.h"

namespace reports {

class TfrmBaseReportDefault : public ui::Form, public core::DataSetOwner {
 public:
  explicit TfrmBaseReportDefault(ui::Component* owner);
  ~TfrmBaseReportDefault() override;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  std::vector<data::DataSet*> ownedDataSets() override { return {&sqlMaster, &sqlSearchMaster}; }

  // The report's rows; on the session connection.
  data::Query sqlMaster;
  data::Query sqlSearchMaster;

  // Before-print handlers of the data texts that print a stored value as
  // the screens' edits show it: a CPF or CNPJ, a postal code, a phone
  // number with its area code (the field "DDD" + the digits that end the
  // text's own field name: DDD1 for FONE1).
  void ov_DocumentBeforePrint(ui::Component* sender);
  void ov_PostalCodeBeforePrint(ui::Component* sender);
  void ov_PhoneBeforePrint(ui::Component* sender);

  // The named component of this form, of type T; throws std::logic_error
  // when the definition lacks it.
  template <class T>
  T& part(const char* name) const {
    T* found = dynamic_cast<T*>(FindComponent(name));
    if (!found) throw std::logic_error(ClassName() + " has no " + name);
    return *found;
  }
};

// The session's connection, or null outside a session.
data::Connection* reportConnection();

// Registers the report platform's classes and the report forms'
// definitions; once at start, after the platform's classes.
void registerReportForms();

}  // namespace reports
