// TfrmDEMO_EXTRAS: QR images, manual slides, a chat, a carousel, stacked
// icons, responsive font sizes and a PDF viewer.
#pragma once

#include <string>

#include "reports/demos/DemoFrame.h"

namespace reports {

class TfrmDEMO_EXTRAS : public TfrmDemoFrame {
 public:
  using TfrmDemoFrame::TfrmDemoFrame;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  void btnQrCodeClick(ui::Component* sender);
  void btnNextClick(ui::Component* sender);
  void btnPriorClick(ui::Component* sender);
  void btnAskClick(ui::Component* sender);
  void btnAnswerClick(ui::Component* sender);

  // One chat message: the typed text is shown as text.
  static std::string chatMessage(bool right, const std::string& name, const std::string& when,
                                 const std::string& picture, const std::string& alt,
                                 const std::string& text);

 private:
  void slide(int from, int to, bool forward);
  void addChat(bool right);
};

}  // namespace reports
