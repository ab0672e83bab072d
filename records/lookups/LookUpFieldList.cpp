// The field list of a form's record query: the "[[fields]]" of sqlMaster
// becomes the columns its record controls show, then the columns of a
// detail form's master code, the table's key columns and its audit columns.
// Controls without a data source are bound to dsMaster on the way. The
// control pass follows.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "core/CompanyScope.h"
#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "core/SharedTypes.h"
#include "platform/base/Text.h"
#include "platform/data/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBControls.h"
#include "records/lookups/LookUpControls.h"
#include "records/query/AuditColumns.h"
#include "records/query/RecordSql.h"
#include "toolkit/HintDirectives.h"

namespace core {
namespace {

bool has(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// A lookup edit: "edlkp..." that is none of its companions.
bool lookupEdit(const std::string& lowerName) {
  return lowerName.starts_with("edlkp") && !has(lowerName, "_setds") &&
         !has(lowerName, "_pesqextra") && !has(lowerName, "_codid");
}

// The data source a hint's "ds:" names, "dsMaster" when it names none.
std::string hintDataSource(const std::string& hint) {
  std::string ds = base::trim(toolkit::ov_GetHintProperty("ds:", hint));
  if (const size_t blank = ds.find(' '); blank != std::string::npos) ds.erase(blank);
  return ds.empty() ? "dsMaster" : ds;
}

// A data-bound combo box whose items read "caption|value" stores the values.
void storedValues(ui::ComboBox& combo) {
  if (has(combo.Hint, "cbbx:")) return;
  if (std::none_of(combo.Items.begin(), combo.Items.end(),
                   [](const std::string& item) { return has(item, "|"); }))
    return;
  std::string values, pairs;
  for (std::string& item : combo.Items.edit()) {
    const size_t bar = item.find('|');
    if (bar == std::string::npos) continue;
    const std::string value = item.substr(bar + 1, 10);
    item.erase(bar);
    values += (values.empty() ? "" : ",") + value;
    pairs += (pairs.empty() ? "" : ",") + item + "=" + value;
  }
  combo.Hint = toolkit::ov_SetHintProperty("{" + values + "}", "cbbx:", combo.Hint, true);
  combo.Hint = toolkit::ov_SetHintProperty(pairs, "cbbxdata:", combo.Hint, true);
}

}  // namespace

void tdm_ov::ov_RenderLookUpControls(ui::Component* pForm) {
  if (!pForm) return;
  records::ov_BuildLookUpGroups(*pForm);
  // The screens keep their queries as members: found by name.
  data::Query* master = nullptr;
  if (auto* owner = dynamic_cast<DataSetOwner*>(pForm))
    for (data::DataSet* ds : owner->ownedDataSets())
      if (ds->Name() == "sqlMaster") master = dynamic_cast<data::Query*>(ds);
  auto* dsMaster = dynamic_cast<ui::DataSourceComponent*>(pForm->FindComponent("dsMaster"));
  if (master && dsMaster && has(master->SQL(), "[[fields]]")) {
    const bool firebird = mainModule().CONFIG_DATABASE_FIREDAC == "FIREBIRD";
    std::vector<std::string> columns;
    auto add = [&](std::string column) {
      column = base::trim(column);
      if (column.empty()) return;
      // A name that starts with a digit needs quotes on Firebird.
      if (std::isdigit(static_cast<unsigned char>(column[0])))
        column = firebird ? "\"" + base::asciiUpper(column) + "\"" : base::asciiLower(column);
      if (std::none_of(columns.begin(), columns.end(),
                       [&](const std::string& c) { return base::iequals(c, column); }))
        columns.push_back(column);
    };

    for (const auto& owned : pForm->ownedComponents()) {
      ui::Component* c = owned.get();
      const std::string name = base::asciiLower(c->Name);
      auto* bound = dynamic_cast<ui::FieldBinding*>(c);
      if (bound) {
        if (has(name, "_setds")) {
          // A companion of a lookup copies a looked-up column into the
          // master record.
          const std::string lookup = name.substr(0, name.find("_setds"));
          auto* edit = pForm->FindComponent(lookup);
          const bool searchOnly = edit && edit->Hint.find("lkponlysearch") != std::string::npos;
          if (!searchOnly && base::iequals(hintDataSource(c->Hint), "dsMaster")) {
            std::string saveTo = toolkit::ov_GetHintProperty("saveto:", c->Hint);
            add(saveTo == "_default" ? bound->DataField : saveTo);
          }
          continue;
        }
        if (!bound->DataSource() && bound->DataSourceName().empty() && !lookupEdit(name))
          bound->SetDataSource(&dsMaster->Source());
        if (auto* combo = dynamic_cast<ui::DBComboBox*>(c)) storedValues(*combo);
        if (bound->DataSource() == &dsMaster->Source() ||
            (!bound->DataSource() && base::iequals(bound->DataSourceName(), "dsMaster"))) {
          const std::string saveTo = toolkit::ov_GetHintProperty("saveto:", c->Hint);
          add(!saveTo.empty() && saveTo != "_default" ? saveTo : bound->DataField);
        }
        continue;
      }
      // Check boxes, switches and radio options drawn by the toolkit.
      auto* label = dynamic_cast<ui::Label*>(c);
      if (!label) continue;
      const std::string hint = base::asciiLower(c->Hint);
      const bool widget =
          has(hint, "bschk") || has(hint, "bsswt") || has(hint, "bsrgp") || name.starts_with("bs");
      if (!widget ||
          !(has(c->Hint, "__") || has(hint, "field:") || name.find("_db", 1) != std::string::npos))
        continue;
      if (name.starts_with("bs") && has(name, "_db")) {
        if (!has(hint, " ds:") || has(hint, " ds:dsmaster"))
          add(ov_GetParamFromRGP(c->Name, rptFIELD));
      } else if (has(hint, "field:")) {
        if (has(hint, " ds:") && !has(hint, " ds:dsmaster")) continue;
        std::string field = c->Hint.substr(hint.find("field:") + 6);
        field = base::trim(field);
        field = field.substr(0, field.find_first_of(" |]"));
        add(field);
      } else {
        add(c->Hint.substr(c->Hint.find("__") + 2, 100));
      }
    }
    if (auto* code = pForm->FindComponent("ed_CodMaster"); code && !base::trim(code->Hint).empty())
      add(code->Hint);
    auto* table = dynamic_cast<ui::Edit*>(pForm->FindComponent("ed_Table_ItemSel"));
    if (table && memPK.Active()) {
      const std::string name = base::asciiLower(base::trim(table->Text));
      memPK.SetFiltered(false);
      memPK.SetFilter("table='" + records::ov_ReplaceAll(name, "'", "''") + "'");
      memPK.SetFiltered(true);
      for (memPK.First(); !memPK.Eof(); memPK.Next()) add(memPK.FieldByName("pk").AsString());
      memPK.SetFiltered(false);
    }
    // They join the record so that a save can stamp them, whether or not a
    // control shows them.
    if (table)
      for (const std::string& column :
           records::ov_AuditColumns(mainModule().SQLConn, base::trim(table->Text)))
        add(column);
    // A table kept per company takes the entered company's number on a new
    // row, or the row would be missing from the company's own lists.
    if (table && !core::ov_CompanyCondition(base::trim(table->Text), "tab").empty() &&
        !base::iequals(base::trim(table->Text), "usuarios"))
      add("codiemp");
    std::string list;
    for (const std::string& c : columns) list += (list.empty() ? "" : ", ") + c;
    master->SetSQL(records::ov_ReplaceAll(master->SQL(), "[[fields]]", list));
  }
  ov_RenderControls(pForm, nullptr);
}

}  // namespace core
