// A record screen's creation and readiness. The derived screen has set its
// SQL template (sqlMaster's text), fixed filter and order (ed_Where_Search,
// ed_Order_Search) and grid hint before it calls the create handler here,
// which lays the screen out, copies the opening contract, expands the
// template into the record and grid queries and prepares the grids. The
// ready handler lists the records, or opens the one the launcher asked for.
#include <string>

#include "core/CompanyScope.h"
#include "core/HtmlText.h"
#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "core/WebUtilities.h"
#include "platform/base/Text.h"
#include "platform/data/MemTable.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Session.h"
#include "records/frame/BaseRecordFrame.h"
#include "records/frame/DateIntervals.h"
#include "records/frame/RecordApply.h"
#include "records/frame/RecordButtonBar.h"
#include "records/frame/RecordPages.h"
#include "records/query/RecordSearch.h"
#include "records/query/RecordSql.h"
#include "toolkit/FormTranslation.h"
#include "toolkit/HintDirectives.h"
#include "toolkit/LayoutEntry.h"
#include "toolkit/LayoutPasses.h"

namespace records {
namespace {

bool has(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// Runs a component's bound event handler (a click, a double click), if any.
void runEvent(ui::Component& c, std::string_view event) {
  if (const ui::EventHandler* h = c.findEvent(event)) {
    ui::EventHandler handler = *h;
    ui::EventArgs args;
    handler(c, args);
  }
}

// The eight search operators of the session language, in the order the
// search reads them by position.
std::vector<std::string> operatorsFor(core::TOVLanguagesType lang) {
  switch (lang) {
    case core::lten_US:
    case core::lten_GB:
    case core::ltzn_CH:
    case core::ltin_ID:
    case core::ltth_TH:
    case core::lthi_IN:
    case core::ltar_SA:
      return {"Bigger then",
              "Less than",
              "Greater or equal to",
              "less than or equal to",
              "Starts with",
              "ends with",
              "contains",
              "Equal to"};
    case core::ltes_ES:
      return {"Más grande que", "Menos que",   "Mayor o igual a", "Menos que o igual a",
              "Comienza con",   "termina con", "contiene",        "Igual a"};
    case core::ltfr_FR:
      return {"Plus grand alors",
              "Moins que",
              "Supérieur ou égal à",
              "inférieur ou égal à",
              "Commence avec",
              "se termine par",
              "contient",
              "Égal à"};
    case core::ltde_DE:
      return {"Größer dann",
              "Weniger als",
              "Größer oder gleich",
              "weniger als oder gleich",
              "Beginnt mit",
              "endet mit",
              "enthält",
              "Gleicht"};
    case core::ltit_IT:
      return {"Più grande allora", "Meno di",    "Maggiore o uguale a",
              "minore o uguale a", "Inizia con", "finisce con",
              "contiene",          "Uguale a"};
    case core::lttr_TR:
      return {"O zaman daha büyük",
              "Daha az",
              "Daha büyük veya eşit",
              "küçük veya eşit",
              "İle başlar",
              "ile biter",
              "içerir",
              "Eşittir"};
    case core::ltru_RU:
      return {"Тогда больше", "Меньше, чем",   "Больше или равно", "меньше или равно",
              "Начинается с", "заканчивается", "содержит",         "Равно"};
    default:
      // Portuguese of Portugal and a session without a language take these.
      return {"Maior que",  "Menor que",   "Maior ou igual a", "Menor ou igual a",
              "Começa com", "Termina com", "Contém",           "Igual a"};
  }
}

}  // namespace

void TfrmBaseCRUD::UniFrameCreate(ui::Component* sender) {
  part<ui::DataSourceComponent>("dsSearchMaster").SetDataSet(&sqlSearchMaster);
  part<ui::DataSourceComponent>("dsMaster").SetDataSet(&sqlMaster);
  sqlMaster.BeforeDelete = [this](data::DataSet&) { sqlMasterBeforeDelete(); };
  sqlSearchMaster.BeforeDelete = [this](data::DataSet&) { sqlSearchMasterBeforeDelete(); };
  core::Tmm* m = core::mm();
  auto& filters = part<ui::Control>("paSearchFilters");

  toolkit::ov_BringToFront(&filters);
  ov_UpdateLayout();
  TfrmBase::UniFrameCreate(sender);

  iCurrentPage = -1;
  part<ui::Control>("dbgExport").Top = -50;
  ov_FillSearchCombos();

  if (m) m->varC_CustomMsg.clear();
  toolkit::ov_BringToFront(&filters);
  filters.Tag = m && m->varB_Mobile_Screen_Portrait ? -2 : 0;

  // The browse state's buttons and labels.
  ov_ApplyStateRules(true);
  auto& state = part<ui::Label>("labState");
  if (m) state.Caption = m->LAB_STATE_B;
  ov_EnableExitLabel(part<ui::Label>("labExit"), part<ui::Control>("paOF").Visible);
  if (m && m->varB_Mobile_Screen_Portrait) state.Visible = false;

  auto& title = part<ui::Label>("labTitleForm");
  toolkit::ov_AddCssClass(&title, "ov-font-light");
  if (m) title.Font.Name = m->CONFIG_LAYOUT_APP_FONT;
  title.Font.Color = base::Color{0x2A2A2A};
  title.Font.Size = 16;
  title.Font.Bold = title.Font.Italic = title.Font.Underline = title.Font.StrikeOut = false;
  const bool rightToLeft = m && m->varLT_Lang == core::ltar_SA;
  if (rightToLeft && state.Visible) {
    state.Alignment = "taLeftJustify";
    part<ui::Control>("btnQuickSearch").Hint =
        "[[cls:ButtonThemeCrud-no-border-right |ico:fas-search |]]";
  } else {
    state.Alignment = "taRightJustify";
    part<ui::Control>("btnQuickSearch").Hint =
        "[[cls:ButtonThemeCrud-no-border-left |ico:fas-search |]]";
  }

  auto& pages = part<ui::PageControl>("pgBaseCadControl");
  // Without their bar the tabs show no captions; only code switches them.
  pages.TabBarVisible = false;
  pages.setActivePage(&part<ui::TabSheet>("tabSearch"));
  if (auto* inner = dynamic_cast<ui::PageControl*>(FindComponent("pgComplementData"));
      inner && inner->PageCount() > 0 && inner->Pages(0)->TabVisible)
    inner->setActivePage(inner->Pages(0));

  // The opening contract.
  if (m) {
    m->varC_GridColName.clear();
    stateEdit("ed_Table_ItemSel").Text = core::ov_LowerText(base::trim(m->varC_Table_Search));
    stateEdit("ed_PK").Text = m->varC_PK_MasterTable;
  }
  auto& where = stateEdit("ed_Where_Search");
  // A screen over a company's table lists that company's rows, also when
  // its own filter does not say so.
  if (where.Text.str().find("codiemp") == std::string::npos)
    if (const std::string scope =
            core::ov_CompanyCondition(base::trim(stateEdit("ed_Table_ItemSel").Text), "tab");
        !scope.empty())
      where.Text =
          base::trim(where.Text).empty() ? scope : "(" + base::trim(where.Text) + ") and " + scope;
  if (!where.Text.empty()) where.Text = "((  ((" + base::trim(where.Text) + ")) )) ";
  auto& order = stateEdit("ed_Order_Search");
  order.Text = base::trim(order.Text);
  if (m) {
    stateEdit("ed_FormOrigin").Text = m->varC_FormSource_Search;
    stateEdit("ed_FormOrigin_Tab").Text = m->varC_Selected_FormFrame;
    stateEdit("ed_Table_Status").Text = m->varC_StatusSearch;
  }
  stateEdit("ed_Table_Status_OLD").Text.clear();

  ov_PrepareGridHint();
  if (m) m->varC_FieldMasks.clear();
  ov_ExpandSqlTemplate();
  ov_RemoveGridSettingsMarker();
  if (stateEdit("ed_CodMaster").Hint.empty() || base::trim(stateEdit("ed_CodMaster").Hint) == "0")
    toolkit::ov_DBGridUpdateAll(this, false, false, false);
}

void TfrmBaseCRUD::ov_FillSearchCombos() {
  core::Tmm* m = core::mm();
  auto& period = part<ui::ComboBox>("cbxSearchCRUDPeriod");
  period.Items.clear();
  period.Items.emplace_back();
  if (m)
    for (std::string& label : ov_DateIntervalLabels(*m)) period.Items.push_back(std::move(label));

  auto& first = part<ui::ComboBox>("cbxSearchCRUDOpt1");
  first.Items = operatorsFor(m ? m->varLT_Lang : core::ltUNDEF);
  first.ItemIndex = 6;
  auto& second = part<ui::ComboBox>("cbxSearchCRUDOpt2");
  second.Items = first.Items;
  second.ItemIndex = 6;
}

void TfrmBaseCRUD::ov_PrepareGridHint() {
  auto& grid = part<ui::DBGrid>("dbgSearchCRUD");
  const bool showPk = has(sqlMaster.SQL(), "[[pk-show]]");
  if (showPk) sqlMaster.SetSQL(ov_ReplaceAll(sqlMaster.SQL(), "[[pk-show]]", "[[pk]]"));
  grid.Hint = ov_ListGridHint(grid, stateEdit("ed_Table_ItemSel").Text, showPk);
}

std::vector<std::string> TfrmBaseCRUD::ov_KeyColumns() const {
  return ov_TableKeyColumns(base::trim(stateEdit("ed_Table_ItemSel").Text),
                            stateEdit("ed_PK").Text);
}

void TfrmBaseCRUD::ov_SetRecordKey() {
  const std::vector<std::string> keys = ov_KeyColumns();
  for (size_t i = 0; i < keys.size(); ++i) {
    data::Param* param =
        sqlMaster.FindParam(i == 0 ? "table_pk" : "table_pk" + std::to_string(i + 1));
    const data::Field* field = sqlSearchMaster.Active() && !sqlSearchMaster.IsEmpty()
                                   ? sqlSearchMaster.FindField(keys[i])
                                   : nullptr;
    if (param) param->SetValue(field ? field->Value() : data::Value{});
  }
}

void TfrmBaseCRUD::ov_ExpandSqlTemplate() {
  core::tdm_ov* dm = core::dm_ov();
  const std::string table = stateEdit("ed_Table_ItemSel").Text;
  const std::string key = stateEdit("ed_PK").Text;
  const std::vector<std::string> keys = ov_KeyColumns();

  std::string text = sqlMaster.SQL();
  text = ov_DefaultTemplateParts(std::move(text));
  // The record query opens the exact row of a compound key: a template that
  // names only the first key column would open every row sharing it.
  if (const size_t at = text.find(":table_pk");
      keys.size() > 1 && at != std::string::npos && !has(text, ":table_pk2"))
    text.insert(at + std::string_view(":table_pk").size(), ov_CompoundKeyCondition(keys));
  sqlMaster.SetSQL(text);
  if (dm) dm->ov_RenderLookUpControls(this);

  sqlSearchMasterTag = 1;
  text = ov_ReplaceAll(base::trim(sqlMaster.SQL()), "[[table]]", table);
  if (has(text, "[[pk]]")) {
    if (ov_PkAliasWithoutAllPks(text) && dm) dm->ov_ShowError(std::string(kPkAliasError), 360, 360);
    text = ov_ReplaceAll(std::move(text), "[[pk]]", key);
  }

  sqlSearchMaster.Close();
  TOVTemplateParts parts;
  try {
    parts = ov_SplitTemplate(text);
  } catch (const TOVTemplateError& e) {
    // A design error: the screen opens without rows rather than list a
    // query cut short.
    if (dm) dm->ov_ShowError(base::htmlEscape(ClassName() + ": " + e.what()), 360, 360);
    sqlSearchMaster.SetSQL("");
    sqlMaster.Close();
    sqlMaster.SetSQL(parts.record.empty() ? text.substr(0, text.find(kGridSeparator))
                                          : parts.record);
    sqlSearchMasterTag = 0;
    return;
  }
  std::string grid = parts.grid;
  iFirstShow = 0;

  auto& searchGrid = part<ui::DBGrid>("dbgSearchCRUD");
  searchGrid.Tag = 0;
  if (has(grid, "[[allpks]]")) {
    grid = ov_ReplaceAll(std::move(grid), "[[allpks]]", ov_KeyColumnList(keys));
    searchGrid.Tag = 1;
  }
  if (dm) {
    for (const std::string& k : keys)
      if (!dm->memGridPK.Locate("field", {k})) {
        dm->memGridPK.Append();
        dm->memGridPK.FieldByName("field").SetAsString(k);
        dm->memGridPK.Post();
      }
  }

  try {
    const TOVGridButtons buttons = ov_ExpandGridButtons(std::move(grid), searchGrid.Name, Name,
                                                        has(searchGrid.Hint, "(btns:nobg)"));
    grid = buttons.sql;
    if (buttons.tokens > 0) bActions = buttons.lastMadeButton;
  } catch (const TOVTemplateError& e) {
    if (dm) dm->ov_ShowError(base::htmlEscape(ClassName() + ": " + e.what()), 360, 360);
    grid.clear();
  }

  // Sizes by layout.
  auto& top = part<ui::Control>("paBaseTop");
  top.Height = bActions || bModelCrud1 || bModelCrud2 ? 90 : 46;
  part<ui::Control>("paBaseButtons").Width = bActions || bModelCrud1 ? 0 : 37;
  part<ui::Control>("labState").Width = bActions || bModelCrud1 || bModelCrud2 ? 120 : 164;
  ov_ApplyStateRules(true);
  const bool quick = (bModelCrud1 || bModelCrud3) && !bSearchComplete;
  part<ui::Control>("edQuickSearch").Enabled = part<ui::Control>("edQuickSearch").Visible = quick;
  part<ui::Control>("btnQuickSearch").Enabled = part<ui::Control>("btnQuickSearch").Visible = quick;
  part<ui::Control>("btnCloseForm").Visible = false;

  if (base::trim(stateEdit("ed_Order_Search").Text).empty() && !grid.empty())
    grid += " order by   " + ov_TotalOrder(grid, "tab." + key + " DESC ", keys);
  sqlSearchMaster.SetSQL(grid);

  ov_PrepareGrids();

  sqlMaster.Close();
  sqlMaster.SetSQL(parts.record);
  // Rows are written back by every key column: a compound key's first
  // column alone would reach its siblings too.
  std::string keyFields;
  for (const std::string& k : keys) keyFields += (keyFields.empty() ? "" : ";") + k;
  sqlMaster.SetKeyFields(keyFields);
  sqlSearchMaster.SetKeyFields(keyFields);
}

void TfrmBaseCRUD::ov_PrepareGrids() {
  for (const auto& owned : ownedComponents()) {
    auto* grid = dynamic_cast<ui::DBGrid*>(owned.get());
    if (!grid) continue;
    std::string hint = grid->Hint;
    // "locked|" lets columns be locked: every column of ours can be.
    bPaged = has(hint, "fieldmasks:") && !has(hint, "no-paged|");
    grid->Paged = bPaged;
    if (grid->DataSet() == &sqlSearchMaster) ov_ReadRowsOnDemand(*grid);
    if (const size_t at = hint.find("firstshow:"); at != std::string::npos) {
      const std::string value = hint.substr(at + 10, hint.find('|', at) - at - 10);
      iFirstShow = base::parseInt(core::ReturnNumbers(value)).value_or(0);
    }
    if (!has(hint, "fieldmasks:")) grid->Hint = "[[fieldmasks:grid-resize|]]";
    if (has(hint, "grid-noforcefit")) {
      grid->ForceFit = false;
    } else if (grid->DataSet()) {
      auto* query = dynamic_cast<data::Query*>(grid->DataSet());
      const bool memory = dynamic_cast<data::MemTable*>(grid->DataSet()) != nullptr;
      const bool actions = query && has(query->SQL(), "_actionCol");
      if (!(has(hint, "grid-forcefit") && !memory && !actions)) grid->ForceFit = true;
    }
  }
}

// A grid that is not paged scrolls through the whole result: its query reads
// the rows the browser asks for as it scrolls, and its count once the first
// rows are drawn, so that opening costs the same over any table.
void TfrmBaseCRUD::ov_ReadRowsOnDemand(ui::DBGrid& grid) {
  sqlSearchMaster.SetFetchWindow(grid.Paged ? 0 : kRowsReadAtOnce);
  if (grid.Paged || countHooked_) return;
  countHooked_ = true;
  const ui::EventHandler* found = grid.findEvent("OnRecordCount");
  ui::EventHandler previous = found ? *found : ui::EventHandler{};
  grid.event("OnRecordCount") = [this, previous](ui::Component& sender, ui::EventArgs& args) {
    if (previous) previous(sender, args);
    ov_ShowRecordCount();
  };
}

void TfrmBaseCRUD::ov_RemoveGridSettingsMarker() {
  records::ov_RemoveGridSettingsMarker("dbGrid_", base::trim(stateEdit("ed_Table_ItemSel").Text));
}

void TfrmBaseCRUD::ov_FitRecordArea() {
  const int area = ov_FrameAreaWidth();
  if (area <= 0) return;
  const auto& bar = part<ui::Control>("paBaseButtons");
  // The grid fills the search tab right of a left button bar (the browser
  // sizes it): left at its design width, the panel shown in its place while
  // the list is empty would be centred past a phone's edge.
  const bool besideBar = bar.Visible && bar.Align == ui::TAlign::alLeft;
  const int gridWidth = besideBar ? area - bar.Width - 4 : area;
  part<ui::Control>("paBaseRegSearch").Width = gridWidth;
  part<ui::Control>("dbgSearchCRUD").Width = gridWidth;

  // The record tab's blocks lie right of a left button bar; a bar on top
  // (a phone's) leaves them the whole width.
  const int width = besideBar ? area - bar.Width - 4 : area;
  if (width <= 0) return;
  part<ui::Control>("paBaseRegData1").Width = width;
  // Blocks on the pages of the record's own page control take its width.
  if (auto* inner = dynamic_cast<ui::PageControl*>(FindComponent("pgComplementData"))) {
    inner->Width = width;
    for (int i = 0; i < inner->PageCount(); ++i) inner->Pages(i)->Width = width;
  }
}

void TfrmBaseCRUD::UniFrameReady(ui::Component* sender) {
  core::Tmm* m = core::mm();
  ov_FitRecordArea();
  ov_FitTitleIcons();
  TfrmBase::UniFrameReady(sender);

  auto& filters = part<ui::Control>("paSearchFilters");
  if (!bModelCrud1) {
    auto* parent = filters.Parent();
    filters.Width = m && m->varB_Mobile_Screen_Portrait && parent ? parent->Width : 326;
    filters.Left = -filters.Width;
    // It slides over the grid, which keeps its whole width, and reaches
    // down as far as the grid.
    filters.Top = 0;
    if (parent) filters.Height = parent->Height;
  }
  auto& state = part<ui::Control>("labState");
  if (auto* parent = state.Parent()) state.Left = parent->Width - state.Width - 10;

  const bool dates = part<ui::ComboBox>("cbxSearchCRUDFieldDate").Items.size() > 1;
  for (const char* name :
       {"paSearchFilterPeriod", "paSearchFilterDate", "paSearchFilterPeriodSelect"}) {
    auto& panel = part<ui::Control>(name);
    panel.Visible = !panel.Visible && dates;
  }
  for (const char* name : {"paSearchContent2", "paSearchFilter2", "paSearchFilterAndOr"}) {
    auto& panel = part<ui::Control>(name);
    panel.Visible = !panel.Visible;
  }
  // The filter panel's parts, stacked.
  part<ui::Control>("labTitleSearch").Top = 10;
  int y = 49;
  const char* stacked[] = {"paSearchFilter1",     "paSearchContent1",
                           "paSearchFilterAndOr", "paSearchFilter2",
                           "paSearchContent2",    "paSearchFilterPeriod",
                           "paSearchFilterDate",  "paSearchFilterPeriodSelect"};
  for (const char* name : stacked) {
    auto& panel = part<ui::Control>(name);
    panel.Top = y;
    y += panel.Height;
  }
  auto bottomOf = [&](const char* name) {
    auto& c = part<ui::Control>(name);
    return c.Top + c.Height;
  };
  const char* above = part<ui::Control>("paSearchFilterPeriod").Visible
                          ? "paSearchFilterPeriodSelect"
                      : part<ui::Control>("paSearchContent2").Visible ? "paSearchContent2"
                                                                      : "paSearchContent1";
  part<ui::Control>("paSearchBtn").Top = bottomOf(above) + 12;

  if (m) {
    try {
      toolkit::ov_Translate(this, nullptr, "", m->CONFIG_LANGUAGE);
    } catch (const std::exception& e) {
      // A session without its folders still lists its records.
      if (core::tdm_ov* dm = core::dm_ov()) dm->ov_ErrorLog(e);
    }
  }
  stateEdit("ed_FormOrigin").Text = Name;

  const TOVOpeningRequest request = ov_OpeningRequest();
  if (request.insertAtOnce) {
    btnSearchCRUDClick(this);
    runEvent(part<ui::Control>("btnNewReg"), "OnClick");
  } else if (request.record != 0) {
    auto& fields = part<ui::ComboBox>("cbxSearchCRUDField1");
    if (!fields.Items.empty()) fields.ItemIndex = 0;
    auto& content = part<ui::Edit>("edSearchCRUD1");
    content.Text = std::to_string(request.record);
    btnSearchCRUDClick(this);
    if (request.mode == TOVOpenMode::Show)
      runEvent(part<ui::Control>("dbgSearchCRUD"), "OnDblClick");
    else if (request.mode == TOVOpenMode::Edit)
      runEvent(part<ui::Control>("btnEditReg"), "OnClick");
    content.Text.clear();
  } else {
    btnSearchCRUDClick(this);
    toolkit::ov_DBGridUpdateAll(this, false, false, true);
  }
}

}  // namespace records
