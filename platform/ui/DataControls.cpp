// Registration of the data-aware controls; see DataControls.h.
#include "platform/ui/DataControls.h"

#include <mutex>

#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/SessionManager.h"

namespace ui {

void registerDataControls() {
  for (const ClassInfo* info :
       {&DataSourceComponent::staticClassInfo(), &DBEdit::staticClassInfo(),
        &DBMemo::staticClassInfo(), &DBComboBox::staticClassInfo(),
        &DBLookupComboBox::staticClassInfo(), &DBCheckBox::staticClassInfo(),
        &DBDateTimePicker::staticClassInfo(), &DBText::staticClassInfo(),
        &DBGrid::staticClassInfo(), &DBNavigator::staticClassInfo()})
    RegisterClass(*info);
  // Libraries are a list, not a set: once per process.
  static std::once_flag files;
  std::call_once(files, [] {
    registerRuntimeExtension("js/ov-grid.js");
    registerLibrary(LibraryKind::StyleSheet, "js/ov-grid.css");
  });
}

}  // namespace ui
