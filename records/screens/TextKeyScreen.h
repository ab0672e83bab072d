// TfrmCadT040001: the example table with a text key; a new row takes the
// next number zero-padded to the key's six characters.
#pragma once

#include "records/frame/BaseRecordFrame.h"

namespace records {

class TfrmCadT040001 : public TfrmBaseCRUD {
 public:
  using TfrmBaseCRUD::TfrmBaseCRUD;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  void UniFrameCreate(ui::Component* sender);
};

}  // namespace records
