#include "toolkit/PageLibraries.h"

#include "platform/ui/SessionManager.h"

namespace toolkit {

void registerPageLibraries() {
  using ui::LibraryKind;
  ui::registerLibrary(LibraryKind::StyleSheet, "bootstrap-4.6.0/css/bootstrap.min.css");
  ui::registerLibrary(LibraryKind::StyleSheet, "vendor/fontawesome/css/all.min.css");
  ui::registerLibrary(LibraryKind::StyleSheet, "vendor/flag-icon-css/css/flag-icons.min.css");
  ui::registerLibrary(LibraryKind::StyleSheet, "vendor/apexcharts/apexcharts.css");
  ui::registerLibrary(LibraryKind::StyleSheet, "js/ov-toolkit.css");
  // jQuery comes with the platform's controls; Bootstrap's bundle needs it first.
  ui::registerLibrary(LibraryKind::Script, "vendor/jquery/jquery.min.js");
  ui::registerLibrary(LibraryKind::Script, "bootstrap-4.6.0/js/bootstrap.bundle.min.js");
  ui::registerLibrary(LibraryKind::Script, "vendor/gsap/gsap.min.js");
  ui::registerLibrary(LibraryKind::Script, "vendor/chart.js/Chart.min.js");
  ui::registerLibrary(LibraryKind::Script, "vendor/raphael/raphael.min.js");
  ui::registerLibrary(LibraryKind::Script, "vendor/justgage/justgage.min.js");
  ui::registerLibrary(LibraryKind::Script, "vendor/apexcharts/apexcharts.min.js");
  // The callout widget extends the runtime's Ext object: it loads after it.
  ui::registerRuntimeExtension("js/ov-callout.js");
}

}  // namespace toolkit
