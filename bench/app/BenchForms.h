// The main form of the event benchmark: a typical data-entry page of 50
// controls with one button whose click changes a label.
#pragma once

#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"

namespace benchapp {

class TfrmBenchMain : public ui::Form {
 public:
  using ui::Form::Form;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  void FormCreate(ui::Component* sender);
  void btnClickClick(ui::Component* sender);

 private:
  long long clicks_ = 0;
};

void registerBenchClasses();

}  // namespace benchapp
