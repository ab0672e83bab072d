// TfrmCadTB_COMPOUNDPK: the example table with a compound key (id, then the
// item's date); each record opens and saves by both key columns.
#pragma once

#include "records/frame/BaseRecordFrame.h"

namespace records {

class TfrmCadTB_COMPOUNDPK : public TfrmBaseCRUD {
 public:
  using TfrmBaseCRUD::TfrmBaseCRUD;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  void UniFrameCreate(ui::Component* sender);
};

}  // namespace records
