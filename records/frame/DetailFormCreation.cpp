// The detail form's creation from the session's detail contract, its list of
// the master record's rows, and its coming in and going out: the slides, the
// close timer and the release of its queries.
#include <algorithm>
#include <string>

#include "core/HtmlText.h"
#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "core/Strings.h"
#include "core/WebUtilities.h"
#include "platform/base/Text.h"
#include "platform/data/MemTable.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Session.h"
#include "platform/ui/Timer.h"
#include "records/frame/BaseRecordFrame.h"
#include "records/frame/DetailForm.h"
#include "records/frame/RecordPages.h"
#include "records/query/ConditionGroup.h"
#include "records/query/RecordSearch.h"
#include "records/query/RecordSql.h"
#include "toolkit/AlignmentPass.h"
#include "toolkit/AnimationScripts.h"
#include "toolkit/FormTranslation.h"
#include "toolkit/HintDirectives.h"
#include "toolkit/LayoutEntry.h"
#include "toolkit/LayoutPasses.h"

namespace records {
namespace {

bool has(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// The empty list's label: Brazilian Portuguese, Arabic, or English for the
// other languages (Portugal's keeps the design's own English).
std::string notFoundText(core::TOVLanguagesType lang) {
  switch (lang) {
    case core::ltpt_BR:
      return "Pesquisa Não Encontrada";
    case core::ltar_SA:
      return "لا توجد سجلات";
    case core::ltpt_PT:
      return "No Records Found";
    default:
      return "No records found";
  }
}

// The foreign-key condition's parameter: the master code is bound, never
// pasted into the grid query.
constexpr const char* kMasterParam = "ov_codmaster";

}  // namespace

void TfrmBaseCRUDDetail::UniFormCreate(ui::Component*) {
  core::Tmm& m = *core::mm();
  part<ui::DataSourceComponent>("dsSearchMaster").SetDataSet(&sqlSearchMaster);
  part<ui::DataSourceComponent>("dsMaster").SetDataSet(&sqlMaster);
  part<ui::DataSourceComponent>("ds_memMASTER").SetDataSet(&mem_MASTER);

  ov_UpdateLayout();
  part<ui::Label>("labNotFound_dbgSearchCRUD").Caption = notFoundText(m.varLT_Lang);
  part<ui::Control>("dbgExport").Top = -50;
  toolkit::ov_AddCssClass(this,
                          m.CONFIG_LAYOUT_ROUND_FORM == "ON" ? "form-rounded" : "form-noborder");
  m.varC_Form_Detail = this;
  // The browser offers no remembered values in the form's inputs.
  if (ui::Session* s = ui::Session::current())
    s->addScript(
        "document.querySelectorAll('input').forEach(function(i){i.setAttribute('autocomplete',"
        "'off');});");

  auto& title = part<ui::Label>("labTitleFrm");
  toolkit::ov_AddCssClass(&title, "ov-font-light");
  title.Font.Name = m.CONFIG_LAYOUT_APP_FONT;
  title.Font.Color = base::Color{0x2A2A2A};
  title.Font.Size = 16;
  title.Font.Bold = title.Font.Italic = title.Font.Underline = title.Font.StrikeOut = false;
  auto& state = part<ui::Label>("labState");
  state.Alignment =
      m.varLT_Lang == core::ltar_SA && state.Visible ? "taLeftJustify" : "taRightJustify";
  // A phone held sideways starts from a taller design (the sizing records it,
  // then fits the window to the screen).
  if (m.varB_Mobile_Screen_Landscape) {
    Align = ui::TAlign::alNone;
    Height = 740;
  }
  // It comes in from the top of the screen.
  if (m.varI_ScreenWidth > 0) Left = std::max(0, (m.varI_ScreenWidth - Width) / 2);
  Top = 0;
  slideTop_ = centredTop();
  toolkit::ov_MoveAnimationForm(this, Left, Left, 0, slideTop_, 400, 1, false);

  m.varC_GridColName.clear();
  showListPage();

  const std::string table = base::trim(m.varC_Table_Detail);
  stateEdit("ed_Table_ItemSel").Text = table;
  stateEdit("ed_FormOrigin").Text = Name;
  stateEdit("ed_CodMaster").Text = m.varC_Code_ID;
  stateEdit("ed_CodMaster").Hint = core::ov_LowerText(base::trim(m.varC_Code_ID_Field));
  stateEdit("ed_FormOrigin_Tab").Text = m.varC_Selected_FormFrame_Detail;
  stateEdit("ed_Table_Status").Text.clear();
  stateEdit("ed_Table_Status_OLD").Text.clear();
  // The master screen's rights cover a detail table without rights of its own.
  auto* master = dynamic_cast<TfrmBaseCRUD*>(m.varC_Frame_Master);
  cMasterTable = master ? core::ov_LowerText(base::trim(master->stateEdit("ed_Table_ItemSel").Text))
                        : std::string();

  if (!ov_PrepareQueries()) return;
  part<ui::Label>("labState").Caption = m.LAB_STATE_B;
  ov_RemoveGridSettingsMarker("dbGridDetail_", table);

  // Controls may show the master record's fields.
  mem_MASTER.Close();
  if (master && master->sqlMaster.Active()) mem_MASTER.CopyDataSet(master->sqlMaster);
}

bool TfrmBaseCRUDDetail::ov_PrepareQueries() {
  core::Tmm& m = *core::mm();
  core::tdm_ov& dm = *core::dm_ov();
  const std::string table = stateEdit("ed_Table_ItemSel").Text;
  const std::string lowerTable = core::ov_LowerText(table);

  // The list grid's directives, as the record screen sets them.
  auto& listGrid = part<ui::DBGrid>("dbgSearchCRUD");
  // Without a template of its own the form lists every bound field.
  std::string text = base::trim(sqlMaster.SQL());
  if (text.empty() || !has(text, kGridSeparator))
    text = " SELECT [[fields]]     FROM [[table]] tab ";
  if (!has(text, kGridSeparator))
    text += std::string(kGridSeparator) + " SELECT [[fields]] " + " FROM [[table]] tab ";
  const bool showPk = has(text, "[[pk-show]]");
  if (showPk) text = ov_ReplaceAll(text, "[[pk-show]]", "[[pk]]");
  listGrid.Hint = ov_ListGridHint(listGrid, table, showPk);
  m.varC_FieldMasks.clear();

  m.varC_PK_DetailTable = dm.ov_GetPrimaryKey(lowerTable);
  const std::string pk = m.varC_PK_DetailTable;
  stateEdit("ed_PK").Text = pk;
  Tag = static_cast<int>(base::parseInt(m.varC_Code_ID).value_or(0));
  part<ui::Label>("labTitleFrm").Caption = m.varC_Selected_FormFrame_Detail;
  Caption = m.varC_Selected_FormFrame_Detail;

  sqlMaster.SetSQL(text);
  dm.ov_RenderLookUpControls(this);
  text = sqlMaster.SQL();

  // The master's rows only: "tab.<foreign key> = :ov_codmaster".
  ui::Edit& where = stateEdit("ed_Where_Search");
  const std::string foreignKey = stateEdit("ed_CodMaster").Hint;
  // The form's own filter is grouped: an OR in it must not reach past the
  // master's key.
  if (!foreignKey.empty())
    where.Text = ov_WhereAnd(where.Text, "tab." + foreignKey + " = :" + std::string(kMasterParam));

  text = ov_ReplaceAll(text, "[[table]]", table);
  if (has(text, "[[pk]]")) {
    if (ov_PkAliasWithoutAllPks(text)) dm.ov_ShowError(std::string(kPkAliasError), 360, 360);
    text = ov_ReplaceAll(text, "[[pk]]", pk);
  }
  TOVTemplateParts parts;
  try {
    parts = ov_SplitTemplate(text);
  } catch (const TOVTemplateError& e) {
    dm.ov_ShowError(base::htmlEscape(e.what()), 360, 360);
    return false;
  }
  iFirstShow = 0;
  bPaged = true;

  const std::vector<std::string> keys = keyColumns();
  std::string keyConditions;
  for (const std::string& k : keys) {
    keyConditions += " and tab." + k + " = :" + k;
    if (!dm.memGridPK.Locate("field", {k})) {
      dm.memGridPK.Append();
      dm.memGridPK.FieldByName("field").SetAsString(k);
      dm.memGridPK.Post();
    }
  }
  listGrid.Tag = has(parts.grid, "[[allpks]]") ? 1 : 0;
  parts.grid = ov_ReplaceAll(parts.grid, "[[allpks]]", ov_KeyColumnList(keys));
  // Each row's own action buttons, naming this form's buttons.
  try {
    const TOVGridButtons buttons = ov_ExpandGridButtons(std::move(parts.grid), listGrid.Name, Name,
                                                        has(listGrid.Hint, "(btns:nobg)"));
    parts.grid = buttons.sql;
    if (buttons.tokens > 0) bActions = buttons.lastMadeButton;
  } catch (const TOVTemplateError& e) {
    dm.ov_ShowError(base::htmlEscape(e.what()), 360, 360);
    return false;
  }
  ov_SetBarGeometry();

  std::string record = core::RemoveLineBreaks(parts.record) + " WHERE 1 = 1 ";
  if (base::trim(parts.record).empty() || base::trim(parts.grid).empty()) {
    dm.ov_ShowError(ov_ReplaceAll(m.MSG_BUGERROR_DEFAULT_SQL_STATMENT, "%s",
                                  base::trim(parts.grid).empty() ? "sqlSearchMaster" : "sqlMaster"),
                    360, 360);
    return false;
  }
  sqlMaster.SetSQL(record + keyConditions);
  // Rows are written back by every key column.
  std::string keyFields;
  for (const std::string& k : keys) keyFields += (keyFields.empty() ? "" : ";") + k;
  sqlMaster.SetKeyFields(keyFields);
  sqlSearchMaster.SetKeyFields(keyFields);

  std::string grid = base::trim(parts.grid);
  if (!base::trim(where.Text).empty())
    grid += (core::ov_LowerText(grid).find("where ") == std::string::npos &&
                     !core::ov_LowerText(where.Text).starts_with(" where")
                 ? " AND "
                 : " ") +
            where.Text;
  const std::string order = base::trim(stateEdit("ed_Order_Search").Text);
  grid += " ORDER BY " + ov_TotalOrder(grid, order.empty() ? "tab." + pk + "  DESC " : order, keys);
  sqlSearchMaster.Close();
  sqlSearchMaster.SetSQL(core::RemoveLineBreaks(grid));

  // Paging, the first-show count and the column fit of both grids.
  for (const char* name : {"dbgSearchCRUD", "dbgExport"}) {
    auto& g = part<ui::DBGrid>(name);
    const std::string hint = g.Hint;
    bPaged = has(hint, "fieldmasks:") && !has(hint, "no-paged|");
    g.Paged = bPaged;
    if (const size_t at = hint.find("firstshow:"); at != std::string::npos)
      iFirstShow =
          base::parseInt(core::ReturnNumbers(hint.substr(at + 10, hint.find('|', at) - at - 10)))
              .value_or(0);
    if (!has(hint, "fieldmasks:")) g.Hint = "[[fieldmasks:grid-resize|]]";
    if (has(hint, "grid-noforcefit"))
      g.ForceFit = false;
    else if (!has(hint, "grid-forcefit") || has(sqlSearchMaster.SQL(), "_actionCol"))
      g.ForceFit = true;
  }

  if (!reopenList()) {
    sqlSearchMaster.Close();
    return false;
  }
  return true;
}

bool TfrmBaseCRUDDetail::reopenList() {
  sqlSearchMaster.Close();
  if (data::Param* master = sqlSearchMaster.FindParam(kMasterParam))
    master->SetAsInteger(base::parseInt(base::trim(stateEdit("ed_CodMaster").Text)).value_or(0));
  if (!core::dm_ov()->ov_OpenQuery(sqlSearchMaster, true)) return false;
  // The action column draws its buttons; the columns fit the grid.
  toolkit::ov_DBGridUpdateAll(this, false, false, true);
  return true;
}

int TfrmBaseCRUDDetail::centredTop() const {
  const core::Tmm* m = core::mm();
  return m ? std::max(0, m->varI_ScreenHeight / 2 - Height / 2) : 0;
}

void TfrmBaseCRUDDetail::UniFormBeforeShow(ui::Component*) {
  // The form takes its size first; the browser lays the pages out, and the
  // block grid places its blocks and the not-found panel centres itself by
  // the sizes they will have.
  toolkit::ov_RenderLayout(this, true, false, true, true, true);
  const auto& buttons = part<ui::Control>("paBaseButtons");
  const bool column = buttons.Visible && buttons.Align == ui::TAlign::alLeft;
  const bool row = buttons.Visible && buttons.Align == ui::TAlign::alTop;
  const int width = Width - (column ? buttons.Width + 4 : 0);
  const int height =
      Height - part<ui::Control>("paBaseTop").Height - (row ? buttons.Height : 0) - 8;
  if (width > 0)
    for (const char* name : {"pgBaseCadControl", "tabSearchDetail", "tabRegisterDetail",
                             "paDataDetail", "sboxGridBlockTab1"})
      part<ui::Control>(name).Width = width;
  if (height > 0)
    for (const char* name : {"pgBaseCadControl", "tabSearchDetail", "tabRegisterDetail"})
      part<ui::Control>(name).Height = height;
  // The not-found panel stands in the middle of the list's page.
  toolkit::ov_CenterObj(&part<ui::Control>("paNotFound_dbgSearchCRUD"),
                        &part<ui::Control>("dbgSearchCRUD"), true, true, 0, 0);
  auto& state = part<ui::Control>("labState");
  state.Left = std::max(0, Width - state.Width - 10);
  core::dm_ov()->ov_ResizeBlocks(this, true, true, true);
}

void TfrmBaseCRUDDetail::UniFormShow(ui::Component*) {
  // The window stands where the create's slide took it, whatever the sizing
  // has since made of Top: from there back to the top of the screen.
  toolkit::ov_MoveAnimationForm(this, Left, Left, slideTop_, 0, 0, 1, false);
  toolkit::ov_MoveAnimationForm(this, Left, Left, 0, centredTop(), 120, 1, false);
}

void TfrmBaseCRUDDetail::UniFormReady(ui::Component*) {
  core::Tmm& m = *core::mm();
  Top = centredTop();
  toolkit::ov_Translate(this, nullptr, "", m.CONFIG_LANGUAGE);
  stateEdit("ed_FormOrigin").Text = m.varC_FormSource_Search;
}

void TfrmBaseCRUDDetail::ov_SlideOutAndClose(int duration) {
  part<ui::Timer>("timerClose").Enabled = true;
  toolkit::ov_MoveAnimationForm(this, Left, Left, Top, Top - Height, duration, 0, false);
}

void TfrmBaseCRUDDetail::timerCloseTimer(ui::Component*) {
  part<ui::Timer>("timerClose").Enabled = false;
  Close();
}

void TfrmBaseCRUDDetail::UniFormDestroy(ui::Component*) {
  if (core::Tmm* m = core::mm(); m && m->varC_Form_Detail == this) m->varC_Form_Detail = nullptr;
  if (core::tdm_ov* dm = core::dm_ov()) dm->ov_CloseQuerys(this, false, false);
}

}  // namespace records
