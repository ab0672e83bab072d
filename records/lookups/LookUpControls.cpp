// The lookup groups made from the lookup edits' directives, and the small
// operations on a group (show, enable, clear).
#include "records/lookups/LookUpControls.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <vector>

#include "core/CompanyScope.h"
#include "core/DataSetOwner.h"
#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/base/Json.h"
#include "platform/base/Text.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Session.h"
#include "platform/ui/SessionManager.h"
#include "records/lookups/LookUpDirective.h"
#include "toolkit/EditDecoration.h"
#include "toolkit/HintDirectives.h"

namespace records {

TOVLookUpQuery::TOVLookUpQuery(ui::Component* owner) : ui::Component(owner) {}

const ui::ClassInfo& TOVLookUpQuery::staticClassInfo() {
  // Published under the class name "TFDQuery", not under its own type name.
  static const ui::ClassInfo info =
      ui::ClassBuilder<TOVLookUpQuery>("TFDQuery", &ui::Component::staticClassInfo()).build();
  return info;
}

namespace {

// The lookup field's attached properties (see registerLookUpKeys).
constexpr const char* kOpener = "LookUpOpener";
// Both are attached to DBEdit in registerLookUpKeys. prepareGroup stores the search button's id in
// the first and the localized key hint in the second.
constexpr const char* kOpenerHint = "LookUpOpenerHint";

// Unlike the check in RecordStates.cpp, an empty part never matches here.
bool has(std::string_view text, std::string_view part) {
  return !part.empty() && text.find(part) != std::string_view::npos;
}

template <class T>
T* named(const ui::Component& form, std::string_view name) {
  return dynamic_cast<T*>(form.FindComponent(name));
}

// The browser script of a search button: the lookup edit's place on the
// page goes to the main screen first, where the popup form opens.
std::string placeScript(const ui::Control& edit) {
  // The element id is JSON-quoted so it sits in the script as a string literal. The script does
  // nothing without the element or the main frame; otherwise it sends rounded left, top, height
  // and width to '_getXY'.
  const std::string id = base::jsonString(edit.JSName() + "_id");
  return "function(sender){var e=document.getElementById(" + id +
         ");if(!e||!window.MainForm||!MainForm.htmlFrame)return;"
         "var r=e.getBoundingClientRect();ajaxRequest(MainForm.htmlFrame,'_getXY',"
         "['x='+Math.round(r.left),'y='+Math.round(r.top),'h='+Math.round(r.height),"
         "'w='+Math.round(r.width)]);}";
}

void bindHandler(ui::Component& c, const char* slot,
                 void (core::tdm_ov::*routine)(ui::Component*)) {
  // The data module is looked up when the event fires, not when it is bound. Without one, the
  // event does nothing.
  c.event(slot) = [routine](ui::Component& sender, ui::EventArgs&) {
    if (core::tdm_ov* dm = core::dm_ov()) (dm->*routine)(&sender);
  };
}

void bindHandler(ui::Component& c, const char* slot,
                 void (core::tdm_ov::*routine)(ui::Component*, const ui::EventArgs&)) {
  c.event(slot) = [routine](ui::Component& sender, ui::EventArgs& args) {
    if (core::tdm_ov* dm = core::dm_ov()) (dm->*routine)(&sender, args);
  };
}

// Copies the lookup edit's parent, font and bounds. The caller then narrows and shifts the lookup
// edit to make room.
ui::DBEdit* newEdit(ui::Component& form, ui::DBEdit& edit, const std::string& name) {
  auto* made = ui::make<ui::DBEdit>(&form);
  made->Name = name;
  made->setParent(edit.Parent());
  made->InputType = "text";
  made->Font.Name = edit.Font.Name.str();
  made->Font.Size = edit.Font.Size.get();
  made->SetBounds(edit.Left, edit.Top, edit.Width, edit.Height);
  return made;
}

void focusColours(ui::Component& form, ui::Component& edit) {
  const core::Tmm* m = core::mm();
  if (!m) return;
  // Without a main module the colours are not added.
  toolkit::ov_AddFocusBlur(&form, &edit, m->CONFIG_LAYOUT_EDIT_COLOR,
                           m->CONFIG_LAYOUT_EDIT_FOCUS_COLOR, m->CONFIG_LAYOUT_EDIT_FONT_COLOR);
}

ui::SpeedButton* newButton(ui::Component& form, ui::DBEdit& edit, const std::string& name,
                           const char* hint) {
  auto* button = ui::make<ui::SpeedButton>(&form);
  button->Name = name;
  button->setParent(edit.Parent());
  button->Hint = hint;
  button->Font.Size = edit.Font.Size.get();
  // Pressed by keys as by the mouse: a stop after the lookup's field.
  button->TabStop = true;
  // Inside a parent whose name contains "ovblock", the button anchors to the right instead of the
  // left.
  if (edit.Parent() && has(base::asciiLower(edit.Parent()->Name.str()), "ovblock")) {
    button->Anchors.akLeft = false;
    button->Anchors.akRight = true;
  }
  return button;
}

// What a lookup's field says to a person at the keyboard, who cannot type
// in it: the keys that open its search, in the session's language.
std::string openerHint() {
  const core::Tmm* m = core::mm();
  // No main module, or any language not listed, falls back to English.
  switch (m ? m->varLT_Lang : core::ltUNDEF) {
    case core::ltpt_BR:
    case core::ltpt_PT:
      return "Alt+\u2193 ou F4: pesquisar";
    case core::ltes_ES:
      return "Alt+\u2193 o F4: buscar";
    case core::ltfr_FR:
      return "Alt+\u2193 ou F4 : rechercher";
    case core::ltde_DE:
      return "Alt+\u2193 oder F4: suchen";
    case core::ltit_IT:
      return "Alt+\u2193 o F4: cercare";
    default:
      return "Alt+\u2193 or F4: search";
  }
}

// Whether a lookup looks up the table of the form's own records.
bool lookUpOfOwnTable(ui::Component& form, const std::string& tablePart) {
  const auto* own = dynamic_cast<const ui::Edit*>(form.FindComponent("ed_Table_ItemSel"));
  // False when the form has no ed_Table_ItemSel edit or it is blank. Otherwise both sides are
  // trimmed and compared case-insensitively.
  return own && !base::trim(own->Text.str()).empty() &&
         base::iequals(base::trim(own->Text.str()), ov_LookUpTable(tablePart));
}

// Each part is made only when the form lacks it, so parts the form declares keep their settings.
// The lookup edit is narrowed as each part is added. With a width of 300, a visible code edit 60
// wide leaves 236, an extra edit 80 wide leaves 152, the search button 125 and the add button 98.
void prepareGroup(ui::Component& form, ui::DBEdit& edit) {
  core::tdm_ov* dm = core::dm_ov();
  core::Tmm* m = core::mm();
  const std::string tablePart = ov_LookUpTablePart(edit.Name.str());
  const std::string lowerPart = base::asciiLower(tablePart);
  const TOVLookUpDirective d = ov_ParseLookUpDirective(edit.Hint.str(), edit.DataField);
  edit.InputType = "text";
  if (d.searchOnly) edit.Tag = -1234567;

  // A "ds:" that is not last is moved to the end, where the handlers read it.
  if (!d.dataSource.empty() && has(edit.Hint.str(), "[[")) {
    std::string hint = edit.Hint.str();
    const std::string mark = " ds:" + d.dataSource;
    if (const size_t at = hint.find(mark); at != std::string::npos) hint.erase(at, mark.size());
    // The " ds:" text, followed by a space, is put back just before the last "]]".
    if (const size_t close = hint.rfind("]]"); close != std::string::npos)
      hint.insert(close, mark + " ");
    edit.Hint = hint;
  }
  // May be null, for instance when a named module is not found. The code and extra edits then bind
  // by name, defaulting to dsMaster.
  data::DataSource* master = ov_LookUpMasterSource(form, d.dataSource);

  // Code edit.
  auto* code = dynamic_cast<ui::DBEdit*>(form.FindComponent(edit.Name.str() + "_CodID"));
  if (!code) {
    code = newEdit(form, edit, base::asciiLower(edit.Name.str()) + "_CodID");
    if (!d.searchOnly) {
      if (master)
        code->SetDataSource(master);
      else
        code->SetDataSourceName(d.dataSource.empty() ? "dsMaster" : d.dataSource);
      code->DataField = d.codeField;
    }
    code->Visible = d.codeVisible;
    code->Width = d.codeWidth;
    code->SetTabOrder(edit.TabOrder());  // the lookup edit moves one on
    if (d.codeVisible) {
      // A visible code edit takes its width plus a 4-pixel gap from the left side of the lookup
      // edit.
      edit.Width = edit.Width - (d.codeWidth + 4);
      edit.Left = edit.Left + d.codeWidth + 4;
      bindHandler(*code, "OnExit", &core::tdm_ov::DynamicOnExit);
      code->ClientEvents["keydown"] = core::tdm_ov::ov_ExtEvtKeyDownOnlyNumbers();
      focusColours(form, *code);
    }
  }

  // Extra edit. In a lookup into the form's own table (a client's
  // responsible client) the extra column is the record's own column: the
  // edit then shows the looked-up record's value, read-only, and never
  // writes it into the record.
  ui::DBEdit* ownTableExtra = nullptr;
  if (d.hasExtra && !form.FindComponent(edit.Name.str() + "_PesqEXTRA")) {
    auto* extra = newEdit(form, edit, base::asciiLower(edit.Name.str()) + "_PesqEXTRA");
    if (lookUpOfOwnTable(form, tablePart))
      ownTableExtra = extra;
    else if (master)
      extra->SetDataSource(master);
    else
      extra->SetDataSourceName(d.dataSource.empty() ? "dsMaster" : d.dataSource);
    extra->DataField = d.extraField;
    extra->CharCase = "ecUpperCase";
    // The extra edit's hint carries the column the extra search filters on.
    extra->Hint = d.extraSearchColumn;
    extra->Width = d.extraWidth;
    extra->Left = edit.Left.get();
    edit.Width = edit.Width - (d.extraWidth + 4);
    edit.Left = extra->Left + d.extraWidth + 4;
    extra->SetTabOrder(edit.TabOrder());
    if (ownTableExtra) {
      extra->ReadOnly = true;
    } else {
      bindHandler(*extra, "OnExit", &core::tdm_ov::DynamicOnExitLkpExtra);
      focusColours(form, *extra);
    }
  }

  // Search button.
  auto* search = dynamic_cast<ui::Control*>(form.FindComponent("btnLkp" + lowerPart));
  if (!search) {
    auto* button =
        newButton(form, edit, "btnLkp" + lowerPart, "[[cls:ButtonThemeCrud | ico:fas-search]]");
    // Tag is 1 for a popup lookup and 0 otherwise.
    button->Tag = d.popup ? 1 : 0;
    // With no buttons the search button still exists, but gets zero width and is hidden, so the
    // edit keeps its width.
    if (!d.noButtons) edit.Width = edit.Width - 27;
    // A click handler of the form's own on the edit moves to the button.
    if (edit.hasEvent("OnClick")) {
      button->event("OnClick") = edit.event("OnClick");
      edit.event("OnClick") = nullptr;
    } else {
      bindHandler(*button, "OnClick", &core::tdm_ov::DynamicBtnClick);
    }
    search = button;
  }
  // The button sits 1 pixel right of the edit and is at least 24 high. Its position is reset even
  // when the form declared it.
  search->SetBounds(edit.Left + edit.Width + 1, edit.Top, d.noButtons ? 0 : 25,
                    std::max(edit.Height.get(), 24));
  if (d.noButtons) search->Visible = false;
  // Set on declared buttons too, since the script depends on the edit's browser name.
  search->ClientEvents["click"] = placeScript(edit);

  // Add button.
  auto* add = dynamic_cast<ui::Control*>(form.FindComponent("btnLkpAdd" + lowerPart));
  // Search-only lookups get no add button, and a declared one is not repositioned.
  if (!d.searchOnly) {
    if (!add && d.addButton && !d.noButtons) {
      add =
          newButton(form, edit, "btnLkpAdd" + lowerPart, "[[cls:ButtonThemeCrud | ico:fas-plus]]");
      bindHandler(*add, "OnClick", &core::tdm_ov::DynamicOnDblClick);
      edit.Width = edit.Width - 27;
      // The search button moves left by the same 27 pixels, staying just right of the narrowed
      // edit.
      search->Left = search->Left - 27;
    }
    if (add)
      add->SetBounds(d.noButtons ? edit.Left + edit.Width + 2 : search->Left + search->Width + 2,
                     edit.Top, search->Width, search->Height);
  }
  // Tab goes as the eye does: the field, its search, its add button.
  search->SetTabOrder(edit.TabOrder() + 1);
  if (add) add->SetTabOrder(edit.TabOrder() + 2);
  edit.setProperty(kOpener, static_cast<long long>(search->id()));
  edit.setProperty(kOpenerHint, openerHint());

  // A required marker is moved to 8 pixels inside the edit's right end and raised by 1 pixel.
  if (auto* required =
          dynamic_cast<ui::Control*>(form.FindComponent("ov__Required" + edit.Name.str()))) {
    required->Left = edit.Left + edit.Width - 8;
    required->Top = required->Top - 1;
  }

  // Lookup query and its data source.
  auto* holder = dynamic_cast<TOVLookUpQuery*>(form.FindComponent(lowerPart));
  // The holder is searched under the lowercased part, then under "LKP_" plus the part. Only a
  // newly made holder gets a "dsLkp_" source and rebinds the lookup edit to it; with a found
  // holder the edit keeps its source.
  if (!holder) holder = dynamic_cast<TOVLookUpQuery*>(form.FindComponent("LKP_" + tablePart));
  bool created = false;
  if (!holder) {
    holder = ui::make<TOVLookUpQuery>(&form);
    holder->Name = "LKP_" + base::asciiUpper(tablePart);
    holder->query.SetName(holder->Name.str());
    if (m) holder->query.SetConnection(&m->SQLConn);
    auto* source = ui::make<ui::DataSourceComponent>(&form);
    source->Name = "dsLkp_" + base::asciiUpper(tablePart);
    source->Source().SetDataSet(&holder->query);
    edit.SetDataSource(&source->Source());
    created = true;
  }
  edit.DataField = d.listField;
  // The read-only extra edit of an own-table lookup is bound only when the holder was made here;
  // otherwise it stays unbound.
  if (ownTableExtra && created) ownTableExtra->SetDataSource(edit.DataSource());
  if (created && !d.searchOnly)
    for (const std::string& name :
         toolkit::ov_FindAllComponents(&form, edit.Name.str() + "_SetDS_")) {
      auto* companion = dynamic_cast<ui::DBEdit*>(form.FindComponent(name));
      if (!companion) continue;
      const std::string lower = base::asciiLower(name);
      companion->SetDataSource(edit.DataSource());
      // The field name is the text after "_SetDS_": a companion named edLkpClient_SetDS_NAME shows
      // NAME from the lookup's source. Its hint's "ds:" is set to the master source's name.
      companion->DataField = base::trim(name.substr(lower.find("_setds_") + 7, 100));
      companion->Hint = toolkit::ov_SetHintProperty(
          d.dataSource.empty() ? "dsMaster" : d.dataSource, "ds:", companion->Hint.str(), false);
      bindHandler(*companion, "OnChange", &core::tdm_ov::DynamicOnChangeValueForSetDS);
    }
  // The record SQL is written only when the query has none, so SQL the form declares is kept.
  if (holder->query.SQL().empty() && dm && m) {
    const std::string table = ov_LookUpTable(tablePart);
    const std::string key = dm->ov_GetPrimaryKey(base::asciiLower(table));
    const std::string joinKey =
        d.joinTable.empty() ? std::string() : dm->ov_GetPrimaryKey(base::asciiLower(d.joinTable));
    holder->query.Close();
    holder->query.SetSQL(ov_LookUpRecordSql(m->CONFIG_DATABASE_FIREDAC == "FIREBIRD", table, key, d,
                                            joinKey, core::ov_CompanyCondition(table, "tab")));
  }
}

}  // namespace

data::Query* ov_FormQuery(ui::Component& pForm, std::string_view name) {
  // The first owned dataset whose name matches, ignoring case, is returned. If it is not a Query,
  // the result is null, without searching further.
  if (auto* holder = dynamic_cast<TOVLookUpQuery*>(pForm.FindComponent(name)))
    return &holder->query;
  if (auto* owner = dynamic_cast<core::DataSetOwner*>(&pForm))
    for (data::DataSet* ds : owner->ownedDataSets())
      if (base::iequals(ds->Name(), name)) return dynamic_cast<data::Query*>(ds);
  return nullptr;
}

data::DataSource* ov_LookUpMasterSource(ui::Component& pForm, const std::string& dsName) {
  const std::string name = dsName.empty() ? "dsMaster" : dsName;
  ui::Component* owner = &pForm;
  std::string sourceName = name;
  // A name like "dmMain.dsCust" looks for dsCust in the data module dmMain. Without the data
  // module, or with no module of that name, the result is null.
  if (const size_t dot = name.find('.'); dot != std::string::npos) {
    core::tdm_ov* dm = core::dm_ov();
    owner = dm ? dm->ov_FindDataModule(name.substr(0, dot)) : nullptr;
    sourceName = name.substr(dot + 1);
  }
  if (!owner) return nullptr;
  auto* source = dynamic_cast<ui::DataSourceComponent*>(owner->FindComponent(sourceName));
  return source ? &source->Source() : nullptr;
}

TOVLookUpGroup ov_LookUpGroupOf(ui::Component& pForm, ui::Component& lookUpEdit) {
  // The group is rebuilt from names on each call, and any part not found stays null. The query is
  // searched under the same two names prepareGroup uses.
  TOVLookUpGroup g;
  g.edit = dynamic_cast<ui::DBEdit*>(&lookUpEdit);
  g.tablePart = ov_LookUpTablePart(lookUpEdit.Name.str());
  const std::string lowerPart = base::asciiLower(g.tablePart);
  g.code = dynamic_cast<ui::DBEdit*>(pForm.FindComponent("edLkp" + g.tablePart + "_CodID"));
  g.extra = dynamic_cast<ui::DBEdit*>(pForm.FindComponent("edLkp" + g.tablePart + "_PesqEXTRA"));
  g.searchButton = pForm.FindComponent("btnLkp" + lowerPart);
  g.addButton = pForm.FindComponent("btnLkpAdd" + lowerPart);
  g.query = ov_FormQuery(pForm, lowerPart);
  if (!g.query) g.query = ov_FormQuery(pForm, "LKP_" + base::asciiUpper(g.tablePart));
  return g;
}

void registerLookUpKeys() {
  ui::attachProperty(ui::DBEdit::staticClassInfo(), kOpener, "opener", 0LL);
  ui::attachProperty(ui::DBEdit::staticClassInfo(), kOpenerHint, "openerHint", std::string());
  // Properties are attached on every call, but the script is registered only once per process.
  static std::once_flag script;
  std::call_once(script, [] { ui::registerRuntimeExtension("js/ov-lookup-keys.js"); });
}

void ov_BuildLookUpGroups(ui::Component& pForm) {
  const core::Tmm* m = core::mm();
  const bool fontAll = m && m->CONFIG_LAYOUT_APPLY_FONT_ALL == "ON";
  std::vector<ui::Component*> components;
  // Components are copied first because prepareGroup adds components owned by the form while the
  // loop runs. Components added that way are not visited.
  for (const auto& owned : pForm.ownedComponents()) components.push_back(owned.get());
  for (ui::Component* c : components) {
    const std::string lower = base::asciiLower(c->Name.str());
    if (auto* label = dynamic_cast<ui::Label*>(c)) {
      if (fontAll) label->Font.Name = m->CONFIG_LAYOUT_APP_FONT;
      continue;
    }
    if (auto* list = dynamic_cast<ui::ListBox*>(c)) {
      if (fontAll) list->Font.Name = m->CONFIG_LAYOUT_APP_FONT;
      // List boxes always get font size 10; the font name changes only when the apply-to-all
      // setting is "ON".
      list->Font.Size = 10;
      continue;
    }
    if (auto* button = dynamic_cast<ui::Button*>(c)) {
      if ((c->InheritsFrom("TUniSpeedButton") || c->InheritsFrom("TUniBitBtn")) &&
          lower.starts_with("btnlkp"))
        button->AddCls("ButtonThemeCrud");
      continue;
    }
    auto* edit = dynamic_cast<ui::DBEdit*>(c);
    if (!edit) continue;
    // Any edit with a "mask:" directive or its own input mask gets Tag 9999. The directive also
    // clears the control's own mask.
    if (has(edit->Hint.str(), "mask:") || !edit->InputMask.str().empty()) {
      if (has(edit->Hint.str(), "mask:")) edit->InputMask = "";
      edit->Tag = 9999;
    }
    if (ov_IsLookUpEditName(lower) && ov_HasLookUpDirective(edit->Hint.str(), edit->DataField))
      prepareGroup(pForm, *edit);
  }
}

}  // namespace records

namespace core {

namespace {

void eachPart(ui::Component* pFrame, ui::Component* pLkp, bool withAdd,
              const std::function<void(ui::Control&)>& act) {
  // A null frame or lookup does nothing, and parts that are missing or are not controls are
  // skipped. The add button is included only for enabling, not for showing or clearing.
  if (!pFrame || !pLkp) return;
  const records::TOVLookUpGroup g = records::ov_LookUpGroupOf(*pFrame, *pLkp);
  for (ui::Component* part :
       {static_cast<ui::Component*>(g.edit), static_cast<ui::Component*>(g.code),
        static_cast<ui::Component*>(g.extra), g.searchButton, withAdd ? g.addButton : nullptr})
    if (auto* control = dynamic_cast<ui::Control*>(part)) act(*control);
}

}  // namespace

void tdm_ov::ov_LookUpControlsVisible(ui::Component* pFrame, ui::Component* pLkp, bool pState) {
  eachPart(pFrame, pLkp, false, [&](ui::Control& c) { c.Visible = pState; });
}

void tdm_ov::ov_LookUpControlsEnabled(ui::Component* pFrame, ui::Component* pLkp, bool pState) {
  eachPart(pFrame, pLkp, true, [&](ui::Control& c) { c.Enabled = pState; });
}

void tdm_ov::ov_LookUpControlsClear(ui::Component* pFrame, ui::Component* pLkp) {
  eachPart(pFrame, pLkp, false, [&](ui::Control& c) {
    // Only edit parts are cleared; the buttons are left as they are.
    if (auto* edit = dynamic_cast<ui::Edit*>(&c)) edit->Text = "";
  });
}

}  // namespace core
