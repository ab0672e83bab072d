// TfrmCadCLIENTES_REVISOES: a client's revisions, in the detail form over
// the clients screen: the vehicle (only the client's own, looked up by car
// or plate), the mileage, the yearly amount and the date.
#pragma once

#include "records/frame/DetailForm.h"

namespace records {

class TfrmCadCLIENTES_REVISOES : public TfrmBaseCRUDDetail {
 public:
  using TfrmBaseCRUDDetail::TfrmBaseCRUDDetail;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  void UniFormCreate(ui::Component* sender);
  // The vehicle lookup offers the client's own vehicles only.
  void edLkpCLIENTES_VEICULOSClick(ui::Component* sender);
};

// The session's revisions form, made when it has none.
TfrmCadCLIENTES_REVISOES* frmCadCLIENTES_REVISOES();

}  // namespace records
