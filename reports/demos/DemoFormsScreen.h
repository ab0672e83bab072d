// TfrmDEMO_FORMS: form controls with the toolkit's directives, and buttons
// for the clipboard, masks, validation, radio groups and opening other
// screens through the form launcher.
#pragma once

#include "reports/demos/DemoFrame.h"

namespace reports {

class TfrmDEMO_FORMS : public TfrmDemoFrame {
 public:
  using TfrmDemoFrame::TfrmDemoFrame;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  void btnCopyClick(ui::Component* sender);
  void btnPasteClick(ui::Component* sender);
  void btnRemoveMaskClick(ui::Component* sender);
  void btnSaveClick(ui::Component* sender);
  void btnGetIndexClick(ui::Component* sender);
  void btnGetValueClick(ui::Component* sender);
  void btnInsertNewClick(ui::Component* sender);
  void btnShowCustomerClick(ui::Component* sender);
  void btnEditCustomerClick(ui::Component* sender);
  void btnFishFactsClick(ui::Component* sender);
  void btnFishFactsBlockClick(ui::Component* sender);
  void btnCloseTabClick(ui::Component* sender);

 protected:
  bool layoutWithMainMenu() const override { return false; }
};

}  // namespace reports
