/*
 * Sets up the default report form base class and registers the report classes and form
 * definitions. Both master queries run on the main module's SQL connection and are set to cached
 * updates.
 */
#include "reports/BaseReportDefault.h"

#include <mutex>

#include "core/MainModule.h"
#include "platform/report/ReportControls.h"

void registerReportsFormDefinitions();

namespace reports {

data::Connection* reportConnection() {
  core::Tmm* m = core::mm();
  // Without a main module the result is null, and the constructor hands that null to both queries.
  return m ? &m->SQLConn : nullptr;
}

TfrmBaseReportDefault::TfrmBaseReportDefault(ui::Component* owner)
    : ui::Form(owner), sqlMaster(reportConnection()), sqlSearchMaster(reportConnection()) {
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
  static const ui::ClassInfo info =
      ui::ClassBuilder<TfrmBaseReportDefault>("TfrmBaseReportDefault", &ui::Form::staticClassInfo())
          .definition("reports/BaseReportDefault.form")
          .build();
  return info;
}

void registerReportForms() {
  static std::once_flag once;
  // call_once runs the registration once per process; a concurrent caller waits until the first
  // call finishes, and later calls do nothing.
  std::call_once(once, [] {
    report::registerReportClasses();
    registerReportsFormDefinitions();
  });
}

}  // namespace reports
