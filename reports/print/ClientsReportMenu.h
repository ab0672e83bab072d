// The clients report menu and its two reports. The menu lists the client
// report models, filters clients by a date field and period, by one client
// code, by the active and blocked flags, and shows the chosen report's PDF.
// The simple report is a portrait list (code, client, phones, e-mail); the
// full one is landscape with a second and third line of address, city,
// classification, payment, registration date, consultant and salesperson.
#pragma once

#include <string>

#include "platform/data/Query.h"
#include "reports/print/BaseReportDefault.h"
#include "reports/print/BaseReportMenu.h"

namespace reports {

class TfrmReportClientesSimples : public TfrmBaseReportDefault {
 public:
  explicit TfrmReportClientesSimples(ui::Component* owner);
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }
};

class TfrmReportClientesCompleto : public TfrmBaseReportDefault {
 public:
  explicit TfrmReportClientesCompleto(ui::Component* owner);
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  // The address line: type, street and number of the row.
  void bandDetailMasterBeforePrint(ui::Component* sender);
};

class TfrmReportMenuClientes : public TfrmBaseReportMenu {
 public:
  using TfrmBaseReportMenu::TfrmBaseReportMenu;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  void UniFrameCreate(ui::Component* sender);
  void labShowReportClick(ui::Component* sender) override;
  void btnProcessReportClick(ui::Component* sender) override;
  void btnSaveReportClick(ui::Component* sender) override;

  // The report's SQL for a model's form name (case ignored), with the
  // filters as the parameters :dtini, :dtend and :codicli; empty for a form
  // name that is none of the models.
  std::string ConfiguraQueryProcessamento(const std::string& pFormName);
  // Binds the filters' values to the parameters of the report's query.
  void ov_BindFilters(data::Query& query, const TOVReportPeriod& period);
  // The client code of the work row; 0 when none.
  long long ov_ClientCode();

 private:
  // Permission, start, report class, query, PDF: the show and process
  // handlers differ only in the permission they ask.
  void ov_MakeReport(bool fromShowControl);
};

// The full report's address line: the street's type (unless the street's
// name begins with it), the street and its number.
std::string clientAddressLine(const std::string& type, const std::string& street,
                              const std::string& number);

// Registers the report menus and their report forms; once at start.
void registerReportMenus();

}  // namespace reports
