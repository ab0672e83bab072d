// What the camera snapshot form and the two code readers share: a modal
// window with a title bar, the exit label "<", a camera area holding the
// form's HTML frame, a hidden preview and the confirm button "SELECIONAR".
// The caller reads varB_Yes and varC_TempFile of the session when it closes.
#pragma once

#include <string>
#include <string_view>

#include "core/GenericModalForm.h"

namespace ui {
class Button;
}

namespace reports {

class TfrmCameraFormBase : public core::TfrmGenericModalForm {
 public:
  using core::TfrmGenericModalForm::TfrmGenericModalForm;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  // The layout entry with every flag on: the window takes the size its hint
  // asks for (the barcode reader fills the screen) and the buttons the
  // colours of theirs before the form first shows.
  void UniFormBeforeShow(ui::Component* sender);
  // The inherited ready handler, then the window centred vertically.
  void UniFormReady(ui::Component* sender);
  // "<": no answer, the form closes.
  void labExitClick(ui::Component* sender);
  // "SELECIONAR": the answer is yes, the form closes with OK.
  void btnSelPhotoClick(ui::Component* sender);

 protected:
  // Sends a script to this session's browser.
  void sendScript(std::string script) const;
  // An on/off button: its tag, caption and colour class (the class of the
  // other state removed), then the control pass over the form.
  void switchButton(ui::Button& button, bool on, std::string_view caption, std::string_view onClass,
                    std::string_view offClass);
  // The control pass over the whole form (applies "cls:" hints).
  void renderControls();
  // What every show of a reader does after the inherited show: the preview
  // takes the camera area's size, the page goes into the frame and the
  // session's answer starts empty.
  void showPage(const char* frameName, std::string html);
  // No answer yet: no file or code, not confirmed.
  void clearAnswer();
};

}  // namespace reports
