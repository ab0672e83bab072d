// TfrmCadCLIENTES_VEICULOS: a client's vehicles, in the detail form over the
// clients screen: the car (a lookup of the car models), the plate and
// whether the vehicle is active.
#pragma once

#include "records/frame/DetailForm.h"

namespace records {

class TfrmCadCLIENTES_VEICULOS : public TfrmBaseCRUDDetail {
 public:
  using TfrmBaseCRUDDetail::TfrmBaseCRUDDetail;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  void UniFormCreate(ui::Component* sender);
};

// The session's vehicles form, made when it has none.
TfrmCadCLIENTES_VEICULOS* frmCadCLIENTES_VEICULOS();

}  // namespace records
