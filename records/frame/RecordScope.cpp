// The check that the record a screen is about to open or delete is one its
// own list can show. The grid's current row normally is; the check is what
// keeps a row that reached the grid some other way (a forged event, a list
// built without the screen's filter) from being edited or deleted.
#include <string>
#include <vector>

#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/base/Log.h"
#include "platform/base/Text.h"
#include "platform/data/Query.h"
#include "platform/data/SqlText.h"
#include "platform/ui/Controls.h"
#include "records/frame/BaseRecordFrame.h"
#include "records/query/ConditionGroup.h"
#include "records/query/RecordSearch.h"

namespace records {

bool TfrmBaseCRUD::ov_CurrentRowInScope() {
  const std::string fixed = base::trim(stateEdit("ed_Where_Search").Text);
  if (fixed.empty()) return true;
  core::Tmm& m = *core::mm();
  core::tdm_ov& dm = *core::dm_ov();
  auto refuse = [&](const std::string& why) {
    base::logLine(">>> " + ClassName() + ": user " + std::to_string(m.varI_User) +
                  " refused a record outside the screen's list: " + why);
    dm.ov_ShowMessage(m.MSG_RECORD_NOT_FOUND, "warning", 360, 360);
    return false;
  };
  if (!sqlSearchMaster.Active() || sqlSearchMaster.IsEmpty()) return refuse("no current row");

  // The screen's own list statement, narrowed to the row's key.
  std::string keyed;
  std::vector<data::Value> values;
  for (const std::string& column : ov_KeyColumns()) {
    const data::Field* field = sqlSearchMaster.FindField(column);
    if (!data::IsPlainIdentifier(column) || !field || field->IsNull())
      return refuse("no value of key " + column);
    values.push_back(field->Value());
    keyed += (keyed.empty() ? "" : " AND ") + std::string("tab.") + column + " = :ov_scope" +
             std::to_string(values.size());
  }
  if (values.empty()) return refuse("no key");
  const std::string base = bSearchBaseKept ? cSearchBase : ov_SearchBaseOf(sqlSearchMaster.SQL());
  data::Query probe(&m.SQLConn);
  probe.SetSQL(base + " WHERE " + ov_GroupedCondition(fixed) + " AND (" + keyed + ")");
  for (size_t i = 0; i < values.size(); ++i)
    probe.ParamByName("ov_scope" + std::to_string(i + 1)).SetValue(values[i]);
  if (!dm.ov_OpenQuery(probe, true)) return refuse("the check failed");
  if (probe.IsEmpty()) return refuse("key " + data::ValueToString(values.front()));
  return true;
}

}  // namespace records
