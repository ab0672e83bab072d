// TfrmCadFERIADOS: the holidays, listed by description with edit, delete
// and options buttons in every row; the type letter reads as a word and the
// optional flag as a check box. The record tab demonstrates the toolkit's
// check box, switches and radio group over the holiday's flags and type.
#pragma once

#include "records/frame/BaseRecordFrame.h"

namespace records {

class TfrmCadFERIADOS : public TfrmBaseCRUD {
 public:
  using TfrmBaseCRUD::TfrmBaseCRUD;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  void UniFrameCreate(ui::Component* sender);
};

}  // namespace records
