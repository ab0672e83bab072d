// The lookup write-back and refresh: the chosen key into the master record,
// every lookup group showing the record its stored key names, the companion
// edits copying looked-up columns into the master, combo boxes filled from
// a table ("cbx-fill:"), and a new master key written into detail rows.
#include <string>

#include "core/DatabaseFailure.h"
#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/base/Text.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/Session.h"
#include "records/lookups/LookUpControls.h"
#include "records/lookups/LookUpDirective.h"
#include "records/lookups/LookUpRefresh.h"
#include "records/query/RecordSql.h"
#include "toolkit/HintDirectives.h"
#include "toolkit/MainScreen.h"

namespace core {

namespace {

using records::ov_ReplaceAll;

// A negative key that marks a search-only lookup edit as holding no record. It is written into the
// edit's Tag, and because it is below zero, refreshLookUp's key < 0 branches blank that edit again
// when they read it back.
constexpr long long kNoRecord = -1234567;

// An empty part never counts as found, so has(text, "") is false, whereas find alone would report
// a match at position 0.
bool has(std::string_view text, std::string_view part) {
  return !part.empty() && text.find(part) != std::string_view::npos;
}

// True only for a non-null data set in edit or insert state. Each write into a master field below
// is guarded by this, so a browsing data set is never modified.
bool editing(const data::DataSet* ds) {
  return ds &&
         (ds->State() == data::DataSetState::dsEdit || ds->State() == data::DataSetState::dsInsert);
}

// A query without a table_pk parameter is left as it is, so opening it runs its SQL unfiltered by
// key.
void setTablePk(data::Query& q, long long key) {
  if (data::Param* p = q.FindParam("table_pk")) p->SetAsInteger(key);
}

// The parent name is lowered first, so "pnlOvBlock1" matches. A lookup edit inside such a block is
// not given focus after a refresh.
bool parentIsBlock(const ui::Component& c) {
  const auto* control = dynamic_cast<const ui::Control*>(&c);
  return control && control->Parent() &&
         has(base::asciiLower(control->Parent()->Name.str()), "ovblock");
}

// The companion edits of a lookup edit copy their columns into the master.
void copyCompanions(tdm_ov& dm, ui::Component& form, const ui::Component& edit) {
  // Each component that ov_FindAllComponents matches with the edit's name plus "_SetDS_" goes
  // through DynamicOnChangeValueForSetDS. For example, edLkpCity_SetDS_Name copies one looked-up
  // column of edLkpCity into the master.
  for (const std::string& name : toolkit::ov_FindAllComponents(&form, edit.Name.str() + "_SetDS_"))
    dm.DynamicOnChangeValueForSetDS(form.FindComponent(name));
}

std::string failureHead() {
  return "<h2>LookUps Update Failed !</h2><br><strong>MESSAGE</strong><br><hr>";
}

// The cbx-fill directive has two forms: a "folder:" one, with optional "filter:" masks, and a
// table one giving a table, a column and an optional trailing clause.
void fillCombo(tdm_ov& dm, Tmm& m, ui::ComboBox& combo) {
  // The directive is there (the caller looked): an empty one names no
  // table, which is reported below.
  std::string value = toolkit::ov_GetHintProperty("cbx-fill:", combo.Hint.str());
  // at + 7 skips the seven characters of "folder:", and only the first word after it is used. The
  // masks are everything after "filter:", trimmed, and may be empty.
  if (const size_t at = value.find("folder:"); at != std::string::npos) {
    const std::string folder = toolkit::firstWordOf(value.substr(at + 7));
    std::string masks;
    if (const size_t f = value.find("filter:"); f != std::string::npos)
      masks = base::trim(value.substr(f + 7));
    dm.ov_FillComboBox(&combo, "", "", masks, folder);
    return;
  }
  // For example, "Cities Name order by Name" gives table "Cities", column "Name" and rest "order
  // by Name". The std::min calls keep substr from throwing when the text is shorter than the word
  // taken.
  value = base::trim(value);
  const std::string table = toolkit::firstWordOf(value);
  std::string rest = base::trim(value.substr(std::min(value.size(), table.size())));
  const std::string column = toolkit::firstWordOf(rest);
  rest = base::trim(rest.substr(std::min(rest.size(), column.size())));
  // fail shows the error and throws EAbort, so a missing table stops before the column is ever
  // checked.
  auto fail = [&](const char* what) {
    dm.ov_ShowError("<h2>cbx-fill Failed !</h2><br><strong>MESSAGE</strong><br><hr><strong>" +
                        base::htmlEscape(combo.Name.str()) + "</strong> \"" + what +
                        "\" undeclared or with invalid nomenclature !<br><br>" +
                        m.MSG_CONTACT_SUPPORT,
                    360, 360);
    throw ui::EAbort();
  };
  if (table.empty()) fail("table");
  if (column.empty()) fail("field");
  // Every "|" and "]" is removed from the trailing clause. A non-empty clause gets a leading space
  // so it can follow the column.
  rest = ov_ReplaceAll(ov_ReplaceAll(std::move(rest), "|", ""), "]", "");
  dm.ov_FillComboBox(&combo, table, column, rest.empty() ? "" : " " + rest, "");
}

// Refreshes one lookup edit E; throws on a failure the caller reports.
void refreshLookUp(tdm_ov& dm, Tmm& m, ui::Component& form, ui::DBEdit& edit,
                   bool clearSearchOnly) {
  // The lowered table part names the companions: edLkp<part>_CodID is the key edit and
  // btnlkp<part> the button. Either one missing stops the refresh with EAbort.
  const std::string part = base::asciiLower(records::ov_LookUpTablePart(edit.Name.str()));
  auto* code = dynamic_cast<ui::DBEdit*>(form.FindComponent("edLkp" + part + "_CodID"));
  if (!code) {
    dm.ov_ShowError(failureHead() + "<strong>LkpDBCod: </strong>\"edLkp" + base::htmlEscape(part) +
                        "_CodID\" undeclared or with invalid nomenclature !<br><br>" +
                        m.MSG_CONTACT_SUPPORT,
                    360, 360);
    throw ui::EAbort();
  }
  if (!form.FindComponent("btnlkp" + part)) {
    dm.ov_ShowError(
        "<h2>LookUps Creation Failure !</h2><br><strong>MESSAGE</strong><br><hr>"
        "<strong>\"btnLkp" +
            base::htmlEscape(part) +
            "\"</strong> undeclared or with invalid nomenclature!<br><br>" + m.MSG_CONTACT_SUPPORT,
        360, 360);
    throw ui::EAbort();
  }
  // dsLkp<part> is tried before dsLkp_<part>, and the first found is bound to the edit as its data
  // source.
  ui::DataSourceComponent* source = nullptr;
  for (const std::string& name : {"dsLkp" + part, "dsLkp_" + part})
    if (!source) source = dynamic_cast<ui::DataSourceComponent*>(form.FindComponent(name));
  if (source) edit.SetDataSource(&source->Source());
  data::Query* query = source ? dynamic_cast<data::Query*>(source->Source().DataSet()) : nullptr;
  // Without a query from that source, the lookup group's query is used. With neither, there is
  // nothing to refresh.
  if (!query) query = records::ov_LookUpGroupOf(form, edit).query;
  if (!query) return;
  // The query is closed so that the table_pk set below takes effect when ov_OpenQuery reopens it.
  query->Close();

  const records::TOVLookUpDirective d =
      records::ov_ParseLookUpDirective(edit.Hint.str(), edit.DataField);
  if (!d.listField.empty()) edit.DataField = d.listField;
  const bool searchOnly = has(edit.Hint.str(), "lkponlysearch");
  // Only when the caller asks for it does a search-only edit lose its record. Its Tag becomes
  // kNoRecord, which the sqlMaster path below reads back as a negative key.
  if (clearSearchOnly && searchOnly) {
    edit.Tag = kNoRecord;
    edit.Text = "";
  }
  const std::string dsName = records::ov_LookUpDataSourceName(edit.Hint.str());
  // When the hint names a data source, the key comes from that master's field named by the key
  // edit's DataField. A null or missing field gives key 0.
  if (!dsName.empty()) {
    data::DataSource* masterSource = records::ov_LookUpMasterSource(form, dsName);
    data::DataSet* master = masterSource ? masterSource->DataSet() : nullptr;
    data::Field* field = master ? master->FindField(code->DataField) : nullptr;
    const long long key = field && !field->IsNull() ? field->AsInteger() : 0;
    setTablePk(*query, key);
    dm.ov_OpenQuery(*query, true);
    // field is non-null whenever key < 0, since the key came from it. A negative key in an
    // editable master is cleared to null. Otherwise focus moves to the edit unless it sits in a
    // block.
    if (key < 0 && editing(master))
      field->Clear();
    else if (!parentIsBlock(edit))
      dm.ov_SetFocus(&edit);
    return;
  }
  // Otherwise the master is the form's sqlMaster. A search-only edit never reads it: its key is
  // the Tag that ov_UpdateLookupCalled stored.
  data::Query* master = records::ov_FormQuery(form, "sqlMaster");
  data::Field* field = master && !searchOnly ? master->FindField(code->DataField) : nullptr;
  long long key = searchOnly ? edit.Tag : (field && !field->IsNull() ? field->AsInteger() : 0);
  setTablePk(*query, key);
  dm.ov_OpenQuery(*query, true);
  // A negative key returns early, with no composed text and no focus change. A search-only edit is
  // blanked, and an editable master's key field is cleared.
  if (key < 0) {
    if (searchOnly) {
      edit.Tag = kNoRecord;
      edit.Text = "";
    } else if (field && editing(master)) {
      field->Clear();
    }
    return;
  }
  // A text made of looked-up columns instead of the list field alone.
  auto valueOf = [&](const std::string& column) {
    data::Field* f = query->FindField(base::trim(column));
    return f ? f->AsString() : std::string();
  };
  std::string composed;
  // With getsearchfield "Name+State" the text is valueOf("Name") + " " + valueOf("State"), e.g.
  // "Springfield IL". Only the first '+' splits the value.
  const std::string searchField = toolkit::ov_GetHintProperty("getsearchfield:", edit.Hint.str());
  if (!searchField.empty()) {
    const size_t plus = searchField.find('+');
    composed = plus == std::string::npos ? valueOf(searchField)
                                         : valueOf(searchField.substr(0, plus)) + " " +
                                               valueOf(searchField.substr(plus + 1));
  } else if (!d.secondDisplay.empty() && d.addButton) {
    composed = valueOf(d.listField) + " " + valueOf(d.secondDisplay);
  }
  // A composed text replaces the binding. DataField is cleared so the edit keeps the composed text
  // instead of showing the list field.
  if (!composed.empty()) {
    edit.DataField.clear();
    edit.Text = composed;
  }
  if (!parentIsBlock(edit)) dm.ov_SetFocus(&edit);
}

}  // namespace

// Walks the frame's owned components, taken as a snapshot before any refresh runs. It clears
// invalid marks, fills cbx-fill combos and refreshes lookup edits, and reports each refresh
// failure without stopping the loop.
void tdm_ov::ov_LookUpUpdateData(ui::Component* pFrame, ui::Component* pLkp,
                                 bool pClearLkpOnlySearch) {
  Tmm* m = mm();
  if (!pFrame || !m) return;
  std::vector<ui::Component*> components;
  for (const auto& owned : pFrame->ownedComponents()) components.push_back(owned.get());
  for (ui::Component* c : components) {
    // An "invalidate:true" component loses the ov-invalid class, and its hint property is
    // rewritten to false.
    if (has(c->Hint.str(), "invalidate:true")) {
      toolkit::ov_RemoveCssClass(c, "ov-invalid");
      c->Hint = toolkit::ov_SetHintProperty("false", "invalidate:", c->Hint.str(), false);
    }
    if (auto* combo = dynamic_cast<ui::ComboBox*>(c); combo && has(c->Hint.str(), "cbx-fill:"))
      fillCombo(*this, *m, *combo);
    if (!records::ov_IsLookUpEditName(c->Name.str())) continue;
    // When pLkp is given, the first lookup-named component refreshes pLkp in its place, and the
    // break below ends the loop there. Components met earlier still get the invalidate and combo
    // handling.
    auto* edit = dynamic_cast<ui::DBEdit*>(pLkp ? pLkp : c);
    // An edit without a lookup directive is skipped.
    if (edit && !records::ov_HasLookUpDirective(edit->Hint.str(), edit->DataField)) edit = nullptr;
    if (edit) {
      try {
        refreshLookUp(*this, *m, *pFrame, *edit, pClearLkpOnlySearch);
      } catch (const ui::EAbort&) {
        throw;
      } catch (const std::exception& e) {
        auto* code = dynamic_cast<ui::DBEdit*>(pFrame->FindComponent(
            "edLkp" + records::ov_LookUpTablePart(edit->Name.str()) + "_CodID"));
        const std::string message =
            ov_DatabaseFailure(e, "lookup refresh of " + edit->Name.str()).html;
        std::string detail;
        data::Query* master = records::ov_FormQuery(*pFrame, "sqlMaster");
        data::Field* field = code && master ? master->FindField(code->DataField) : nullptr;
        // The detail names the most likely cause, in this order: a key edit without a DataField,
        // then a master key field that is not an integer type, then a generic data source or data
        // field hint.
        if (code && code->DataField.empty())
          detail = "<strong>LkpDBCod: </strong>" + base::htmlEscape(code->Name.str()) +
                   " DATAFIELD not declared( LISTFIELD__DATAFIELD )!";
        else if (field && !data::IsIntegerType(field->DataType()))
          detail = "<strong>LkpDBCod: </strong>" + base::htmlEscape(code->Name.str()) +
                   " ( keyfield ) is not INTEGER!";
        else
          detail = "<strong>LkpDBEdit: </strong>" + base::htmlEscape(edit->Name.str()) +
                   " possibly without linked DATASOURCE or DATAFIELD!";
        ov_ShowError(failureHead() + "<strong>Msg: </strong>" + message + "<br><br>" + detail +
                         "<br><br>" + m->MSG_CONTACT_SUPPORT,
                     360, 360);
      }
    }
    if (pLkp) break;
  }
}

// Applies the code chosen in the lookup search (varC_Lookup_Code). The code goes into the master's
// key field, or into a search-only edit's Tag, and then finish refreshes the edit.
void tdm_ov::ov_UpdateLookupCalled(ui::Component* pFrame, const std::string&, int,
                                   data::DataSet* pSQLMaster, data::Query* lkpQuery,
                                   ui::Component* LkpDBEdit, ui::Component* LkpDBCod,
                                   ui::Component* LkpDBPesqExtra, bool,
                                   const std::string& pExtraSearchField,
                                   const std::string& pExtraResponseField) {
  Tmm* m = mm();
  if (!m || !pFrame || !LkpDBEdit) return;
  const bool searchOnly = has(LkpDBEdit->Hint.str(), "lkponlysearch");
  // Nothing is written unless the master is being edited or inserted, or the edit is search-only.
  if (!editing(pSQLMaster) && !searchOnly) return;
  const std::string code = m->varC_Lookup_Code;
  bool chosen = false;
  // finish runs on both success and failure. It clears the extra where clause and parameter,
  // closes the search query and refreshes this lookup. Companions and the OnChange handler run
  // only for a chosen record.
  auto finish = [&] {
    m->varC_WhereExtra.clear();
    lookupExtraParam = data::Value{};
    sqlLookUpSearch.Close();
    ov_LookUpUpdateData(pFrame, LkpDBEdit, false);
    if (chosen) {
      copyCompanions(*this, *pFrame, *LkpDBEdit);
      // The screen's own value-change handler of the lookup edit learns of
      // the record chosen.
      if (const ui::EventHandler* changed = LkpDBEdit->findEvent("OnChange")) {
        const ui::EventHandler handler = *changed;
        ui::EventArgs none;
        handler(*LkpDBEdit, none);
      }
    }
    ov_SetFocus(LkpDBEdit);
  };
  try {
    // "_ESC_" or an empty code means nothing was chosen, but finish still refreshes the edit.
    if (code != "_ESC_" && !code.empty() && lkpQuery) {
      // A non-numeric code such as "abc" opens the query with table_pk 0, while a search-only
      // edit's Tag gets kNoRecord.
      const auto number = base::parseInt(base::trim(code));
      const long long key = number.value_or(0);
      lkpQuery->Close();
      setTablePk(*lkpQuery, key);
      // The master field or Tag is written, and chosen set, only if the lookup query opened.
      if (ov_OpenQuery(*lkpQuery, true)) {
        auto* codeEdit = dynamic_cast<ui::DBEdit*>(LkpDBCod);
        if (!searchOnly) {
          if (data::Field* f =
                  codeEdit && pSQLMaster ? pSQLMaster->FindField(codeEdit->DataField) : nullptr)
            f->SetAsInteger(key);
        } else {
          LkpDBEdit->Tag = number ? *number : kNoRecord;
        }
        // Only an extra edit bound to the master copies the chosen row's
        // value into it; one that shows the looked-up record writes nothing.
        auto* extra = dynamic_cast<ui::DBEdit*>(LkpDBPesqExtra);
        if (extra && pSQLMaster && extra->DataSet() == pSQLMaster && !pExtraSearchField.empty() &&
            !pExtraResponseField.empty() && key >= 0 && sqlLookUpSearch.Active())
          if (data::Field* target = pSQLMaster->FindField(extra->DataField))
            if (data::Field* source = sqlLookUpSearch.FindField(pExtraResponseField))
              target->SetAsString(source->AsString());
        chosen = true;
      }
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

// Returns a column of the lookup's open query, or an empty Value when the frame or lookup is
// missing, the query is inactive, or the field is null. The error message is shown only for an
// unknown field.
data::Value tdm_ov::ov_GetLookUpField(ui::Component* pFrame, ui::Component* pLkp,
                                      const std::string& pField) {
  if (!pFrame || !pLkp) return data::Value{};
  // For example, edLkpCity gives "city", and the query looked up is "LKP_city". Every occurrence
  // of the prefix is removed, not only a leading one.
  std::string name = base::asciiLower(pLkp->Name.str());
  if (pLkp->InheritsFrom("TUniDBEdit")) {
    name = ov_ReplaceAll(std::move(name), "edlkp", "");
  } else if (pLkp->InheritsFrom("TUniSpeedButton")) {
    name = ov_ReplaceAll(std::move(name), "btnlkp", "");
  } else {
    ov_ShowError("ov_GetLookUpField: pLkp object must have TUniDBEdit or TUniSpeedButton", 360,
                 360);
    return data::Value{};
  }
  data::Query* query = records::ov_FormQuery(*pFrame, "LKP_" + name);
  if (!query || !query->Active()) return data::Value{};
  data::Field* field = query->FindField(pField);
  if (!field) {
    ov_ShowError("<strong>ov_GetLookUpField<strong><br><br>Field" + base::htmlEscape(pField) +
                     "<br>LookUP:" + base::htmlEscape(pLkp->Name.str()) + "<br>",
                 360, 360);
    return data::Value{};
  }
  return field->IsNull() ? data::Value{} : field->Value();
}

// Copies one looked-up column into the master. The companion edLkpCity_SetDS_Name names the lookup
// edit edLkpCity by its part before "_SetDS_", matched case-insensitively.
void tdm_ov::DynamicOnChangeValueForSetDS(ui::Component* Sender) {
  auto* companion = dynamic_cast<ui::DBEdit*>(Sender);
  ui::Component* form = Sender ? Sender->Owner() : nullptr;
  if (!companion || !form) return;
  const std::string lower = base::asciiLower(companion->Name.str());
  const size_t at = lower.find("_setds_");
  if (at == std::string::npos) return;
  ui::Component* edit = form->FindComponent(companion->Name.str().substr(0, at));
  // Only the first word of the ds: value names the master source. "saveto:" empty or "_default"
  // writes to the field named by the companion's own DataField.
  std::string dsName = base::trim(toolkit::ov_GetHintProperty("ds:", companion->Hint.str()));
  dsName = dsName.substr(0, dsName.find(' '));
  std::string target = toolkit::ov_GetHintProperty("saveto:", companion->Hint.str());
  if (target.empty() || target == "_default") target = companion->DataField;
  data::DataSource* source = records::ov_LookUpMasterSource(*form, dsName);
  data::DataSet* master = source ? source->DataSet() : nullptr;
  // Nothing is written unless the lookup edit and master exist, a target is named and the master
  // is in edit or insert state.
  if (!edit || !master || target.empty() || !editing(master)) return;
  try {
    const data::Value value = ov_GetLookUpField(form, edit, companion->DataField);
    data::Field& field = master->FieldByName(target);
    const std::string text = data::IsNull(value) ? std::string() : data::ValueToString(value);
    // Float fields also go through parseInt and SetAsInteger. Text that does not parse gives 0,
    // and a null value gives empty text, so also 0.
    if (data::IsIntegerType(field.DataType()) || data::IsFloatType(field.DataType()))
      field.SetAsInteger(base::parseInt(text).value_or(0));
    else if (data::IsDateTimeType(field.DataType()))
      data::IsNull(value) ? field.Clear() : field.SetValue(value);
    else if (data::IsStringType(field.DataType()))
      field.SetAsString(text);
  } catch (const ui::EAbort&) {
    throw;
  } catch (const std::exception&) {
    ov_ShowSweetAlert("SetDS Error", "Source / destination field not found: " + edit->Hint.str(),
                      "error", nullptr, "", "");
    throw ui::EAbort();
  }
}

// Does nothing when pErrors is non-zero. For status "I", every detail row gets the new key, e.g.
// each row's pField set to 42, before the cached updates are applied.
void tdm_ov::ov_UpdateDetailField(int pErrors, const std::string& pStatus, data::Query& pQuery,
                                  const std::string& pField, long long pValue) {
  if (pErrors != 0) return;
  Tmm* m = mm();
  if (pStatus == "I" && pQuery.Active()) {
    for (pQuery.First(); !pQuery.Eof(); pQuery.Next()) {
      pQuery.Edit();
      pQuery.FieldByName(pField).SetAsInteger(pValue);
      pQuery.Post();
    }
  }
  // Updates are applied for every status, not only "I". The failure count is stored on the main
  // module; above zero it is reported, otherwise the updates are committed.
  const int failed = pQuery.ApplyUpdates(-1);
  if (m) m->varI_ApplyUpdateErrors = failed;
  if (failed > 0)
    ov_ApplyUpdatesError(pQuery, failed, m ? m->MSG_BUGERROR_POST : std::string());
  else
    pQuery.CommitUpdates();
}

}  // namespace core

namespace records {

// Registers two callbacks: the lookup refresh hook, which passes its clear-search-only flag
// through, and the postal-code hook, which passes false. Both refresh every lookup of the screen,
// since pLkp is null. Each does nothing when dm_ov returns no data module.
void installLookUpRefresh() {
  ov_SetLookUpRefresh([](ui::Component* pFrame, bool pClearSearchOnly) {
    if (core::tdm_ov* dm = core::dm_ov())
      dm->ov_LookUpUpdateData(pFrame, nullptr, pClearSearchOnly);
  });
  core::ov_SetPostalCodeLookUps([](ui::Component* screen) {
    if (core::tdm_ov* dm = core::dm_ov()) dm->ov_LookUpUpdateData(screen, nullptr, false);
  });
}

}  // namespace records
