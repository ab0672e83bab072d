// A form of the core test application with one data-aware edit per mask
// kind of the edit decoration ("mask:" directive), bound to a memory table,
// plus a plain edit with the date mask and a number edit without a mask.
// "Post" stores the record and shows what each field holds, so that a
// browser test can type into each edit and read the stored value.
//
// Shown first when OV_TEST_MAIN names its class, TfrmEditMasks.
#pragma once

#include "platform/data/MemTable.h"
#include "platform/ui/Forms.h"

namespace coreapp {

class TfrmEditMasks : public ui::Form {
 public:
  explicit TfrmEditMasks(ui::Component* owner);
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  void FormCreate(ui::Component* sender);
  void btnPostClick(ui::Component* sender);

 private:
  data::MemTable record_;
  int posts_ = 0;
};

}  // namespace coreapp
