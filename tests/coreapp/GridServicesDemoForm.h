// A screen of data grids over the seeded tables, for the browser tests of the
// grid services: cash movements with a conditional class and a currency
// mask, suppliers with audit columns, holidays with a check box, and clients
// with an action column, exports and title sorting, and purchases paged by
// the grid page bar. The database is the one
// of the configuration file. Shown first when OV_TEST_MAIN names
// TfrmGridServicesDemo.
#pragma once

#include <memory>

#include "platform/data/Query.h"
#include "platform/ui/Forms.h"

namespace coreapp {

class TfrmGridServicesDemo : public ui::Form {
 public:
  explicit TfrmGridServicesDemo(ui::Component* owner);
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  void UniFormCreate(ui::Component* sender);
  void UniFormScreenResize(ui::Component* sender, ui::EventArgs& args);
  void dbgDrawColumnCell(ui::Component* sender, ui::EventArgs& args);
  void dbgClientsColumnSort(ui::Component* sender, ui::EventArgs& args);
  void btnExportCsvClick(ui::Component* sender);
  void btnExportHtmlClick(ui::Component* sender);

 private:
  void open(std::unique_ptr<data::Query>& query, const char* source, const char* sql);

  std::unique_ptr<data::Query> cash_, suppliers_, holidays_, clients_, purchases_;
};

}  // namespace coreapp
