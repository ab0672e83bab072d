// TfrmCadBasics: the one screen of the basic tables (grupos, marcas,
// montadoras, carros, ufs): a code and a description whose column names and
// titles are session texts. The launcher opens it for each of those tables
// and names each frame after its table.
#pragma once

#include "records/frame/BaseRecordFrame.h"

namespace records {

class TfrmCadBasics : public TfrmBaseCRUD {
 public:
  using TfrmBaseCRUD::TfrmBaseCRUD;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  void UniFrameCreate(ui::Component* sender);
};

}  // namespace records
