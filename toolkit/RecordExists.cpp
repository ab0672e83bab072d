// The uniqueness test of "valid:not-exists": is there a stored row, other
// than the record being edited, that holds the control's value? Table and
// column names come from the screen's definition and are checked to be
// plain names; the value and the edited record's key travel as parameters.
#include <charconv>
#include <optional>
#include <regex>
#include <string>

#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "core/Strings.h"
#include "platform/base/Log.h"
#include "platform/base/Text.h"
#include "platform/data/DataSet.h"
#include "platform/data/MemTable.h"
#include "platform/ui/Component.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/Exceptions.h"
#include "toolkit/FormValidation.h"
#include "toolkit/HintDirectives.h"

namespace toolkit {
namespace {

bool plainName(const std::string& name) {
  static const std::regex kName("^[A-Za-z_][A-Za-z0-9_$]*(\\.[A-Za-z_][A-Za-z0-9_$]*)?$");
  return std::regex_match(name, kName);
}

std::string textOf(ui::Component* c) {
  if (!c || !c->hasProperty("Text")) return {};
  const ui::PropValue v = c->getProperty("Text");
  const auto* s = std::get_if<std::string>(&v);
  return s ? *s : std::string{};
}

// The value as the rule compares it: text with "<str>", otherwise a number;
// nothing when a number is wanted and the text is none (no stored row can
// hold it).
std::optional<data::Value> typed(const std::string& value, bool quoted) {
  if (quoted) return data::Value{value};
  const std::string v = base::trim(value);
  if (auto n = base::parseInt(v)) return data::Value{static_cast<std::int64_t>(*n)};
  double d = 0;
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), d);
  if (!v.empty() && ec == std::errc() && end == v.data() + v.size()) return data::Value{d};
  return std::nullopt;
}

}  // namespace

bool ov_RecordExists(ui::Component* pFormFrame, ui::Control* pObj, bool /*pShowMsg*/) {
  if (!pFormFrame || !pObj) return false;
  const std::string& hint = pObj->Hint;
  std::string dsName = base::trim(ov_GetHintProperty("ds:", hint));
  if (dsName.empty()) dsName = "dsmaster";
  std::string table = base::trim(ov_GetHintProperty("table:", hint));
  if (table.empty()) table = textOf(pFormFrame->FindComponent("ed_Table_ItemSel"));
  std::string where = ov_GetHintProperty("where:", hint);
  if (where.empty()) where = textOf(pFormFrame->FindComponent("ed_Where_Search"));
  std::string field = base::trim(ov_GetHintProperty("field:", hint));

  std::string value, state, keyColumn;
  data::DataSet* dataSet = nullptr;
  if (field.empty()) {
    if (auto* edit = dynamic_cast<ui::DBEdit*>(pObj)) {
      field = edit->DataField;
      value = edit->Text;
      state = base::trim(textOf(pFormFrame->FindComponent("ed_Table_Status")));
      keyColumn = base::trim(textOf(pFormFrame->FindComponent("ed_Pk")));
      ui::Component* ds = pFormFrame->FindComponent(dsName);
      if (auto* source = dynamic_cast<ui::DataSourceComponent*>(ds);
          source && base::asciiLower(ds->Name) == dsName)
        dataSet = source->Source().DataSet();
    }
  } else {
    value = textOf(pObj);
  }
  if (table.empty() || field.empty()) return false;
  if (!plainName(table) || !plainName(field) || (!keyColumn.empty() && !plainName(keyColumn))) {
    base::logLine("ov_RecordExists: not a plain table or column name in the hint of " + pObj->Name);
    return false;
  }

  const auto bound = typed(value, hint.find("not-exists<str>") != std::string::npos);
  if (!bound) return false;
  std::vector<data::Value> params{*bound};
  std::string sql = " select " + field + " from  " + table + " where " + field + " = :pValue";
  if (state == "E" && dataSet && !keyColumn.empty()) {
    if (data::Field* key = dataSet->FindField(keyColumn)) {
      sql += " and   " + keyColumn + " <> :pKey";
      params.push_back(key->Value());
    }
  }
  // The screen's filter as one group: an OR in it must not reach past the value.
  if (!base::trim(where).empty()) sql += " and (" + core::replaceAll(where, "''", "'") + ")";

  core::tdm_ov* dm = core::dm_ov();
  core::Tmm* m = core::mm();
  if (!dm || !m) return false;
  dm->memTemp.Close();
  data::MemTable* rows = dm->ov_GetRecord(true, false, sql, params);
  if (!rows) {
    dm->ov_ShowError(
        m->MSG_CONTACT_SUPPORT + "\r\n\r\nRegistro já existe\r\n\r\n" + m->varC_LastErrorMsg, 360,
        360);
    throw ui::EAbort();
  }
  dm->memTemp.CopyDataSet(*rows);
  return !dm->memTemp.IsEmpty();
}

}  // namespace toolkit
