// TfrmInputBox: the input box of ov_ShowInputBox. A title and one or two
// labelled edits; OK leaves what was typed in the session's
// varC_InputBox_Result1 and varC_InputBox_Result2, No leaves them empty.
#pragma once

#include "core/GenericModalForm.h"

namespace ui {
class Button;
class Edit;
class Image;
class Label;
}  // namespace ui

namespace core {

class TfrmInputBox : public TfrmGenericModalForm {
 public:
  using TfrmGenericModalForm::TfrmGenericModalForm;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  void UniFormCreate(ui::Component* sender);
  void UniFormShow(ui::Component* sender);
  void btnOkClick(ui::Component* sender);
  void btnNoClick(ui::Component* sender);

  ui::Image& imgTipo() const;
  ui::Label& labTitleForm() const;
  ui::Label& lab1() const;
  ui::Edit& ed1() const;
  ui::Label& lab2() const;
  ui::Edit& ed2() const;
  ui::Button& btnNo() const;
  ui::Button& btnOk() const;
};

// The session's input box, made (and its creation run) when the session has
// none open.
TfrmInputBox* frmInputBox();

}  // namespace core
