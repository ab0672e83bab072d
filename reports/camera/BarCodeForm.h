// TfrmBARCODE: the barcode reader, a full-screen modal form. Its page (the
// frame htmlBarCode) holds the reader's video, Start and Reset links and the
// result; the Init button sends the reader script (the browser barcode
// library, registered for every page), Start decodes one barcode from the
// camera, and the page posts the text as "getResult" to varC_TempFile and a
// toast.
#pragma once

#include "reports/camera/CameraFormBase.h"

namespace reports {

class TfrmBARCODE : public TfrmCameraFormBase {
 public:
  using TfrmCameraFormBase::TfrmCameraFormBase;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  void UniFormShow(ui::Component* sender);
  void btnInitClick(ui::Component* sender);
  void btnStartClick(ui::Component* sender);
  void btnResetClick(ui::Component* sender);
  void htmlBarCodeAjaxEvent(ui::Component* sender, ui::EventArgs& args);

  bool bReadOn = false;

  // The reader script for the frame whose browser name is frameName.
  static std::string readerScript(const std::string& frameName);
};

// The session's barcode reader, made on first use.
TfrmBARCODE* frmBARCODE();

}  // namespace reports
