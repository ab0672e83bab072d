// TfrmCadCIDADES: the cities, listed by name with their state; the state
// is chosen from the states table. The IBGE code is a Brazilian one: its
// block shows only in a Portuguese (Brazil) session.
#pragma once

#include "records/frame/BaseRecordFrame.h"

namespace records {

class TfrmCadCIDADES : public TfrmBaseCRUD {
 public:
  using TfrmBaseCRUD::TfrmBaseCRUD;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  void UniFrameCreate(ui::Component* sender);
  // After the base's state handling: the IBGE code block for the session's
  // language, and the blocks laid out again.
  void dsMasterStateChange(ui::Component* sender);
};

}  // namespace records
