// The main form of the event benchmark: a typical data-entry page of 50
// controls with one button whose click changes a label, one that asks a
// question and waits for its answer, and one whose handler takes a second
// (as a slow database would).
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
  void btnAskClick(ui::Component* sender);
  void btnSlowClick(ui::Component* sender);

 private:
  long long clicks_ = 0;
  long long slowRuns_ = 0;
};

// The question btnAsk waits for: "Yes" or "No".
class TfrmBenchQuestion : public ui::Form {
 public:
  using ui::Form::Form;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }
};

void registerBenchClasses();

}  // namespace benchapp
