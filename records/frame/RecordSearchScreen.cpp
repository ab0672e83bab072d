// The record screen's search handlers: the filter panel, the quick search and
// the filter search they both end in.
#include <chrono>
#include <string>
#include <variant>
#include <vector>

#include "core/Constants.h"
#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/base/Text.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Pickers.h"
#include "records/frame/BaseRecordFrame.h"
#include "records/frame/SearchFieldList.h"
#include "records/query/RecordSearch.h"
#include "toolkit/AnimationScripts.h"

namespace records {

namespace {

// Slide states of the filter panel (its Tag).
constexpr long long kPanelHidden = 0;
// Tag values only; the helpers below compare them exactly, and any other value counts as none of
// these.
constexpr long long kPanelShown = -1;
// Hidden on a phone held upright, where it starts out of sight.
constexpr long long kPanelPhoneHidden = -2;

// Separators are inserted every three digits from the right. For example, 1234567 with "." gives
// "1.234.567", and the sign is added back in front.
std::string withThousands(long long n, const std::string& separator) {
  std::string digits = std::to_string(n < 0 ? -n : n);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
    digits.insert(static_cast<size_t>(at), separator);
  return n < 0 ? "-" + digits : digits;
}

// The picker's time of day is dropped.
data::DateTime pickedDate(const ui::DateTimePicker& picker) {
  const ui::DateTimeParts p = ui::decodeDateTime(picker.DateTime);
  return data::DateTime::Date(p.year, p.month, p.day);
}

// The panel slides left by its own width, ending fully out of view.
void slideOut(ui::Control& panel) {
  panel.Tag = kPanelHidden;
  toolkit::ov_Anim(&panel, "left", std::to_string(-panel.Width), "0.4",
                   core::TOVGSAPEase::gsEaseBack, "0.4", core::TOVGSAPEaseType::gsEaseTypeOut, "",
                   "");
}

}  // namespace

// Runs the filter search. It builds a TOVSearchRequest from the panel, a pending quick search and
// the first-show limit, lets ov_BuildSearchStatement turn it into SQL with parameters, and reopens
// sqlSearchMaster on that SQL.
void TfrmBaseCRUD::btnSearchCRUDClick(ui::Component*) {
  ov_CloseLookUpLite();
  core::Tmm& m = *core::mm();
  core::tdm_ov& dm = *core::dm_ov();
  auto& panel = part<ui::Control>("paSearchFilters");
  if (panel.Tag == kPanelShown) slideOut(panel);
  ov_DefaultTitleForm();
  // A template the screen could not use left no grid query to run.
  if (base::trim(sqlSearchMaster.SQL()).empty() && !bSearchBaseKept) return;

  // The base is taken once, from the first grid SQL. Later searches build on it rather than on the
  // last built statement.
  if (!bSearchBaseKept) {
    cSearchBase = ov_SearchBaseOf(sqlSearchMaster.SQL());
    bSearchBaseKept = true;
  }
  TOVSearchRequest request;
  request.base = cSearchBase;
  request.fixedFilter = stateEdit("ed_Where_Search").Text;
  request.order = stateEdit("ed_Order_Search").Text;
  request.pk = base::trim(stateEdit("ed_PK").Text);
  request.keys = ov_KeyColumns();
  request.databaseKind = m.CONFIG_DATABASE_FIREDAC;
  request.limitKeyword = dm.ov_GetSQL(m.CONFIG_DATABASE_FIREDAC, "cmd_paginate", 0, 0, "");
  request.shortDateFormat = m.FormatSettings.ShortDateFormat;

  // The fields' types come from the grid query's columns: a closed query is
  // opened on its base first, without reading rows.
  auto fieldKind = [&](const std::string& item) -> std::optional<TOVSearchFieldKind> {
    // The probe copy uses a row limit of 0, so the grid query opens on its columns only. If that
    // open fails, the whole search stops.
    if (!sqlSearchMaster.Active()) {
      TOVSearchRequest probe = request;
      probe.rowLimit = 0;
      auto statement = std::get<TOVSearchStatement>(ov_BuildSearchStatement(probe));
      sqlSearchMaster.SetSQL(statement.sql);
      if (!dm.ov_OpenQuery(sqlSearchMaster, true)) {
        sqlSearchMaster.Close();
        return std::nullopt;
      }
    }
    const data::Field* field =
        sqlSearchMaster.FindField(dm.ov_ExtractFieldNameFromSearchItem(item, true));
    // A field missing from the query is still searched, as kind Other.
    return field ? ov_SearchFieldKind(field->DataType()) : TOVSearchFieldKind::Other;
  };
  // One filter of the panel, when it has an item and a content.
  auto filter = [&](const char* fields, const char* content,
                    const char* ops) -> std::optional<std::optional<TOVSearchFilter>> {
    const std::string item = base::asciiLower(ov_SearchFieldExpression(this, fields).value_or(""));
    const std::string typed = base::trim(part<ui::Edit>(content).Text);
    if (base::trim(item).empty() || typed.empty()) return std::optional<TOVSearchFilter>{};
    const auto kind = fieldKind(item);
    if (!kind) return std::nullopt;
    return std::optional<TOVSearchFilter>{
        TOVSearchFilter{dm.ov_ExtractFieldNameFromSearchItem(item, false), *kind,
                        static_cast<int>(part<ui::ComboBox>(ops).ItemIndex), typed}};
  };
  const auto first = filter("cbxSearchCRUDField1", "edSearchCRUD1", "cbxSearchCRUDOpt1");
  if (!first) return;
  const auto second = filter("cbxSearchCRUDField2", "edSearchCRUD2", "cbxSearchCRUDOpt2");
  if (!second) return;
  request.filter1 = *first;
  request.filter2 = *second;
  request.andCombine = part<ui::CheckBox>("cbxAndOr").Checked;
  // A date range applies only when a date field is chosen, using both pickers' dates.
  if (auto dateItem = ov_SearchFieldExpression(this, "cbxSearchCRUDFieldDate");
      dateItem && !base::trim(*dateItem).empty())
    request.dateRange =
        TOVSearchDateRange{dm.ov_ExtractFieldNameFromSearchItem(base::asciiLower(*dateItem), false),
                           pickedDate(part<ui::DateTimePicker>("edSearchCRUDDtIni")),
                           pickedDate(part<ui::DateTimePicker>("edSearchCRUDDtEnd"))};

  // A pending quick search looks for its text in every field of the first list.
  if (!cFilters.empty()) {
    request.quickText = cFilters;
    if (auto* list = dynamic_cast<TOVSearchFieldList*>(FindComponent("cbxSearchCRUDField1_Fields")))
      for (const std::string& entry : list->Items) {
        const std::string item = base::asciiLower(entry);
        if (base::trim(item).empty()) continue;
        const auto kind = fieldKind(item);
        if (!kind) return;
        request.quickFields.push_back(
            TOVSearchField{dm.ov_ExtractFieldNameFromSearchItem(item, false), *kind});
      }
  }

  const std::string grid = part<ui::Component>("dbgSearchCRUD").Hint;
  // A first-show limit applies only once, while sqlSearchMasterTag is 1. A set ed_CodMaster Tag
  // limits the result to one row; otherwise iFirstShow is used, with negatives treated as 0.
  if ((grid.find("firstshow:") != std::string::npos || Tag != 0) && sqlSearchMasterTag == 1) {
    request.rowLimit = stateEdit("ed_CodMaster").Tag != 0 ? 1 : std::max(iFirstShow, 0);
    sqlSearchMasterTag = 0;
  }

  const auto built = ov_BuildSearchStatement(request);
  // A refusal is shown as one of two messages, and the grid keeps its current contents.
  if (const auto* refusal = std::get_if<TOVSearchRefusal>(&built)) {
    dm.ov_ShowMessage(*refusal == TOVSearchRefusal::ContentMustBeNumeric
                          ? m.MSG_BUGERROR_CONTENT_MUST_BE_NUMERIC
                          : m.MSG_BUGERROR_INVALID_SEARCH_OPERATOR,
                      "info", 360, 360);
    return;
  }
  const auto& statement = std::get<TOVSearchStatement>(built);
  sqlSearchMaster.Close();
  sqlSearchMaster.SetSQL(statement.sql);
  // The whole list is opened alike by everyone: its count is kept for the
  // process. What a user searched for is counted each time.
  sqlSearchMaster.SetKeepCount(!request.filter1 && !request.filter2 && !request.dateRange &&
                               request.quickText.empty());
  // The parameters are bound in order, as ov_s1, ov_s2 and so on.
  for (size_t i = 0; i < statement.params.size(); ++i)
    sqlSearchMaster.ParamByName("ov_s" + std::to_string(i + 1)).SetValue(statement.params[i]);
  // A monotonic millisecond tick is stored, cut to 32 bits.
  m.varDW_LastTick =
      static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
  if (!dm.ov_OpenQuery(sqlSearchMaster, true)) {
    sqlSearchMaster.Close();
    return;
  }
  // Shown now when the count is known, else once the grid has counted.
  recordCountPending_ = iFirstShow < 0;
  ov_ShowRecordCount();
  // After the first search no first-show limit remains, so later searches show their count.
  iFirstShow = -1;
}

// Shows the count once per search: only when a count is pending, the query is open and the count
// is known. The flag is then cleared, so a repeated call changes nothing.
void TfrmBaseCRUD::ov_ShowRecordCount() {
  if (!recordCountPending_ || !sqlSearchMaster.Active()) return;
  const std::optional<int> count = sqlSearchMaster.KnownRecordCount();
  if (!count) return;
  recordCountPending_ = false;
  core::Tmm& m = *core::mm();
  part<ui::Label>("labState").Caption =
      "[ " + withThousands(*count, m.FormatSettings.ThousandSeparator) + " " + m.MSG_RECORDS + " ]";
}

// Quick search puts the text into cFilters and the first content box, then runs the filter search.
// ClearAfter empties cFilters when the call ends, even by an exception, so the quick text applies
// to this one search only.
void TfrmBaseCRUD::btnQuickSearchClick(ui::Component* sender) {
  ov_CloseLookUpLite();
  part<ui::PageControl>("pgBaseCadControl").setActivePage(&part<ui::TabSheet>("tabSearch"));
  const std::string text = base::trim(part<ui::Edit>("edQuickSearch").Text);
  cFilters = text;
  part<ui::Edit>("edSearchCRUD1").Text = text;
  struct ClearAfter {
    std::string& filters;
    ~ClearAfter() { filters.clear(); }
  } clear{cFilters};
  btnSearchCRUDClick(sender);
}

void TfrmBaseCRUD::edQuickSearchKeyDown(ui::Component* sender, ui::EventArgs& args) {
  // Key 13 (Enter) starts the search.
  if (args.key == 13) btnQuickSearchClick(sender);
}

void TfrmBaseCRUD::edSearchCRUD1KeyDown(ui::Component* sender, ui::EventArgs& args) {
  if (args.key == 13) btnSearchCRUDClick(sender);
}

// Ignored while the record is being edited or inserted.
void TfrmBaseCRUD::btnSearchClick(ui::Component*) {
  ov_CloseLookUpLite();
  const auto state = sqlMaster.State();
  if (state == data::DataSetState::dsEdit || state == data::DataSetState::dsInsert) return;
  auto& pages = part<ui::PageControl>("pgBaseCadControl");
  auto& search = part<ui::TabSheet>("tabSearch");
  // The search tab is shown only when New is enabled and layout 1 is not in use.
  if (part<ui::Control>("btnNewReg").Enabled && !bModelCrud1) search.TabVisible = true;
  pages.setActivePage(&search);
  if (!bModelCrud1) {
    auto& panel = part<ui::Control>("paSearchFilters");
    // The first tap on a phone opens the panel as every later one does.
    if (panel.Tag == kPanelHidden || panel.Tag == kPanelPhoneHidden) {
      panel.Tag = kPanelShown;
      panel.Visible = true;
      toolkit::ov_Anim(&panel, "left", "0", "0.4", core::TOVGSAPEase::gsEasePower1, "0.4",
                       core::TOVGSAPEaseType::gsEaseTypeOut, "", "");
    } else if (panel.Tag == kPanelShown) {
      slideOut(panel);
    } else {
      // An unknown Tag is reset to hidden, without any animation.
      panel.Tag = kPanelHidden;
    }
  }
  const auto code = base::parseInt(base::trim(stateEdit("ed_CodMaster").Hint));
  // A positive ed_CodMaster hint also runs the search right away.
  if (code && *code > 0) btnSearchCRUDClick(nullptr);
}

void TfrmBaseCRUD::btnSearchMoreFiltersClick(ui::Component*) {
  const bool hasDateFields = part<ui::ComboBox>("cbxSearchCRUDFieldDate").Items.size() > 0;
  auto toggle = [&](const char* name) {
    auto& c = part<ui::Control>(name);
    c.Visible = !c.Visible;
  };
  auto toggleDate = [&](const char* name) {
    auto& c = part<ui::Control>(name);
    // The date panels can only become visible when at least one date field exists; otherwise they
    // stay hidden.
    c.Visible = !c.Visible && hasDateFields;
  };
  for (const char* name :
       {"paSearchFilterPeriodSelect", "paSearchFilterDate", "paSearchFilterPeriod"})
    toggleDate(name);
  for (const char* name : {"paSearchContent2", "paSearchFilter2", "paSearchFilterAndOr"})
    toggle(name);
  // The buttons go below the lowest visible part.
  const char* anchor = part<ui::Control>("paSearchFilterPeriod").Visible
                           ? "paSearchFilterPeriodSelect"
                       : part<ui::Control>("paSearchContent2").Visible ? "paSearchContent2"
                                                                       : "paSearchContent1";
  const auto& above = part<ui::Control>(anchor);
  // The buttons are placed 12px below the anchor's bottom edge.
  part<ui::Control>("paSearchBtn").Top = above.Top + above.Height + 12;
}

void TfrmBaseCRUD::cbxSearchCRUDPeriodChange(ui::Component*) {
  core::Tmm& m = *core::mm();
  // The pickers then take varD_DtIni and varD_DtEnd as they stand after this call, with the time
  // dropped. A date that cannot be encoded gives 0.
  core::dm_ov()->ov_ReportDateInterval(part<ui::ComboBox>("cbxSearchCRUDPeriod").Text);
  auto toPicker = [](const data::DateTime& d) {
    return ui::encodeDateTime({d.year, d.month, d.day, 0, 0, 0, 0}).value_or(0);
  };
  part<ui::DateTimePicker>("edSearchCRUDDtIni").DateTime = toPicker(m.varD_DtIni);
  part<ui::DateTimePicker>("edSearchCRUDDtEnd").DateTime = toPicker(m.varD_DtEnd);
}

void TfrmBaseCRUD::cbxAndOrChange(ui::Component*) {
  core::Tmm& m = *core::mm();
  auto& box = part<ui::CheckBox>("cbxAndOr");
  box.Caption = (box.Checked ? m.MSG_SEARCH_CONDICIONAL_AND : m.MSG_SEARCH_CONDICIONAL_OR) + "...";
}

void TfrmBaseCRUD::dbgSearchCRUDColumnSort(ui::Component* sender, ui::EventArgs& args) {
  // The column is sorted ascending unless the direction is exactly "DESC".
  core::dm_ov()->ov_GridSortColumn(dynamic_cast<ui::DBGrid*>(sender), args.param("field"),
                                   args.param("direction") != "DESC");
}

void TfrmBaseCRUD::dbgSearchCRUDDrawColumnCell(ui::Component* sender, ui::EventArgs&) {
  auto& grid = dynamic_cast<ui::DBGrid&>(*sender);
  // The cell is drawn with the column being drawn and its attributes, while row and column are
  // passed as 0.
  core::dm_ov()->ov_GridDrawCell(sender, 0, 0, grid.DrawingColumn(), grid.CellAttribs());
}

}  // namespace records
