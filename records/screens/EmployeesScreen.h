// TfrmCadFUNCIONARIOS: the employees of the session's company: name, active
// and salesman flags, and the situation (permanent or temporary) chosen from
// a fixed list. A search-only lookup of the states shows what such a lookup
// hands back.
#pragma once

#include "platform/data/MemTable.h"
#include "records/frame/BaseRecordFrame.h"

namespace records {

class TfrmCadFUNCIONARIOS : public TfrmBaseCRUD {
 public:
  explicit TfrmCadFUNCIONARIOS(ui::Component* owner);
  ~TfrmCadFUNCIONARIOS() override;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  void UniFrameCreate(ui::Component* sender);
  // The lookup's result as it stands: the chosen state and its key.
  void edLkpUFSEnter(ui::Component* sender);

  // The situations the situation combo lists: codigo "E" or "T", descricao.
  data::MemTable memSituacao;
};

}  // namespace records
