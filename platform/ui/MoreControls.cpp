// Registration of the further controls; see MoreControls.h.
#include "platform/ui/MoreControls.h"

#include <mutex>

#include "platform/ui/PageControl.h"
#include "platform/ui/Pickers.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/SessionManager.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/StringGrid.h"
#include "platform/ui/Timer.h"
#include "platform/ui/TreeMenu.h"

namespace ui {

// Each call registers the ten classes again; only the browser files are guarded against being
// added twice.
void registerMoreControls() {
  for (const ClassInfo* info :
       {&PageControl::staticClassInfo(), &TabSheet::staticClassInfo(), &TreeMenu::staticClassInfo(),
        &PopupMenu::staticClassInfo(), &MenuItem::staticClassInfo(), &Timer::staticClassInfo(),
        &DateTimePicker::staticClassInfo(), &SpinEdit::staticClassInfo(),
        &StringGrid::staticClassInfo(), &StatusBar::staticClassInfo()})
    RegisterClass(*info);
  // Libraries are a list, not a set: once per process.
  static std::once_flag files;
  std::call_once(files, [] {
    // pageShell writes each runtime extension as a deferred script after ov-runtime.js, and each
    // style-sheet library as a link in the head.
    registerRuntimeExtension("js/ov-controls-more.js");
    registerLibrary(LibraryKind::StyleSheet, "js/ov-controls-more.css");
  });
}

}  // namespace ui
