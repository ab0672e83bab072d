/*
 * Hosts the translation editor for tests. The two open buttons set the settings access flag, ask
 * for the editor, and report "opened" or "refused". The check button reports whether frmTranslate
 * still exists, with a click count. The HTML frame's _CloseForm event closes the named session
 * form and counts the closings in labRouter.
 */
#include "tests/coreapp/EditorHostForm.h"

#include <string>

#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Session.h"
#include "tests/coreapp/FindControl.h"
#include "toolkit/HintDirectives.h"
#include "toolkit/TranslationEditor.h"

namespace coreapp {

const ui::ClassInfo& TfrmCoreEditorHost::staticClassInfo() {
  using T = TfrmCoreEditorHost;
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmCoreEditorHost", &ui::Form::staticClassInfo())
          .definition("tests/coreapp/untCoreEditorHost.form")
          .handler("btnOpenClick", &T::btnOpenClick)
          .handler("btnOpenRefusedClick", &T::btnOpenRefusedClick)
          .handler("btnCheckClick", &T::btnCheckClick)
          .handler("htmlFrameAjaxEvent", &T::htmlFrameAjaxEvent)
          .build();
  return info;
}

[[maybe_unused]] const bool registered =
    (ui::RegisterClass(TfrmCoreEditorHost::staticClassInfo()), true);

namespace {
void open(bool allowed, ui::Label& result) {
  // The flag is set before the editor is requested; a null editor is reported as "refused" and
  // nothing is shown.
  core::mm()->varB_SettingsAccess = allowed;
  toolkit::TfrmTranslate* editor = toolkit::frmTranslate();
  result.Caption = editor ? "opened" : "refused";
  if (!editor) return;
  // As the settings screen shows it: without border, not waiting.
  toolkit::ov_AddCssClass(editor, "form-noborder");
  editor->Show();
}
}  // namespace

void TfrmCoreEditorHost::btnOpenClick(ui::Component*) {
  open(true, findControl<ui::Label>(*this, "labOpen"));
}

void TfrmCoreEditorHost::btnOpenRefusedClick(ui::Component*) {
  open(false, findControl<ui::Label>(*this, "labOpen"));
}

void TfrmCoreEditorHost::btnCheckClick(ui::Component*) {
  findControl<ui::Label>(*this, "labExists").Caption =
      std::string(core::dm_ov()->ov_ObjectExists("frmTranslate") ? "open" : "gone") + " " +
      std::to_string(++checks_);
}

void TfrmCoreEditorHost::htmlFrameAjaxEvent(ui::Component*, ui::EventArgs& args) {
  // Other frame events are ignored and not counted.
  if (args.eventName != "_CloseForm") return;
  const std::string name = args.param("form");
  // If the name finds no session form, nothing closes, but the label still updates and the count
  // still rises, for example "closed frmTranslate 1".
  if (auto* form = dynamic_cast<ui::Form*>(core::sessionRoot(session(), name))) form->Close();
  findControl<ui::Label>(*this, "labRouter").Caption =
      "closed " + name + " " + std::to_string(++closes_);
}

}  // namespace coreapp
