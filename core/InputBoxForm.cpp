/*
 * The input box's class info chains to the generic dialog's and adds creation, show and button
 * handlers. Each part accessor finds its named component and throws when the definition lacks it.
 * OK copies both edits into the session module and closes with mrOk; No closes with mrCancel and
 * writes nothing.
 */
#include "core/InputBoxForm.h"

#include "core/MainModule.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Session.h"

namespace core {

const ui::ClassInfo& TfrmInputBox::staticClassInfo() {
  using T = TfrmInputBox;
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmInputBox", &TfrmGenericModalForm::staticClassInfo())
          .definition("core/InputBoxForm.form")
          .handler("UniFormCreate", &T::UniFormCreate)
          .handler("UniFormShow", &T::UniFormShow)
          .handler("btnOkClick", &T::btnOkClick)
          .handler("btnNoClick", &T::btnNoClick)
          .build();
  return info;
}

ui::Image& TfrmInputBox::imgTipo() const {
  return part<ui::Image>("imgTipo");
}
ui::Label& TfrmInputBox::labTitleForm() const {
  return part<ui::Label>("labTitleForm");
}
ui::Label& TfrmInputBox::lab1() const {
  return part<ui::Label>("lab1");
}
ui::Edit& TfrmInputBox::ed1() const {
  return part<ui::Edit>("ed1");
}
ui::Label& TfrmInputBox::lab2() const {
  return part<ui::Label>("lab2");
}
ui::Edit& TfrmInputBox::ed2() const {
  return part<ui::Edit>("ed2");
}
ui::Button& TfrmInputBox::btnNo() const {
  return part<ui::Button>("btnNo");
}
ui::Button& TfrmInputBox::btnOk() const {
  return part<ui::Button>("btnOk");
}

void TfrmInputBox::UniFormCreate(ui::Component*) {
  // The focus goes to the first edit only inside a session.
  if (ui::Session* s = session()) s->setFocus(&ed1());
}

void TfrmInputBox::UniFormShow(ui::Component* sender) {
  // The base show runs first, so the box still centres vertically and drops in.
  TfrmGenericModalForm::UniFormShow(sender);
  imgTipo().AddCls("ov-rotator");
}

void TfrmInputBox::btnOkClick(ui::Component*) {
  if (Tmm* m = sessionModule()) {
    m->varC_InputBox_Result1 = ed1().Text;
    m->varC_InputBox_Result2 = ed2().Text;
  }
  // A result other than mrNone keeps UniFormClose from writing "No".
  setModalResult(ui::mrOk);
}

void TfrmInputBox::btnNoClick(ui::Component*) {
  setModalResult(ui::mrCancel);
}

TfrmInputBox* frmInputBox() {
  return sessionDialog<TfrmInputBox>();
}

}  // namespace core
