/*
 * Holds one installable refresh routine in an atomic pointer; ov_LookUpUpdateData forwards to it
 * and does nothing while none is installed.
 */
#include "records/lookups/LookUpRefresh.h"

#include <atomic>

namespace records {

namespace {
std::atomic<TOVLookUpRefresh> installed{nullptr};
}

void ov_SetLookUpRefresh(TOVLookUpRefresh refresh) {
  installed.store(refresh);
}

void ov_LookUpUpdateData(ui::Component* pFrame, bool pClearSearchOnly) {
  if (TOVLookUpRefresh refresh = installed.load()) refresh(pFrame, pClearSearchOnly);
}

}  // namespace records
