// A form of the core test application for the interface helpers of the
// service data module: it is the session's main screen ("MainForm", with the
// HTML frame that receives the browser's answers) and has a button per
// helper, so that a browser test can watch each act in the page. It also
// shows the session language that the configuration gave the session.
//
// Shown first instead of the core session form when OV_TEST_MAIN names its
// class, TfrmInterfaceHelpers.
#pragma once

#include "platform/data/MemTable.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"

namespace coreapp {

class TfrmInterfaceHelpers : public ui::Form {
 public:
  explicit TfrmInterfaceHelpers(ui::Component* owner);
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  void FormCreate(ui::Component* sender);
  void btnFocusClick(ui::Component* sender);
  void btnAddCssClick(ui::Component* sender);
  void btnRemoveCssClick(ui::Component* sender);
  void btnOpenLinkClick(ui::Component* sender);
  void btnEnableClick(ui::Component* sender);
  void btnCepClick(ui::Component* sender);
  void btnPingClick(ui::Component* sender);
  void htmlFrameAjaxEvent(ui::Component* sender, ui::EventArgs& args);

  // The query named in the postal-code look-up.
  data::MemTable qryAddress;

 private:
  template <class T>
  T& find(const char* name);
};

}  // namespace coreapp
