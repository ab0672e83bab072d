/*
 * Handles the buttons of the forms demonstration. The class info binds each handler name in the
 * form definition to a member. Each handler reaches its controls by name through part, which
 * throws when the definition lacks that name. Copy stores the edit's text in the main module's
 * temporary string and also sends it to the page. Paste reads that same string back, so it shows
 * the last text copied on this server side. The launch buttons all go through one helper that
 * passes the main screen's form launcher a title, a table or form name, a mode, a record number
 * and an optional parent.
 */
#include "reports/demos/DemoFormsScreen.h"

#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/base/Json.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Session.h"
#include "shell/MainForm.h"
#include "toolkit/AnimationScripts.h"
#include "toolkit/FormValidation.h"

namespace reports {

namespace {

using core::TOVCalloutArrow;
using core::TOVCalloutRelPos;
using core::TOVCalloutTheme;

// Fixes the toolkit call's four trailing numbers for every callout on this screen, so only the
// text, anchor, theme, arrow, offsets string and relative position vary between calls.
void callout(const char* text, ui::Control& at, TOVCalloutTheme theme, TOVCalloutArrow arrow,
             const char* offsets, TOVCalloutRelPos position) {
  toolkit::ov_CallOut(text, &at, theme, arrow, offsets, position, 200, 200, 5000, 200);
}

// Opens a screen through the main screen's form launcher: no menu, no report
// or modal flag, synchronous, the side menu left as it is.
void launch(const std::string& title, const std::string& table, const std::string& form,
            core::TOVAddFormParamType mode, int record, ui::Control* parent) {
  // Without a main screen the launch is skipped quietly and the caller gets no sign of it.
  if (shell::TMainForm* main = shell::MainForm())
    main->ov_AddFormFrameInTab(nullptr, title, table, form, false, false, mode, record, parent,
                               true, false);
}

}  // namespace

const ui::ClassInfo& TfrmDEMO_FORMS::staticClassInfo() {
  using T = TfrmDEMO_FORMS;
  // Built once, on the first call, and shared by every instance; the handler names must match the
  // names the definition file refers to, or the events find no member.
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmDEMO_FORMS", &TfrmDemoFrame::staticClassInfo())
          .definition("reports/demos/DemoFormsScreen.form")
          .handler("btnCopyClick", &T::btnCopyClick)
          .handler("btnPasteClick", &T::btnPasteClick)
          .handler("btnRemoveMaskClick", &T::btnRemoveMaskClick)
          .handler("btnSaveClick", &T::btnSaveClick)
          .handler("btnGetIndexClick", &T::btnGetIndexClick)
          .handler("btnGetValueClick", &T::btnGetValueClick)
          .handler("btnInsertNewClick", &T::btnInsertNewClick)
          .handler("btnShowCustomerClick", &T::btnShowCustomerClick)
          .handler("btnEditCustomerClick", &T::btnEditCustomerClick)
          .handler("btnFishFactsClick", &T::btnFishFactsClick)
          .handler("btnFishFactsBlockClick", &T::btnFishFactsBlockClick)
          .handler("btnCloseTabClick", &T::btnCloseTabClick)
          .build();
  return info;
}

void TfrmDEMO_FORMS::btnCopyClick(ui::Component*) {
  auto& edit = part<ui::Edit>("UniEdit1");
  core::Tmm* m = core::mm();
  ui::Session* s = session();
  // An empty edit, or a missing module or session, ends in the danger callout and leaves the
  // stored string unchanged, so a later paste still gives the previous copy.
  if (edit.Text.empty() || !m || !s) {
    callout("Content is Empty!", edit, TOVCalloutTheme::ctDanger, TOVCalloutArrow::carTop, "0,10",
            TOVCalloutRelPos::crpT_B);
    return;
  }
  // Paste gives back what was copied; the text travels JSON-encoded.
  m->varC_TempString = edit.Text;
  // The text is prefixed with content= and passed through jsonString as the single argument, so
  // for the text abc the request carries the one string content=abc.
  s->addScript("ajaxRequest(" + m->varC_JSNAME_HTMLFRAME + ", \"_CopyToClipBoard\", [" +
               base::jsonString("content=" + std::string(edit.Text)) + "]);");
  callout("Content Copied!", edit, TOVCalloutTheme::ctInfo, TOVCalloutArrow::carTop, "0,10",
          TOVCalloutRelPos::crpT_B);
}

void TfrmDEMO_FORMS::btnPasteClick(ui::Component*) {
  auto& memo = part<ui::Memo>("memo");
  // Without a main module the memo keeps its text, yet the success callout still shows.
  if (const core::Tmm* m = core::mm()) memo.Text = m->varC_TempString;
  callout("Content Pasted!", memo, TOVCalloutTheme::ctSuccess, TOVCalloutArrow::carBottom, "100,0",
          TOVCalloutRelPos::crpB_T);
}

void TfrmDEMO_FORMS::btnRemoveMaskClick(ui::Component*) {
  // Without the service module the mask is left in place.
  if (core::tdm_ov* dm = core::dm_ov())
    dm->ov_MaskAdjust(&part<ui::Edit>("edID"), core::mtUNMASK, "");
}

void TfrmDEMO_FORMS::btnSaveClick(ui::Component*) {
  // The validation marks the fields it refuses; nothing more happens here.
  toolkit::ov_FormValidate(this, false);
}

void TfrmDEMO_FORMS::btnGetIndexClick(ui::Component*) {
  if (core::tdm_ov* dm = core::dm_ov())
    dm->ov_ShowMessage("Selected ItemIndex = " + std::to_string(dm->ov_GetItemIndexFromRgp(
                                                     &part<ui::Label>("bsrgpTipo01_M"))),
                       "info", 360, 360);
}

void TfrmDEMO_FORMS::btnGetValueClick(ui::Component*) {
  if (core::tdm_ov* dm = core::dm_ov())
    dm->ov_ShowMessage(
        "Selected Item Value = " + dm->ov_GetValueFromRgp(&part<ui::Label>("bsrgpTipo01_M")),
        "info", 360, 360);
}

void TfrmDEMO_FORMS::btnInsertNewClick(ui::Component*) {
  // Insert mode opens the clientes table with record 0; the console line is written whether or not
  // the launcher ran.
  launch("Clientes", "clientes", "", core::aftInsert, 0, nullptr);
  if (core::tdm_ov* dm = core::dm_ov()) dm->ov_ConsoleLog("Clicked option 4");
}

void TfrmDEMO_FORMS::btnShowCustomerClick(ui::Component*) {
  // Show and edit both open record 569 of clientes; only the mode passed differs.
  launch("Clientes", "clientes", "", core::aftShowReg, 569, nullptr);
}

void TfrmDEMO_FORMS::btnEditCustomerClick(ui::Component*) {
  launch("Clientes", "clientes", "", core::aftEdit, 569, nullptr);
}

void TfrmDEMO_FORMS::btnFishFactsClick(ui::Component*) {
  // A form name instead of a table name opens the fish facts screen, with no record.
  launch("Fish Fact", "", "FISHFACT", core::aftNone, 0, nullptr);
}

void TfrmDEMO_FORMS::btnFishFactsBlockClick(ui::Component*) {
  auto& block = part<ui::Control>("ovBlock390");
  // The block's height is set to 215 before the launch, which then passes the block as parent.
  block.Height = 215;
  launch("Fish Fact", "", "FISHFACT", core::aftNone, 0, &block);
}

void TfrmDEMO_FORMS::btnCloseTabClick(ui::Component*) {
  // The tab closed is the main page control's active one, looked up at click time.
  closeActiveMainTab();
}

}  // namespace reports
