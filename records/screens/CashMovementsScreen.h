// TfrmCadMOVCAIXA: the cash movements: the opening of a cash box on a date
// with its opening balance, shown in the session's currency and in red when
// negative; searched by date period.
#pragma once

#include "records/frame/BaseRecordFrame.h"

namespace records {

class TfrmCadMOVCAIXA : public TfrmBaseCRUD {
 public:
  using TfrmBaseCRUD::TfrmBaseCRUD;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  void UniFrameCreate(ui::Component* sender);
};

}  // namespace records
