// The dashboards register their classes, form definitions and style sheet
// with the platform; the program calls this once at start.
#pragma once

namespace reports {

void registerDashboards();

}  // namespace reports
