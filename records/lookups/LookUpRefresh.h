// The lookup controls' refresh after a record screen opened, inserted or
// edited a record. The lookup engine installs its routine at start; until it
// does, the refresh does nothing.
#pragma once

namespace ui {
class Component;
}

namespace records {

// Refreshes the lookup controls of pFrame from their record fields; with
// pClearSearchOnly the search-only lookups are emptied.
using TOVLookUpRefresh = void (*)(ui::Component* pFrame, bool pClearSearchOnly);

// Installs the routine; once at start.
void ov_SetLookUpRefresh(TOVLookUpRefresh refresh);

void ov_LookUpUpdateData(ui::Component* pFrame, bool pClearSearchOnly);

// Installs the lookup engine's refresh (LookUpWriteBack.cpp); once at start.
void installLookUpRefresh();

}  // namespace records
