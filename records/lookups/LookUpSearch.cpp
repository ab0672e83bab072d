// The lookup search: the search button, the exits of the code and extra
// edits and the add button of a lookup group. A search either fetches the
// row the typed code or extra value names, or shows the modal or popup
// lookup form; the chosen key goes through the session's lookup contract
// (varC_Lookup_Code and the other varC_ fields) to the write-back.
//
// Every value a user typed reaches SQL as a bound parameter: the contract's
// texts carry ":lkp_x" (the direct fetch) and ":lkp_w<n>" (a filter's
// values), the service data module keeps their values.
#include <functional>
#include <string>
#include <utility>

#include "core/CompanyScope.h"
#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/base/Json.h"
#include "platform/base/Text.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/Session.h"
#include "records/lookups/LookUpControls.h"
#include "records/lookups/LookUpDirective.h"
#include "records/lookups/LookUpForms.h"
#include "records/query/ConditionGroup.h"
#include "records/query/RecordSearch.h"
#include "records/query/RecordSql.h"
#include "shell/MainForm.h"
#include "toolkit/HintDirectives.h"

namespace core {

namespace {

using records::ov_ReplaceAll;

// An empty part never matches here, though std::string_view::find would report an empty part as
// found at position 0.
bool has(std::string_view text, std::string_view part) {
  return !part.empty() && text.find(part) != std::string_view::npos;
}

// Whether the comma-separated select list names column `column` of tab.
bool selects(std::string_view list, std::string_view column) {
  // Walks the list item by item, trimming each and ignoring case: "tab.name , tab.code" with
  // column "code" matches the second item, while "tbJoin.code" or "tab.code2" never match.
  while (!list.empty()) {
    const size_t comma = list.find(',');
    if (base::iequals(base::trimView(list.substr(0, comma)), "tab." + std::string(column)))
      return true;
    // No comma left means the item just checked was the last one.
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

// True only in edit or insert state; a null dataset counts as not editing.
bool editing(const data::DataSet* ds) {
  return ds &&
         (ds->State() == data::DataSetState::dsEdit || ds->State() == data::DataSetState::dsInsert);
}

// What a control shows: a data-aware edit its field, any edit its text.
std::string shownText(const ui::Component* c) {
  // The data-aware case is tried first, so such an edit reports its field's edit text, and empty
  // when no field is bound.
  if (auto* db = dynamic_cast<const ui::DBEdit*>(c)) {
    const data::Field* field = db->Field();
    return field ? ui::fieldEditText(*field) : std::string();
  }
  if (auto* edit = dynamic_cast<const ui::Edit*>(c)) return edit->Text.str();
  return {};
}

// The master dataset a lookup edit writes to: its "ds:" data source's, else
// the form's sqlMaster.
data::DataSet* masterOf(ui::Component& form, const ui::Component& lookupEdit) {
  // A named data source that cannot be found gives null; sqlMaster is used only when the hint
  // names no source at all.
  const std::string ds = records::ov_LookUpDataSourceName(lookupEdit.Hint.str());
  if (!ds.empty()) {
    data::DataSource* source = records::ov_LookUpMasterSource(form, ds);
    return source ? source->DataSet() : nullptr;
  }
  return records::ov_FormQuery(form, "sqlMaster");
}

bool searchOnly(const ui::Component& lookupEdit) {
  // The marker may sit anywhere in the hint; searchPermitted lets a search-only lookup run
  // whatever state its master is in.
  return has(lookupEdit.Hint.str(), "lkponlysearch");
}

// A search runs while the master is being edited, or for a search-only
// lookup.
bool searchPermitted(ui::Component& form, const ui::Component& lookupEdit) {
  if (searchOnly(lookupEdit)) return true;
  const std::string ds = records::ov_LookUpDataSourceName(lookupEdit.Hint.str());
  // A found master source decides by its dataset's state; otherwise masterOf decides, which gives
  // null, and so no search, when a named source is missing.
  data::DataSource* source = records::ov_LookUpMasterSource(form, ds);
  return source ? editing(source->DataSet()) : editing(masterOf(form, lookupEdit));
}

void clickButton(ui::Component* button) {
  // Anything that is not a ui::Button, null included, is ignored, so a search button that cannot
  // be found makes the call do nothing.
  if (auto* b = dynamic_cast<ui::Button*>(button)) b->Click();
}

std::string withoutTranslateMark(std::string text) {
  // Strips every "<translate>" marker from a hint text before it is shown as a message.
  return base::trim(ov_ReplaceAll(std::move(text), "<translate>", ""));
}

// The modal form's caption by session language.
std::string searchCaption(TOVLanguagesType lang, const std::string& current) {
  // Languages without a case here keep the caption passed in.
  switch (lang) {
    case ltpt_BR:
      return "Pesquisa de Registros";
    case lten_US:
    case lten_GB:
    case ltzn_CH:
    case ltin_ID:
    case ltth_TH:
    case lthi_IN:
      return "Record Search";
    case ltes_ES:
      return "Búsqueda de registros";
    case ltfr_FR:
      return "Recherche d'enregistrement";
    case ltde_DE:
      return "Datensatzsuche";
    case ltit_IT:
      return "Ricerca record";
    case lttr_TR:
      return "Kayıt Arama";
    case ltru_RU:
      return "Поиск записи";
    case ltar_SA:
      return "سجل البحث";
    default:
      return current;
  }
}

// The grid hint of the lookup forms.
std::string gridHint(const std::string& attributes, const ui::Control* lookupEdit) {
  // The paginator is centred by the lookup edit's width, 0 without an edit. Blank attributes get a
  // full default; attributes without a paginator get one inserted after "fieldmasks:", and nothing
  // changes when that marker is absent too. E.g. width 240 and "[[fieldmasks:grid-resize|]]" give
  // "[[fieldmasks:grid-paginator:center(240)|grid-resize|]]".
  const std::string width = std::to_string(lookupEdit ? lookupEdit->Width.get() : 0);
  if (base::trim(attributes).empty())
    return "[[fieldmasks:grid-resize|grid-paginator:center(" + width + ")|]]";
  if (!has(attributes, "grid-paginator"))
    return ov_ReplaceAll(attributes,
                         "fieldmasks:", "fieldmasks:grid-paginator:center(" + width + ")|");
  return attributes;
}

// What the common part of both searches found.
struct TOVLookUpRun {
  ui::Component* form = nullptr;
  ui::Component* button = nullptr;
  ui::DBEdit* edit = nullptr;
  ui::DBEdit* code = nullptr;
  ui::DBEdit* extra = nullptr;
  data::Query* query = nullptr;
  data::DataSet* master = nullptr;
  // tablePart is the button name after "btnLkp", key the looked-up table's primary key,
  // extraColumn the extra edit's lower-cased data field and extraClean that column trimmed and
  // without commas.
  std::string tablePart, key, extraColumn, extraClean;
  // Turns false when an extra edit exists but the master's extra value is empty; the search still
  // goes on, and the callers return this value.
  bool result = true;
};

}  // namespace

// Finds the popup among the session's roots by its name and closes it; when none is open nothing
// happens.
void tdm_ov::ov_CloseLookUpLite() {
  if (auto* lookup = dynamic_cast<ui::Form*>(sessionRoot(ui::Session::current(), "frmLookUp_Lite")))
    lookup->Close();
}

// Empties the filter, the order, the search fields and the direct-fetch condition with their bound
// values; the chosen code and selected item are kept for the caller, which reads them after the
// form closes.
void tdm_ov::ov_ClearLookUpContract() {
  if (Tmm* m = mm()) {
    m->varC_Where.clear();
    m->varC_Order.clear();
    m->varC_Search_Fields.clear();
    m->varC_WhereExtra.clear();
  }
  lookupWhereParams.clear();
  lookupExtraParam = data::Value{};
}

// Parameter names are matched case-blind: lkp_s takes the search pattern, lkp_x the direct-fetch
// value, lkp_w<n> the n-th filter value counted from 1. E.g. "lkp_w2" with two filter values binds
// lookupWhereParams[1]; "lkp_w3", "lkp_w0", a suffix that is no number, or any other name leave
// the parameter unset.
void tdm_ov::ov_BindLookUpParams(data::Query& pQuery, const std::string& pSearchPattern) {
  for (int i = 0; i < pQuery.ParamCount(); ++i) {
    data::Param& p = pQuery.Params(i);
    const std::string name = base::asciiLower(p.Name());
    if (name == "lkp_s") {
      p.SetAsString(pSearchPattern);
    } else if (name == "lkp_x") {
      p.SetValue(lookupExtraParam);
    } else if (name.starts_with("lkp_w")) {
      const auto n = base::parseInt(name.substr(5));
      if (n && *n >= 1 && static_cast<size_t>(*n) <= lookupWhereParams.size())
        p.SetValue(lookupWhereParams[static_cast<size_t>(*n - 1)]);
    }
  }
}

namespace {

// The common part of the modal and popup searches; false when the search
// cannot run (its error was shown).
bool prepareRun(tdm_ov& dm, Tmm& m, ui::Component* pFrame, const std::string& buttonName,
                TOVLookUpRun& run) {
  run.form = pFrame;
  // The six characters dropped are "btnLkp": "btnLkpCity" gives "City", and the button is then
  // found again by that name; a name of six characters or fewer gives an empty part.
  run.tablePart = buttonName.size() > 6 ? buttonName.substr(6) : std::string();
  run.button = pFrame->FindComponent("btnLkp" + run.tablePart);
  if (!run.button) {
    dm.ov_ShowError(
        "<h2> Search LookUp Button Failed! </h2> <br><strong> MESSAGE </strong> <br> "
        "<hr><strong> btnLkp: </strong>" +
            base::htmlEscape(run.tablePart) +
            "not declared!<br> <br><strong> TIP </strong> <br> <hr> Button with non-standard "
            "nomenclature.<br> <br>" +
            m.MSG_CONTACT_SUPPORT,
        360, 360);
    return false;
  }
  // The query holder is looked up by the bare part first, then as "LKP_" and the part upper-cased,
  // e.g. "LKP_CITY".
  auto* holder = dynamic_cast<records::TOVLookUpQuery*>(pFrame->FindComponent(run.tablePart));
  if (!holder)
    holder = dynamic_cast<records::TOVLookUpQuery*>(
        pFrame->FindComponent("LKP_" + base::asciiUpper(run.tablePart)));
  if (!holder) {
    dm.ov_ShowError(
        "<h2>LookUps Preparation failed!</h2><br><strong>MESSAGE</strong><br><hr>"
        "<strong>LkpQuery: </strong>" +
            base::htmlEscape(run.tablePart) +
            " not declared!<br><br><strong>TIP</strong><br><hr>Query with "
            "non-standard nomenclature ( " +
            base::htmlEscape(buttonName) + " ).<br><br>" + m.MSG_CONTACT_SUPPORT,
        360, 360);
    return false;
  }
  run.query = &holder->query;
  // The table looked up comes from the holder's name: everything from "__" on is cut, then a
  // leading "LKP_" in any case. E.g. "LKP_City__2" gives "City", then upper-cased on Firebird and
  // lower-cased elsewhere.
  std::string lookedUp = holder->Name.str();
  lookedUp = lookedUp.substr(0, lookedUp.find("__"));
  if (base::asciiUpper(lookedUp).starts_with("LKP_")) lookedUp.erase(0, 4);
  const bool firebird = m.CONFIG_DATABASE_FIREDAC == "FIREBIRD";
  lookedUp = firebird ? base::asciiUpper(lookedUp) : base::asciiLower(lookedUp);
  run.code = dynamic_cast<ui::DBEdit*>(pFrame->FindComponent("edLkp" + run.tablePart + "_CodID"));
  run.edit = dynamic_cast<ui::DBEdit*>(pFrame->FindComponent("edLkp" + run.tablePart));
  // Without the lookup edit nothing else can be built; the search stops here and no message is
  // shown.
  if (!run.edit) return false;
  // The hint directive may name a join table and field, which change where the list column is read
  // from below.
  const records::TOVLookUpDirective d =
      records::ov_ParseLookUpDirective(run.edit->Hint.str(), run.edit->DataField);
  const std::string listField = base::asciiLower(run.edit->DataField);
  run.master = masterOf(*pFrame, *run.edit);

  run.extra =
      dynamic_cast<ui::DBEdit*>(pFrame->FindComponent("edLkp" + run.tablePart + "_PesqExtra"));
  if (run.extra) {
    run.extraColumn = base::asciiLower(run.extra->DataField);
    data::Field* x = run.master ? run.master->FindField(run.extraColumn) : nullptr;
    // When the master's extra value is missing, null or empty, a pending condition is dropped
    // unless it is the code edit's "[[pk]]" one, the group is refreshed, and result becomes false,
    // while the search itself still goes on.
    if (!x || x->IsNull() || x->AsString().empty()) {
      // Searching writes nothing: the record's link stays until a row is
      // chosen.
      if (!has(m.varC_WhereExtra, "[[pk]]")) {
        m.varC_WhereExtra.clear();
        dm.lookupExtraParam = data::Value{};
      }
      dm.ov_LookUpUpdateData(pFrame, run.edit, false);
      run.result = false;
    }
  }

  // The key is the looked-up table's primary key; it is left in varC_Field_PK, which the modal
  // form copies into its key edit when shown.
  run.key = dm.ov_GetPrimaryKey(base::asciiLower(lookedUp));
  m.varC_Field_PK = run.key;

  // The select list.
  std::string select;
  // The search fields are ";"-terminated: "name;code;" loses its last ";" and becomes "tab.name,
  // tab.code".
  if (!m.varC_Search_Fields.empty()) {
    select = "tab." + m.varC_Search_Fields.substr(0, m.varC_Search_Fields.size() - 1);
    select = ov_ReplaceAll(std::move(select), ";", ", tab.");
    // The extra search column shows once, also when it is a search field.
    if (!run.extraColumn.empty() && !selects(select, run.extraColumn))
      select += ", tab." + run.extraColumn;
    select = ov_ReplaceAll(std::move(select), ",,", ",");
  } else {
    select = run.extraColumn.empty() ? std::string() : "tab." + run.extraColumn;
  }
  // Without a join the list column goes first unless a substring test finds it already selected;
  // with a join it is read from tbJoin in the statement below.
  if (d.joinTable.empty() && !has(select, "tab." + listField))
    select = "tab." + listField + (select.empty() ? "" : ", " + select);
  // The key is appended when missing, because the choice reads it from the chosen row; e.g. select
  // "tab.name" with key "id" becomes "tab.name, tab.id ".
  if (!has(select, "tab." + run.key))
    select += (select.empty() ? "tab." : ", tab.") + run.key + " ";

  // A join reads the list column from the joined row whose primary key equals tab's join field;
  // being a left join, a row with no match still lists with an empty description.
  if (d.joinTable.empty()) {
    m.varC_SQL_Default_LookUps = " SELECT " + select + " FROM " + lookedUp + " tab";
  } else {
    const std::string joinKey = dm.ov_GetPrimaryKey(base::asciiLower(d.joinTable));
    m.varC_SQL_Default_LookUps =
        " Select " + select + ",  tbJoin." + listField + " from " + lookedUp + " tab  left join " +
        (firebird ? base::asciiUpper(d.joinTable) : base::asciiLower(d.joinTable)) +
        " tbJoin  on tbJoin." + joinKey + " = tab." + d.joinField;
  }
  // Only the entered company's rows are offered, whatever the filter.
  if (const std::string scope = core::ov_CompanyCondition(lookedUp, "tab"); !scope.empty()) {
    m.varC_Where = records::ov_WhereAnd(m.varC_Where, scope);
  }
  // extraClean is the extra column with commas removed and trimmed; both forms go to the group
  // update.
  run.extraClean = base::trim(ov_ReplaceAll(run.extraColumn, ",", ""));
  // A blank order defaults to the list column, from tbJoin when joined; a given order is trimmed
  // and kept with one leading space. E.g. no order, list field "name" and no join give " Order by
  // tab.name".
  m.varC_Order =
      base::trim(m.varC_Order).empty()
          ? " Order by " + std::string(d.joinTable.empty() ? "tab." : "tbJoin.") + listField
          : " " + base::trim(m.varC_Order);
  // The list field and key end the search fields, where SelectRecordInGrid finds the description
  // column as the item before ";" and the key. E.g. "code;" with list "name" and key "id" becomes
  // " code;name;id "; a tail already present is not added again.
  const std::string tail = listField + ";" + run.key + " ";
  if (!has(m.varC_Search_Fields, tail)) m.varC_Search_Fields = " " + m.varC_Search_Fields + tail;
  // A condition ending in "=" with nothing after it, such as " [[pk]] = " from an empty code, is
  // dropped, so the search takes the form path instead of a direct fetch.
  if (const size_t eq = m.varC_WhereExtra.find('=');
      eq != std::string::npos && base::trim(m.varC_WhereExtra.substr(eq + 1)).empty())
    m.varC_WhereExtra.clear();
  return true;
}

// The direct fetch of the row a typed code or extra value names: the key of
// its first row in varC_Lookup_Code ("" when there is none). False when the
// query failed.
bool directFetch(tdm_ov& dm, Tmm& m, const TOVLookUpRun& run) {
  // The "[[pk]]" placeholder becomes the key column, so with key "id" " [[pk]] = " becomes "
  // tab.id = ", and the condition is joined to the filter.
  const std::string condition = ov_ReplaceAll(m.varC_WhereExtra, "[[pk]]", "tab." + run.key);
  m.varC_Where = records::ov_WhereAnd(m.varC_Where, condition);
  // Cleared before the early return, so a value that names nothing leaves "" for the write-back
  // rather than an earlier choice.
  m.varC_Lookup_Code.clear();
  // A value that cannot name a row (letters typed for a number) finds none.
  if (data::IsNull(dm.lookupExtraParam)) return true;
  dm.sqlLookUpSearch.Close();
  // Where several rows match (an extra value many rows share) the first in
  // key order is taken, the same one every time.
  dm.sqlLookUpSearch.SetSQL(
      m.varC_SQL_Default_LookUps + m.varC_Where +
      records::ov_LookUpTotalOrder(m.varC_SQL_Default_LookUps, m.varC_Order, run.key));
  // No like condition is in this statement, so the search pattern is empty; lkp_x and any lkp_w
  // values come from the data module.
  dm.ov_BindLookUpParams(dm.sqlLookUpSearch, "");
  // A failed open returns false with varC_Lookup_Code already empty; the popup path then skips its
  // group update.
  if (!dm.ov_OpenQuery(dm.sqlLookUpSearch, true)) return false;
  if (!dm.sqlLookUpSearch.IsEmpty())
    if (data::Field* key = dm.sqlLookUpSearch.FindField(run.key))
      m.varC_Lookup_Code = key->AsString();
  return true;
}

// Keeps ov_SetFocus off a lookup edit while it lives.
class FocusKeptOff {
 public:
  // Puts the edit in and remembers the one before, which the destructor restores, so nested guards
  // unwind in order even when the guarded call throws.
  FocusKeptOff(tdm_ov& dm, const ui::Component* edit)
      : dm_(dm), before_(std::exchange(dm.lookupFocusKeptOff, edit)) {}
  ~FocusKeptOff() { dm_.lookupFocusKeptOff = before_; }
  FocusKeptOff(const FocusKeptOff&) = delete;
  FocusKeptOff& operator=(const FocusKeptOff&) = delete;

 private:
  tdm_ov& dm_;
  const ui::Component* before_;
};

// A row the keys chose in a search window: the focus goes on to the stop
// after the lookup (past its field and buttons), where the keys lead.
void focusPastLookUp(ui::Component& form, ui::Component& edit) {
  // The group's last stop is its add button, else its search button, else the edit itself; a
  // script asks the browser to focus the stop after it.
  const records::TOVLookUpGroup g = records::ov_LookUpGroupOf(form, edit);
  auto* last = dynamic_cast<ui::Control*>(g.addButton ? g.addButton : g.searchButton);
  if (!last) last = g.edit;
  ui::Session* s = ui::Session::current();
  if (last && s)
    s->addScript("ov.askFocus(" + base::jsonString(last->JSName()) + ", {after: true})");
}

// Updates the lookup group from the search just ended; a row the keys chose
// hands the focus on past the lookup instead of into its field.
void updateFromSearch(tdm_ov& dm, ui::Component& form, ui::Component& edit,
                      const std::function<void()>& update) {
  const records::TOVLookUpFormBase* closed = records::ov_LookUpClosedNow();
  const bool handOn = closed && closed->chosenByKeys();
  {
    // A guard holding the current value changes nothing; only a row chosen by the keys keeps this
    // edit off ov_SetFocus while the update runs.
    const FocusKeptOff kept(dm, handOn ? &edit : dm.lookupFocusKeptOff);
    update();
  }
  if (handOn) focusPastLookUp(form, edit);
}

// A code or extra edit was left: its lookup's search button runs, then the
// lookup edit takes the focus; unless Shift+Tab left it for the stop before,
// where the person walking back stays, or the keys ended the search window
// it opened: a row they chose hands the focus on past the lookup, and
// Escape leaves it on the stop the Tab went to.
void searchFromCompanion(tdm_ov& dm, ui::Component& form, const ui::Component& companion,
                         std::string_view suffix, bool wentBack) {
  // The companion's lower-cased name without its suffix names the lookup edit, and with "edlkp"
  // replaced by "btnlkp" its button: "edLkpCity_CodID" gives "edlkpcity" and "btnlkpcity".
  const std::string lower = ov_ReplaceAll(base::asciiLower(companion.Name.str()), suffix, "");
  ui::Component* button = form.FindComponent(ov_ReplaceAll(lower, "edlkp", "btnlkp"));
  ui::Component* edit = form.FindComponent(lower);
  if (!edit || !searchPermitted(form, *edit)) return;
  {
    // The edit is kept off ov_SetFocus while the button's search runs, so the focus is moved only
    // by the decision below.
    const FocusKeptOff kept(dm, edit);
    clickButton(button);
  }
  const records::TOVLookUpFormBase* closed = records::ov_LookUpClosedNow();
  // Asked after the click returns: a search window closed during that click is still among the
  // session's roots until the event ends.
  const bool keysEnded = closed && (closed->chosenByKeys() || closed->cancelledByKeys());
  if (!wentBack && !keysEnded) dm.ov_SetFocus(edit);
}

}  // namespace

// Returns true when the run cannot be prepared, else run.result. The button's Tag is saved to
// varC_FrmLookUpTag, which the modal form copies when shown, and reset to 0 so the next click
// starts plain.
bool tdm_ov::ov_LookUpSearch(ui::Component* pFrame, const std::string& pLkpbtnLkp, ui::Component*,
                             const std::string& pLookUpGridAttr) {
  Tmm* m = mm();
  if (!m || !pFrame) return true;
  TOVLookUpRun run;
  if (!prepareRun(*this, *m, pFrame, pLkpbtnLkp, run)) return true;
  cMSG_SEARCH_RECORD = searchCaption(m->varLT_Lang, cMSG_SEARCH_RECORD);
  const int tag = static_cast<int>(run.button->Tag);
  m->varC_FrmLookUpTag = tag;
  run.button->Tag = 0;
  // A pending direct-fetch condition fetches without a form. Otherwise the modal form opens for
  // tag 0, or for tag 1 only when the code edit shows a value; in every other case only the group
  // update runs.
  if (!m->varC_WhereExtra.empty()) {
    directFetch(*this, *m, run);
  } else if (tag == 0 || (tag == 1 && run.code && !shownText(run.code).empty())) {
    records::TfrmLookUp* form = records::frmLookUp();
    form->Caption = cMSG_SEARCH_RECORD;
    form->grid().Tag = 1;
    form->grid().Hint = gridHint(pLookUpGridAttr, run.edit);
    form->ShowModal();
  }
  // The group is updated whichever path ran, also after a failed fetch or when no form was shown.
  updateFromSearch(*this, *pFrame, *run.edit, [&] {
    ov_UpdateLookupCalled(pFrame, run.tablePart, 0, run.master, run.query, run.edit, run.code,
                          run.extra, false, run.extraColumn, run.extraClean);
  });
  return run.result;
}

// Unlike the modal search, a failed direct fetch skips the group update, and after showing the
// popup the group update is left to the callback given to ShowModal.
bool tdm_ov::ov_LookUpSearchLite(ui::Component* pFrame, const std::string& pLkpbtnLkp,
                                 ui::Component*, const std::string& pLookUpGridAttr) {
  Tmm* m = mm();
  if (!m || !pFrame) return true;
  TOVLookUpRun run;
  if (!prepareRun(*this, *m, pFrame, pLkpbtnLkp, run)) return true;
  if (!m->varC_WhereExtra.empty()) {
    if (directFetch(*this, *m, run))
      ov_UpdateLookupCalled(pFrame, run.tablePart, 0, run.master, run.query, run.edit, run.code,
                            run.extra, false, run.extraColumn, run.extraClean);
    return run.result;
  }
  records::TfrmLookUp_Lite* form = records::frmLookUp_Lite();
  form->grid().Hint = gridHint(pLookUpGridAttr, run.edit);
  form->keyEdit().Text = run.key;
  // The popup takes the button's Tag as it stands; ov_LookUpSearchFilter and DynamicBtnClick set
  // it to 0 before calling here.
  form->Tag = run.button->Tag;
  form->grid().Tag = 1;
  // The group is found again by name when the popup closes: the screen may
  // have gone meanwhile.
  ui::Session* s = ui::Session::current();
  // Only the session, the screen's id and copies of strings are captured; the callback gives up
  // quietly when the screen or its edit is gone.
  const int frameId = pFrame->id();
  const std::string part = run.tablePart, extraColumn = run.extraColumn,
                    extraClean = run.extraClean;
  form->ShowModal([s, frameId, part, extraColumn, extraClean](int) {
    tdm_ov* dm = dm_ov();
    ui::Component* frame = s ? s->findById(frameId) : nullptr;
    if (!dm || !frame) return;
    ui::Component* edit = frame->FindComponent("edLkp" + part);
    if (!edit) return;
    // The group's query, edits and master are taken afresh from the screen found, not from run,
    // whose pointers belong to the earlier event.
    const records::TOVLookUpGroup g = records::ov_LookUpGroupOf(*frame, *edit);
    updateFromSearch(*dm, *frame, *edit, [&] {
      dm->ov_UpdateLookupCalled(frame, part, 0, masterOf(*frame, *edit), g.query, g.edit, g.code,
                                g.extra, false, extraColumn, extraClean);
    });
  });
  return run.result;
}

void tdm_ov::ov_LookUpSearchFilter(ui::Component* Sender, const std::string& pWhere,
                                   const std::string& pOrder, const std::string& pSearchFields,
                                   const std::string& pLookUpGridAttr,
                                   const std::vector<data::Value>& pWhereParams) {
  // Only a TUniSpeedButton whose name starts with "btnlkp", in any case, is accepted; anything
  // else is ignored.
  if (!Sender || !Sender->InheritsFrom("TUniSpeedButton") ||
      !base::asciiLower(Sender->Name.str()).starts_with("btnlkp"))
    return;
  Tmm* m = mm();
  ui::Component* form = Sender->Owner();
  if (!m || !form) return;
  ov_CloseLookUpLite();
  // No condition searches every row, as the plain search button does.
  std::string where = base::trim(pWhere).empty() ? std::string() : pWhere;
  // A condition without the word "where" gets one prefixed: "tab.state = :lkp_w1" becomes " WHERE
  // tab.state = :lkp_w1". The test is a case-blind substring, so a condition holding "where"
  // anywhere is left as it is.
  if (!where.empty() && !has(base::asciiLower(where), "where")) where = " WHERE " + where;
  std::string fields = pSearchFields;
  // prepareRun drops the last character of the search fields, so they must end in ";": "name;code"
  // becomes "name;code;".
  if (!fields.empty() && !fields.ends_with(";")) fields += ";";
  // The filter's text goes to varC_Where and its values to lookupWhereParams, which
  // ov_BindLookUpParams binds by position when the query opens.
  m->varC_Where = records::ov_LookUpFilterText(m->CONFIG_DATABASE_FIREDAC, where, pWhereParams);
  m->varC_Order = pOrder;
  m->varC_Search_Fields = fields;
  lookupWhereParams = pWhereParams;
  ui::Component* edit =
      form->FindComponent(ov_ReplaceAll(base::asciiLower(Sender->Name.str()), "btnlkp", "edlkp"));
  if (!edit || !searchPermitted(*form, *edit)) return;
  // A nonzero Tag picks the popup; the Tag is zeroed for the call and set to 1 afterwards.
  if (Sender->Tag != 0) {
    Sender->Tag = 0;
    ov_LookUpSearchLite(form, Sender->Name.str(), Sender, pLookUpGridAttr);
    Sender->Tag = 1;
  } else {
    ov_LookUpSearch(form, Sender->Name.str(), Sender, pLookUpGridAttr);
  }
}

// Clears any filter of an earlier search first, then either builds a one-value filter from the
// edit's "lkpfilter:" hint or runs the plain search.
void tdm_ov::DynamicBtnClick(ui::Component* Sender) {
  Tmm* m = mm();
  ui::Component* form = Sender ? Sender->Owner() : nullptr;
  if (!m || !form) return;
  ov_CloseLookUpLite();
  m->varC_Where.clear();
  m->varC_Order.clear();
  m->varC_Search_Fields.clear();
  lookupWhereParams.clear();
  ui::Component* edit =
      form->FindComponent(ov_ReplaceAll(base::asciiLower(Sender->Name.str()), "btnlkp", "edlkp"));
  if (!edit) return;
  const std::string hint = edit->Hint.str();

  std::string filter = toolkit::ov_GetHintProperty("lkpfilter:", hint);
  if (!filter.empty()) {
    const std::string searchFields = toolkit::ov_GetHintProperty("lkpfilter-searchfields:", hint);
    const std::string order = toolkit::ov_GetHintProperty("lkpfilter-order:", hint);
    const std::string gridAttr = toolkit::ov_GetHintProperty("lkpfilter-gridattr:", hint);
    const std::string empty =
        withoutTranslateMark(toolkit::ov_GetHintProperty("lkpfilter-empty:", hint));
    // byId holds when the filter names "<id>" and not "<text>": the value then comes from the
    // named control's _CodID companion, otherwise from the control itself.
    const bool byId = has(filter, "<id>") && !has(filter, "<text>");
    filter = ov_ReplaceAll(ov_ReplaceAll(std::move(filter), "<id>", ""), "<text>", "");
    filter = base::trim(filter);
    // The filter is wrapped in "quoted(...)" or in one outer pair of characters, which are cut:
    // "(tab.state_id = edLkpState)" gives "tab.state_id = edLkpState". A quoted filter binds its
    // value as text.
    const bool quoted = filter.starts_with("quoted(");
    if (quoted)
      filter = filter.size() > 8 ? filter.substr(7, filter.size() - 8) : std::string();
    else
      filter = filter.size() > 2 ? filter.substr(1, filter.size() - 2) : std::string();
    // Operators are tried in this order, two-character ones before "=", so "a >= b" splits at ">="
    // and not at its "=".
    size_t op = std::string::npos, opLength = 0;
    for (const char* candidate : {"<>", ">=", "<=", "="})
      if (const size_t at = filter.find(candidate); at != std::string::npos) {
        op = at;
        opLength = std::string_view(candidate).size();
        break;
      }
    if (op == std::string::npos) {
      ov_ShowError("\"lkpfilter:\" missing operator.", 360, 360);
      // With no operator an error is shown and ui::EAbort is thrown, ending the handling of the
      // click.
      throw ui::EAbort();
    }
    // head keeps the column and operator, the rest names the control: "tab.state_id = edLkpState"
    // gives head "tab.state_id =" and control "edLkpState"; the filter then becomes head and "
    // :lkp_w1".
    const std::string head = base::trim(filter.substr(0, op + opLength));
    const std::string controlName = base::trim(filter.substr(op + opLength));
    ui::Component* control = form->FindComponent(controlName);
    ui::Component* controlCode = form->FindComponent(controlName + "_CodID");
    std::string value;
    if (!byId) {
      value = shownText(control);
      // An empty value shows the hint's "lkpfilter-empty:" message, focuses the control when it
      // exists and runs no search.
      if (base::trim(value).empty()) {
        ov_ShowWarning(empty, 360, 360);
        if (control) ov_SetFocus(control);
        return;
      }
    } else {
      value = shownText(controlCode);
      if (base::trim(value).empty()) {
        // The alert is always shown; the warning and the focus follow only when the _CodID control
        // is visible.
        ov_ShowSweetAlertWarning(empty);
        if (auto* c = dynamic_cast<ui::Control*>(controlCode); c && c->Visible) {
          ov_ShowWarning(empty, 360, 360);
          ov_SetFocus(c);
        }
        return;
      }
    }
    if (!searchPermitted(*form, *edit)) return;
    // Unless quoted, a value that reads as a key number is bound as that number, otherwise as
    // text.
    data::Value bound = std::string(value);
    if (!quoted)
      if (auto n = records::ov_LookUpKeyValue(value)) bound = *n;
    ov_LookUpSearchFilter(Sender, head + " :lkp_w1", order, searchFields, gridAttr, {bound});
    return;
  }

  // Without a filter the plain search runs, the Tag choosing popup or modal as in
  // ov_LookUpSearchFilter.
  if (!searchPermitted(*form, *edit)) return;
  if (Sender->Tag != 0) {
    Sender->Tag = 0;
    ov_LookUpSearchLite(form, Sender->Name.str(), Sender, "");
    Sender->Tag = 1;
  } else {
    ov_LookUpSearch(form, Sender->Name.str(), Sender, "");
  }
}

// Leaving the code edit sets up a direct fetch by key: " [[pk]] = " and the lkp_x parameter text.
// An empty code leaves just " [[pk]] = ", which prepareRun drops so the search form opens instead.
void tdm_ov::DynamicOnExit(ui::Component* Sender, const ui::EventArgs& exit) {
  Tmm* m = mm();
  ui::Component* form = Sender ? Sender->Owner() : nullptr;
  if (!m || !form) return;
  ov_CloseLookUpLite();
  const std::string typed = base::trim(shownText(Sender));
  // Walking back past an empty code is no search for one.
  const bool wentBack = ui::Session::focusWentBack(exit);
  if (wentBack && typed.empty()) return;
  m->varC_WhereExtra = " [[pk]] = ";
  lookupExtraParam = data::Value{};
  if (!typed.empty()) {
    // A code that does not read as a key leaves lookupExtraParam null, and directFetch then finds
    // no row without querying.
    if (auto key = records::ov_LookUpKeyValue(typed)) lookupExtraParam = *key;
    m->varC_WhereExtra +=
        records::ov_LookUpParamText(m->CONFIG_DATABASE_FIREDAC, "lkp_x", lookupExtraParam);
  }
  m->varC_Where.clear();
  m->varC_Order.clear();
  m->varC_Search_Fields.clear();
  lookupWhereParams.clear();
  searchFromCompanion(*this, *form, *Sender, "_codid", wentBack);
}

void tdm_ov::DynamicOnExitLkpExtra(ui::Component* Sender, const ui::EventArgs& exit) {
  Tmm* m = mm();
  ui::Component* form = Sender ? Sender->Owner() : nullptr;
  auto* extra = dynamic_cast<ui::DBEdit*>(Sender);
  if (!m || !form || !extra) return;
  ov_CloseLookUpLite();
  const std::string typed = base::trim(shownText(extra));
  // An empty extra value runs no search.
  if (typed.empty()) return;
  // The extra edit's hint holds the bare column to match; the typed text is converted by the
  // field's type before binding.
  const std::string column = base::trim(extra->Hint.str());
  if (const data::Field* field = extra->Field()) {
    const data::FieldType type = field->DataType();
    std::optional<data::Value> value;
    if (data::IsStringType(type)) {
      value = data::Value(typed);
    } else if (data::IsDateTimeType(type)) {
      // A date that cannot be read becomes a null value, which directFetch treats as no match.
      if (auto d = records::ov_ReadSearchDate(typed, m->FormatSettings.ShortDateFormat))
        value = data::Value(*d);
      else
        value = data::Value{};
    } else if (data::IsIntegerType(type) || data::IsFloatType(type)) {
      value = records::ov_LookUpKeyValue(typed).value_or(data::Value{});
    }
    // For other field types, or an edit without a field, varC_WhereExtra keeps whatever it held.
    if (value) {
      m->varC_WhereExtra = " tab." + column + " = " +
                           records::ov_LookUpParamText(m->CONFIG_DATABASE_FIREDAC, "lkp_x", *value);
      lookupExtraParam = *value;
    }
  }
  m->varC_Where.clear();
  m->varC_Order.clear();
  lookupWhereParams.clear();
  // The search fields become only the extra column, so prepareRun's select list starts with it.
  m->varC_Search_Fields = column + ";";
  searchFromCompanion(*this, *form, *Sender, "_pesqextra", ui::Session::focusWentBack(exit));
}

void tdm_ov::DynamicOnKeyPress(ui::Component* Sender, ui::EventArgs& args) {
  ui::Component* form = Sender ? Sender->Owner() : nullptr;
  if (!form) return;
  const int key = args.key;
  // Only space, digits and ASCII letters start a search; such a key clicks the button named
  // "btnLkp" and the edit's name after its first five characters, so "edLkpCity" clicks
  // "btnLkpCity".
  const bool printable = key == 32 || (key >= 48 && key <= 57) || (key >= 65 && key <= 90) ||
                         (key >= 97 && key <= 122);
  if (!printable) return;
  ov_CloseLookUpLite();
  if (!searchPermitted(*form, *Sender)) return;
  clickButton(form->FindComponent("btnLkp" + Sender->Name.str().substr(5)));
}

void tdm_ov::DynamicOnDblClick(ui::Component* Sender) {
  ui::Component* form = Sender ? Sender->Owner() : nullptr;
  if (!form) return;
  ov_CloseLookUpLite();
  auto* mainForm = dynamic_cast<shell::TMainForm*>(sessionRoot(ui::Session::current(), "MainForm"));
  const std::string name = Sender->Name.str();
  const std::string lower = base::asciiLower(name);
  // An add button opens the form named after "+:" in its edit's hint, in a tab named from the
  // table, "_ADD-" and that form; "btnLkpAddCity" looks up "edlkpcity" and, without a "tbl:" hint,
  // uses table "City".
  if (lower.starts_with("btnlkpadd")) {
    ui::Component* edit = form->FindComponent("edlkp" + lower.substr(9));
    const std::string hint = edit ? edit->Hint.str() : std::string();
    std::string addForm;
    // Only the first word after "+:" is kept, once "]]" is removed.
    if (const size_t at = hint.find("+:"); at != std::string::npos)
      addForm = toolkit::firstWordOf(ov_ReplaceAll(hint.substr(at + 2), "]]", ""));
    std::string table = toolkit::ov_GetHintProperty("tbl:", hint);
    if (table.empty()) table = name.substr(9);
    if (mainForm)
      mainForm->ov_AddFormFrameInTab(nullptr, "", table + "_ADD-" + addForm, addForm, false, false,
                                     aftNone, 0, nullptr, true, false);
    return;
  }
  // A lookup edit opens the table's own screen, the table taken from its "tbl:" hint or else from
  // its name after the first five characters.
  if (!records::ov_IsLookUpEditName(lower)) return;
  std::string table = toolkit::ov_GetHintProperty("tbl:", Sender->Hint.str());
  if (table.empty()) table = name.substr(5);
  if (mainForm)
    mainForm->ov_AddFormFrameInTab(nullptr, "", table, "", false, false, aftNone, 0, nullptr, true,
                                   false);
}

void tdm_ov::ov_LookUpClickButton(ui::Component* pFrame, const std::string& pEdit) {
  if (!pFrame || pEdit.size() < 6) return;
  // The first five characters of pEdit are replaced by "edlkp" and the rest lower-cased; the
  // _codid or _pesqextra suffix is then stripped: "edLkpCity_CodID" finds "edlkpcity_codid" and
  // clicks "btnLkpcity".
  const std::string name = "edlkp" + base::asciiLower(pEdit.substr(5));
  ui::Component* edit = pFrame->FindComponent(name);
  if (!edit || shownText(edit).empty()) return;
  std::string part = ov_ReplaceAll(ov_ReplaceAll(name.substr(5), "_codid", ""), "_pesqextra", "");
  if (ui::Component* button = pFrame->FindComponent("btnLkp" + part)) {
    // Tag 1 makes ov_LookUpSearch open the modal form only when the code edit shows a value; an
    // edit showing nothing has already returned above.
    button->Tag = 1;
    clickButton(button);
    return;
  }
  Tmm* m = mm();
  ov_ShowError(
      "<h2> Search LookUp Button Failed! </h2> <br><strong> MESSAGE </strong> <br> "
      "<hr><strong> btnLkp: </strong>" +
          base::htmlEscape(part) +
          "not declared!<br> <br><strong> TIP </strong> <br> <hr> Button with "
          "non-standard nomenclature.<br> <br>" +
          (m ? m->MSG_CONTACT_SUPPORT : std::string()),
      360, 360);
}

}  // namespace core
