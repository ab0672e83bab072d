// TfrmCadPRODUTOS: the products, shared by every company: description,
// purchase and sale prices, group and brand looked up in their tables.
#pragma once

#include "records/frame/BaseRecordFrame.h"

namespace records {

class TfrmCadPRODUTOS : public TfrmBaseCRUD {
 public:
  using TfrmBaseCRUD::TfrmBaseCRUD;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  void UniFrameCreate(ui::Component* sender);
};

}  // namespace records
