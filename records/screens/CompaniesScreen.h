// TfrmCadEMPRESAS: the companies: names, registration number, address with
// state and city lookups, contacts. A company goes only when nothing refers
// to it any more, and the head office (company 1) never goes.
#pragma once

#include "platform/data/Query.h"
#include "records/frame/BaseRecordFrame.h"

namespace records {

class TfrmCadEMPRESAS : public TfrmBaseCRUD {
 public:
  explicit TfrmCadEMPRESAS(ui::Component* owner);
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  void UniFrameCreate(ui::Component* sender);
  // Refuses the head office, and a company that any table's rows still
  // refer to (naming that table); otherwise the base delete.
  void btnDeleteRegClick(ui::Component* sender);

  // The delete's counts of referring rows.
  data::Query sqlGeneric;
};

}  // namespace records
