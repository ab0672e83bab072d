/*
 * Registers the dashboards' form definitions, their four frame classes, the style sheet and the
 * chart-keys script with the platform.
 */
#include "reports/dashboards/Dashboards.h"

#include <mutex>

#include "platform/ui/Component.h"
#include "platform/ui/SessionManager.h"
#include "reports/dashboards/DashboardCRM.h"
#include "reports/dashboards/DashboardECOMMERCE.h"
#include "reports/dashboards/DashboardHOSPITAL.h"
#include "reports/dashboards/DashboardSCHOOL.h"

void registerDashboardForms();

namespace reports {

void registerDashboards() {
  static std::once_flag once;
  // call_once turns any later call into a no-op, even when calls arrive from several threads at
  // once, so nothing is registered twice.
  std::call_once(once, [] {
    registerDashboardForms();
    ui::RegisterClass(TfrmDashboardECOMMERCE::staticClassInfo());
    ui::RegisterClass(TfrmDashboardCRM::staticClassInfo());
    ui::RegisterClass(TfrmDashboardHOSPITAL::staticClassInfo());
    ui::RegisterClass(TfrmDashboardSCHOOL::staticClassInfo());
    ui::registerLibrary(ui::LibraryKind::StyleSheet, "js/ov-dashboards.css");
    ui::registerRuntimeExtension("js/ov-chart-keys.js");
  });
}

}  // namespace reports
