/*
 * Drops a record form's pending state: components marked "invalidate:true" lose that mark and
 * their "ov-invalid" class, then each data set behind the form's data sources and each one owned
 * by the owner is cancelled, except the list.
 */
#include "records/frame/RecordCancel.h"

#include <string>

#include "core/DataSetOwner.h"
#include "platform/data/DataSet.h"
#include "platform/ui/DBControls.h"
#include "toolkit/HintDirectives.h"

namespace records {

void ov_CancelPendingEdits(ui::Component& form, core::DataSetOwner& owner,
                           const data::DataSet& list) {
  for (const auto& owned : form.ownedComponents()) {
    ui::Component* c = owned.get();
    if (c->Hint.find("invalidate:true") != std::string::npos) {
      toolkit::ov_RemoveCssClass(c, "ov-invalid");
      c->Hint = toolkit::ov_SetHintProperty("false", "invalidate:", c->Hint, false);
    }
    // The list is matched by address, so only that exact data set is skipped.
    if (auto* source = dynamic_cast<ui::DataSourceComponent*>(c))
      if (data::DataSet* ds = source->Source().DataSet(); ds && ds != &list) ds->Cancel();
  }
  for (data::DataSet* ds : owner.ownedDataSets())
    if (ds != &list) ds->Cancel();
}

}  // namespace records
