// TfrmCadFORNECEDORES: the suppliers, shared by every company: code and name.
#pragma once

#include "records/frame/BaseRecordFrame.h"

namespace records {

class TfrmCadFORNECEDORES : public TfrmBaseCRUD {
 public:
  using TfrmBaseCRUD::TfrmBaseCRUD;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  void UniFrameCreate(ui::Component* sender);
};

}  // namespace records
