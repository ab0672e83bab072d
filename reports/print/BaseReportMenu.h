// TfrmBaseReportMenu: the base of the report menus, screens in a tab of the
// main screen where the user picks a report model, sets its period and
// filters and sees the report's PDF on the screen's second page. It holds
// the layout, the model list, the period filter, the print options and the
// work row of tb_reports (inserted, never posted) whose columns the filter
// controls write. A concrete menu adds its filters and models and prints.
#pragma once

#include <optional>
#include <string>

#include "core/DataSetOwner.h"
#include "platform/data/Query.h"
#include "platform/data/Value.h"
#include "records/frame/BaseFrame.h"

namespace ui {
class URLFrame;
}

namespace reports {

// The two dates of a menu's period edits.
struct TOVReportPeriod {
  data::DateTime Start;
  data::DateTime End;
};

class TfrmBaseReportMenu : public records::TfrmBase, public core::DataSetOwner {
 public:
  explicit TfrmBaseReportMenu(ui::Component* owner);
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  std::vector<data::DataSet*> ownedDataSets() override { return {&sqlMaster, &sqlSearchMaster}; }

  void UniFrameCreate(ui::Component* sender);
  void UniFrameReady(ui::Component* sender);
  void UniFrameDestroy(ui::Component* sender);
  void dsMasterStateChange(ui::Component* sender);
  void lbxReportOptionsChange(ui::Component* sender);
  void cbxSearchCRUDFieldDateChange(ui::Component* sender);
  void cbxSearchCRUDPeriodChange(ui::Component* sender);
  // The start of processing: picks the only model, or asks for one; then
  // the report is made by the concrete menu. False when there is nothing
  // to make.
  virtual bool ov_StartProcessing();
  virtual void btnProcessReportClick(ui::Component* sender);
  virtual void labShowReportClick(ui::Component* sender);
  virtual void btnSaveReportClick(ui::Component* sender);
  void labDownloadReportClick(ui::Component* sender);
  void btnOptionsClick(ui::Component* sender);
  void labOptionsReportClick(ui::Component* sender);
  // From the report page back to the options; from the options, the tab
  // closes and the work row is dropped unwritten.
  void btnExitClick(ui::Component* sender);
  void labExitClick(ui::Component* sender);
  void pgBaseCadControlChange(ui::Component* sender);

  // The work row of tb_reports: the filters' values, never posted.
  data::Query sqlMaster;
  data::Query sqlSearchMaster;

  std::string cMSG_SELECT_REPORT;
  std::string cMSG_PREPARING_REPORT;

  // The chosen model's report form name; empty when none is chosen.
  std::string ov_ChosenReportForm() const;
  // The SQL column behind the chosen date field; empty when none is chosen.
  std::string ov_ChosenDateColumn() const;
  // The dates of the period edits read in the session's date format; a
  // message and nothing when either is not a date.
  std::optional<TOVReportPeriod> ov_ReadPeriod() const;

  ui::URLFrame& UniURLFrameReport() const;

 protected:
  void ov_CloseLookUpLite();
  void ov_OpenWorkRow();
};

// The menu texts for a session language: "select a report" and "preparing".
std::pair<std::string, std::string> reportMenuTexts(int language);

}  // namespace reports
