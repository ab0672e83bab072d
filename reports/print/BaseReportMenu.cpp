/*
 * Provides the report menu screen: a search tab, where the user picks a report from a list, a date
 * column and a period, and a report tab. On creation it binds the data sources to its queries and
 * copies the session's search variables into hidden edits. It opens an unsaved work row in
 * tb_reports under a random key, sets both dates to today and loads messages in the session's
 * language. The report list and a parallel combo of form names stay in step by index;
 * ov_StartProcessing checks that a report is chosen and records this menu in the session module.
 * Exit from the search tab discards the work row and closes the screen's tab.
 */
#include "reports/print/BaseReportMenu.h"

#include <random>
#include <regex>

#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/base/Text.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Pickers.h"
#include "platform/ui/Session.h"
#include "records/frame/DateIntervals.h"
#include "records/frame/SearchFieldList.h"
#include "records/lookups/LookUpRefresh.h"
#include "toolkit/FormTranslation.h"
#include "toolkit/LayoutEntry.h"

namespace reports {
namespace {

// Null outside a session, so both queries are then built without a connection.
data::Connection* sessionConnection() {
  core::Tmm* m = core::mm();
  return m ? &m->SQLConn : nullptr;
}

std::string shortDateFormat() {
  const core::Tmm* m = core::mm();
  // Falls back to dd/MM/yyyy when there is no session or the configured format is empty.
  return m && !m->FormatSettings.ShortDateFormat.empty() ? m->FormatSettings.ShortDateFormat
                                                         : std::string("dd/MM/yyyy");
}

std::string dateText(const data::DateTime& d) {
  // The time part is zeroed; a date that does not encode gives an empty text.
  const auto value = ui::encodeDateTime({d.year, d.month, d.day, 0, 0, 0, 0});
  return value ? ui::formatDateTime(*value, shortDateFormat()) : std::string();
}

// The work key of a menu's unposted row; the row is never written, so the
// key only has to be a number of the key column's kind.
int newWorkKey() {
  thread_local std::mt19937 random{std::random_device{}()};
  // The sum of two draws gives a key from 0 to 149999; the generator is seeded once per thread.
  return std::uniform_int_distribution<int>(0, 99999)(random) +
         std::uniform_int_distribution<int>(0, 49999)(random);
}

}  // namespace

std::pair<std::string, std::string> reportMenuTexts(int language) {
  switch (language) {
    // Portuguese and Turkish share the Portuguese texts.
    case core::ltpt_BR:
    case core::lttr_TR:
      return {"Selecione um relatório", "Preparando Relatório..."};
    case core::lten_US:
    case core::lten_GB:
      return {"Select a report", "Preparing Report ..."};
    case core::ltes_ES:
      return {"Seleccionar un informe", "Preparando informe ..."};
    case core::ltfr_FR:
      return {"Sélectionner un rapport", "Préparation du rapport..."};
    case core::ltde_DE:
      return {"Bericht auswählen", "Bericht wird vorbereitet..."};
    case core::ltit_IT:
      return {"Seleziona un rapporto", "Preparazione rapporto..."};
    case core::ltru_RU:
      return {"Выберите отчет", "Подготовка отчета ..."};
    // Unknown languages, ltUNDEF included, get two empty messages.
    default:
      return {};
  }
}

TfrmBaseReportMenu::TfrmBaseReportMenu(ui::Component* owner)
    : records::TfrmBase(owner),
      sqlMaster(sessionConnection()),
      sqlSearchMaster(sessionConnection()) {
  sqlMaster.SetName("sqlMaster");
  sqlSearchMaster.SetName("sqlSearchMaster");
  sqlMaster.SetCachedUpdates(true);
  sqlSearchMaster.SetCachedUpdates(true);
}

const ui::ClassInfo& TfrmBaseReportMenu::staticClassInfo() {
  using T = TfrmBaseReportMenu;
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmBaseReportMenu", &records::TfrmBase::staticClassInfo())
          .definition("reports/print/BaseReportMenu.form")
          .handler("UniFrameCreate", &T::UniFrameCreate)
          .handler("UniFrameReady", &T::UniFrameReady)
          .handler("UniFrameDestroy", &T::UniFrameDestroy)
          .handler("dsMasterStateChange", &T::dsMasterStateChange)
          .handler("lbxReportOptionsChange", &T::lbxReportOptionsChange)
          .handler("cbxSearchCRUDFieldDateChange", &T::cbxSearchCRUDFieldDateChange)
          .handler("cbxSearchCRUDPeriodChange", &T::cbxSearchCRUDPeriodChange)
          .handler("btnProcessReportClick", &T::btnProcessReportClick)
          .handler("labShowReportClick", &T::labShowReportClick)
          .handler("btnSaveReportClick", &T::btnSaveReportClick)
          .handler("labDownloadReportClick", &T::labDownloadReportClick)
          .handler("btnOptionsClick", &T::btnOptionsClick)
          .handler("labOptionsReportClick", &T::labOptionsReportClick)
          .handler("btnExitClick", &T::btnExitClick)
          .handler("labExitClick", &T::labExitClick)
          .handler("pgBaseCadControlChange", &T::pgBaseCadControlChange)
          .build();
  return info;
}

ui::URLFrame& TfrmBaseReportMenu::UniURLFrameReport() const {
  return part<ui::URLFrame>("UniURLFrameReport");
}

void TfrmBaseReportMenu::ov_CloseLookUpLite() {
  if (auto* lookup =
          dynamic_cast<ui::Form*>(core::sessionRoot(ui::Session::current(), "frmLookUp_Lite")))
    lookup->Close();
}

void TfrmBaseReportMenu::UniFrameCreate(ui::Component* sender) {
  core::Tmm* m = core::mm();
  core::tdm_ov* dm = core::dm_ov();
  // The data sources are bound to the queries before the base frame's create handler runs.
  part<ui::DataSourceComponent>("dsMaster").SetDataSet(&sqlMaster);
  part<ui::DataSourceComponent>("dsSearchMaster").SetDataSet(&sqlSearchMaster);
  part<ui::Control>("paBaseBackGround").Color = 0xFFFFFF;
  part<ui::Control>("paOutrasOpcoes").Height = 100;

  records::TfrmBase::UniFrameCreate(sender);
  if (dm) dm->ov_RenderLookUpControls(this);

  auto& pages = part<ui::PageControl>("pgBaseCadControl");
  pages.TabBarVisible = false;
  if (auto* inner = dynamic_cast<ui::PageControl*>(FindComponent("pgComplementData"));
      inner && inner->PageCount() > 0 && inner->Pages(0)->TabVisible)
    inner->setActivePage(inner->Pages(0));
  pages.setActivePage(&part<ui::TabSheet>("tabSearch"));

  if (m) {
    // Session search state is copied into hidden edits, where the rest of the screen reads it.
    part<ui::Edit>("ed_Table_ItemSel").Text = m->varC_Table_Search;
    part<ui::Edit>("ed_Where_Search").Text = m->varC_SearchWhere;
    part<ui::Edit>("ed_Order_Search").Text = m->varC_SearchOrder;
    part<ui::Edit>("ed_FormOrigin").Text = m->varC_FormSource_Search;
    part<ui::Edit>("ed_FormOrigin_Tab").Text = m->varC_Selected_FormFrame;
    part<ui::Edit>("ed_Table_Status").Text = m->varC_StatusSearch;
  }
  ov_OpenWorkRow();

  if (m) m->varC_Lookup_Code.clear();
  records::ov_LookUpUpdateData(this, false);
  if (dm) dm->ov_FillSearchFieldsCRUD(this, "cbxSearchCRUDFieldDate", "", "");

  const std::string today = dateText(data::DateTime::Now().DatePart());
  part<ui::Edit>("edSearchCRUDDtIni").Text = today;
  part<ui::Edit>("edSearchCRUDDtEnd").Text = today;

  std::tie(cMSG_SELECT_REPORT, cMSG_PREPARING_REPORT) =
      reportMenuTexts(m ? m->varLT_Lang : core::ltUNDEF);

  auto& period = part<ui::ComboBox>("cbxSearchCRUDPeriod");
  period.Items.clear();
  // The leading empty item lets the period combo show no interval.
  period.Items.emplace_back();
  if (m)
    for (std::string& label : records::ov_DateIntervalLabels(*m))
      period.Items.push_back(std::move(label));
}

void TfrmBaseReportMenu::ov_OpenWorkRow() {
  core::tdm_ov* dm = core::dm_ov();
  if (!dm) return;
  std::string key = base::trim(dm->ov_GetPrimaryKey("tb_reports"));
  // The key column goes into the text: only a plain identifier does.
  static const std::regex identifier("^[A-Za-z_][A-Za-z0-9_]*$");
  // Anything that is not a plain identifier, an empty name included, falls back to codigo.
  if (!std::regex_match(key, identifier)) key = "codigo";
  part<ui::Edit>("ed_PK").Text = key;
  const int workKey = newWorkKey();
  sqlMaster.Close();
  // The validated column name goes into the SQL text, while the key value is bound as a parameter.
  sqlMaster.SetSQL("select * from tb_reports where " + key + " = :table_pk");
  sqlMaster.ParamByName("table_pk").SetAsInteger(workKey);
  // If the query fails to open, no row is inserted; ed_PK still holds the column name.
  if (!dm->ov_OpenQuery(sqlMaster, true)) return;
  // The appended row carries the random key so the bound edits have a record; btnExitClick cancels
  // it.
  sqlMaster.Insert();
  sqlMaster.FieldByName(key).SetAsInteger(workKey);
}

void TfrmBaseReportMenu::UniFrameReady(ui::Component* sender) {
  core::Tmm* m = core::mm();
  records::TfrmBase::UniFrameReady(sender);
  if (m) {
    toolkit::ov_Translate(this, nullptr, "", m->CONFIG_LANGUAGE);
    // Set again after the base ready handler and the translation have run.
    part<ui::Edit>("ed_FormOrigin").Text = m->varC_FormSource_Search;
  }
  // A non-positive area width leaves the options box at its width from the definition.
  if (const int width = ov_FrameAreaWidth(); width > 0)
    part<ui::Control>("sboxReportOptions").Width = width;
  // The period block follows paReportPeriod: it is hidden and disabled when that panel is hidden.
  const bool period = part<ui::Control>("paReportPeriod").Visible;
  auto& block = part<ui::Control>("ovBlock10");
  block.Enabled = period;
  block.Visible = period;
  if (core::tdm_ov* dm = core::dm_ov()) dm->ov_ResizeBlocks(this, true, true, true);
  // The lists and the filters fill their blocks' new widths.
  for (const char* name :
       {"lbxReportOptions", "cbxSearchCRUDPeriod", "cbxSearchCRUDFieldDate", "paOutrasOpcoes"}) {
    auto& control = part<ui::Control>(name);
    if (const ui::Control* blockOf = control.Parent();
        blockOf && blockOf->Width > control.Left + 40)
      control.Width = blockOf->Width - control.Left - 12;
  }
}

void TfrmBaseReportMenu::UniFrameDestroy(ui::Component*) {
  if (core::tdm_ov* dm = core::dm_ov()) dm->ov_CloseQuerys(this, false, false);
}

void TfrmBaseReportMenu::dsMasterStateChange(ui::Component*) {
  if (core::tdm_ov* dm = core::dm_ov()) {
    // Re-renders the layout styles and edit masks on every state change of sqlMaster, such as the
    // work row's insert.
    dm->ov_BootStrapRender(this, false, nullptr);
    dm->ov_ApplyEditMasks(this);
  }
}

void TfrmBaseReportMenu::lbxReportOptionsChange(ui::Component* sender) {
  ov_CloseLookUpLite();
  // Label clicks and other senders fall back to the list itself.
  auto* list = dynamic_cast<ui::ListBox*>(sender);
  if (!list) list = &part<ui::ListBox>("lbxReportOptions");
  auto& forms = part<ui::ComboBox>("cbxModelReport_form");
  const int index = list->ItemIndex;
  // The combo holds form names parallel to the list's captions, so the same index picks the form;
  // -1 or an index past the combo's items leaves Text empty.
  forms.ItemIndex = index;
  const auto& items = forms.Items.get();
  forms.Text = index >= 0 && index < static_cast<int>(items.size())
                   ? items[static_cast<std::size_t>(index)]
                   : std::string();
}

void TfrmBaseReportMenu::cbxSearchCRUDFieldDateChange(ui::Component*) {
  ov_CloseLookUpLite();
  const int index = part<ui::ComboBox>("cbxSearchCRUDFieldDate").ItemIndex;
  // The hidden field list is parallel to the date-field combo, so it takes the same index.
  part<records::TOVSearchFieldList>("cbxSearchCRUDFieldDate_Fields").ItemIndex = index;
}

void TfrmBaseReportMenu::cbxSearchCRUDPeriodChange(ui::Component*) {
  ov_CloseLookUpLite();
  core::Tmm* m = core::mm();
  core::tdm_ov* dm = core::dm_ov();
  if (!m || !dm) return;
  const std::string label = part<ui::ComboBox>("cbxSearchCRUDPeriod").Text;
  // A label with no known interval leaves both dates unchanged.
  if (!records::ov_DateIntervalFor(*m, label, records::ov_Today())) return;
  // The service module stores the interval's ends in varD_DtIni and varD_DtEnd, which the edits
  // then show.
  dm->ov_ReportDateInterval(label);
  part<ui::Edit>("edSearchCRUDDtIni").Text = dateText(m->varD_DtIni);
  part<ui::Edit>("edSearchCRUDDtEnd").Text = dateText(m->varD_DtEnd);
}

std::string TfrmBaseReportMenu::ov_ChosenReportForm() const {
  return base::trim(part<ui::ComboBox>("cbxModelReport_form").Text);
}

std::string TfrmBaseReportMenu::ov_ChosenDateColumn() const {
  // No chosen column gives an empty expression, and so does a column whose expression is not
  // found.
  if (base::trim(part<ui::ComboBox>("cbxSearchCRUDFieldDate").Text).empty()) return {};
  return records::ov_SearchFieldExpression(this, "cbxSearchCRUDFieldDate").value_or("");
}

std::optional<TOVReportPeriod> TfrmBaseReportMenu::ov_ReadPeriod() const {
  TOVReportPeriod period;
  for (const auto& [edit, date] : {std::pair{"edSearchCRUDDtIni", &period.Start},
                                   std::pair{"edSearchCRUDDtEnd", &period.End}}) {
    const auto& field = part<ui::Edit>(edit);
    const std::string text = base::trim(field.Text);
    // Both edits must parse in the session's short date format; the first that fails shows a
    // warning and ends the read.
    const auto value = ui::parseDateTime(text, shortDateFormat());
    if (!value) {
      if (core::tdm_ov* dm = core::dm_ov())
        dm->ov_ShowMessage("\"" + base::htmlEscape(text) + "\" não é uma data válida (" +
                               base::htmlEscape(field.FieldLabel) + ", " +
                               base::htmlEscape(shortDateFormat()) + ")",
                           "warning", 360, 360);
      return std::nullopt;
    }
    const ui::DateTimeParts parts = ui::decodeDateTime(*value);
    *date = data::DateTime::Date(parts.year, parts.month, parts.day);
  }
  return period;
}

bool TfrmBaseReportMenu::ov_StartProcessing() {
  auto& list = part<ui::ListBox>("lbxReportOptions");
  auto& forms = part<ui::ComboBox>("cbxModelReport_form");
  // A list of fewer than two entries needs no choice: index 0 is selected and mirrored into the
  // form combo.
  if (list.Items.get().size() < 2) {
    list.ItemIndex = 0;
    lbxReportOptionsChange(&list);
  } else if (base::trim(forms.Text).empty()) {
    if (core::tdm_ov* dm = core::dm_ov()) dm->ov_ShowMessage(cMSG_SELECT_REPORT, "info", 360, 360);
    return false;
  }
  // varC_Frame_ReportMenu is set only once a report form is settled.
  if (core::Tmm* m = core::mm()) m->varC_Frame_ReportMenu = this;
  return true;
}

void TfrmBaseReportMenu::btnProcessReportClick(ui::Component*) {
  ov_CloseLookUpLite();
  // In this frame processing goes no further than the selection check and the registration in the
  // session module.
  ov_StartProcessing();
}

void TfrmBaseReportMenu::labShowReportClick(ui::Component* sender) {
  TfrmBaseReportMenu::btnProcessReportClick(sender);
}

void TfrmBaseReportMenu::btnSaveReportClick(ui::Component*) {
  // Here saving only closes the light lookup.
  ov_CloseLookUpLite();
}

void TfrmBaseReportMenu::labDownloadReportClick(ui::Component* sender) {
  btnSaveReportClick(sender);
}

void TfrmBaseReportMenu::btnOptionsClick(ui::Component*) {
  // The base menu's options menu is empty.
  ov_CloseLookUpLite();
}

void TfrmBaseReportMenu::labOptionsReportClick(ui::Component* sender) {
  btnOptionsClick(sender);
}

void TfrmBaseReportMenu::btnExitClick(ui::Component*) {
  ov_CloseLookUpLite();
  // The search status is cleared on both exit paths.
  part<ui::Edit>("ed_Table_Status").Text.clear();
  auto& pages = part<ui::PageControl>("pgBaseCadControl");
  // From the report tab, Exit only goes back to the search tab.
  if (pages.ActivePage() == &part<ui::TabSheet>("tabReport")) {
    pages.setActivePage(&part<ui::TabSheet>("tabSearch"));
    return;
  }
  // The work row goes unwritten.
  sqlMaster.Cancel();
  sqlMaster.CancelUpdates();
  sqlMaster.Close();
  // Closing the tab frees this screen: nothing may follow.
  if (core::Tmm* m = core::mm(); m && m->oPgGeneral)
    if (ui::TabSheet* tab = m->oPgGeneral->ActivePage()) tab->Close();
}

void TfrmBaseReportMenu::labExitClick(ui::Component* sender) {
  btnExitClick(sender);
}

void TfrmBaseReportMenu::pgBaseCadControlChange(ui::Component*) {
  // Any page switch closes the light lookup.
  ov_CloseLookUpLite();
}

}  // namespace reports
