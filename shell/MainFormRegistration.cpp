// The main screen registers itself as the form that follows the log-in, and
// the browser libraries every page of the application loads, each once.
#include <mutex>

#include "platform/ui/Application.h"
#include "platform/ui/Component.h"
#include "platform/ui/SessionManager.h"
#include "shell/MainForm.h"
#include "shell/SettingsScreen.h"
#include "toolkit/PageLibraries.h"

void registerShellForms();

namespace shell {

namespace {

// GSAP's plug-ins, after GSAP itself.
constexpr const char* kGsapPlugins[] = {
    "CSSRulePlugin", "Draggable",      "EaselPlugin",   "EasePack",   "MotionPathPlugin",
    "PixiPlugin",    "ScrollToPlugin", "ScrollTrigger", "TextPlugin",
};

void registerMainFormLibraries() {
  using ui::LibraryKind;
  // Bootstrap, Font Awesome, flag icons, Raphael with JustGage, Chart.js,
  // ApexCharts, GSAP and the callout script with its themes.
  toolkit::registerPageLibraries();
  ui::registerLibrary(LibraryKind::StyleSheet, "vendor/chart.js/Chart.min.css");
  ui::registerLibrary(LibraryKind::StyleSheet, "js/ov-toasty.css");
  ui::registerLibrary(LibraryKind::Script, "js/ov-toasty.js");
  for (const char* plugin : kGsapPlugins)
    ui::registerLibrary(LibraryKind::Script, std::string("vendor/gsap/") + plugin + ".min.js");
  // ScrollTrigger rests until a page makes a trigger: idle pages stop drawing.
  ui::registerLibrary(LibraryKind::Script, "js/ov-gsap-rest.js");
  ui::registerLibrary(LibraryKind::Script, "js/ov_webcam/beep.js");
  ui::registerLibrary(LibraryKind::Script, "vendor/jsqr/jsQR.js");
  ui::registerLibrary(LibraryKind::StyleSheet, "js/ov-mainform.css");
}

}  // namespace

void registerMainForm() {
  static std::once_flag once;
  std::call_once(once, [] {
    registerShellForms();
    ui::RegisterClass(TMainForm::staticClassInfo());
    ui::registerMainFormClass(TMainForm::staticClassInfo());
    registerSettingsScreen();
    registerMainFormLibraries();
    // The header shows the user's picture from there.
    ui::registerPictureFolder("uploads/usuarios");
  });
}

}  // namespace shell
