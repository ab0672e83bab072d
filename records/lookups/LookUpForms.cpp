// The modal and popup lookup forms: their search (a page at a time, the
// count of the rows found read with the first page), the choice and the
// cancel.
#include "records/lookups/LookUpForms.h"

#include <algorithm>

#include "core/GenericModalForm.h"
#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/base/Text.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Session.h"
#include "platform/ui/Timer.h"
#include "records/lookups/LookUpDirective.h"
#include "records/query/ConditionGroup.h"
#include "toolkit/AnimationScripts.h"
#include "toolkit/LayoutEntry.h"

namespace records {

namespace {

template <class T>
T& part(const ui::Component& form, const char* name) {
  auto* found = dynamic_cast<T*>(form.FindComponent(name));
  if (!found) throw std::logic_error(form.ClassName() + " has no " + name);
  return *found;
}

struct TOVLookUpTexts {
  const char* selectionError;
  const char* found;
  const char* emptyText;
};

// The texts of both forms in the session language; null for a language
// that keeps the designed ones.
const TOVLookUpTexts* textsFor(core::TOVLanguagesType lang) {
  static const TOVLookUpTexts pt{"Falha na seleção do registro( ov_LookUpSearch )",
                                 " registro(s) localizado(s)", "conteúdo da pesquisa"};
  static const TOVLookUpTexts en{"Search record selection failed (ov_LookUpSearch)",
                                 " record(s) found ", "search content"};
  static const TOVLookUpTexts es{"Falló la selección del registro de búsqueda (ov_LookUpSearch)",
                                 " registro(s) encontrado ", "buscar contenido"};
  static const TOVLookUpTexts fr{"La sélection de l'enregistrement a échoué ( ov_LookUpSearch )",
                                 "enregistrement(s) trouvé(s)", "rechercher le contenu"};
  static const TOVLookUpTexts de{"Datensatzauswahl fehlgeschlagen ( ov_LookUpSearch )",
                                 "Datensatz(e) gefunden", "Forschungsinhalt"};
  static const TOVLookUpTexts it{"Selezione record fallita ( ov_LookUpSearch )",
                                 "record(s) trovati", "contenuto della ricerca"};
  static const TOVLookUpTexts tr{"Kayıt seçimi başarısız( ov_LookUpSearch )", "kayıt(lar) bulundu",
                                 "search content"};
  static const TOVLookUpTexts ru{"Ошибка выбора записи поиска (ov_LookUpSearch)", "найдены записи",
                                 "search content"};
  static const TOVLookUpTexts ar{"فشل اختيار سجل البحث (ov_LookUpSearchLite)",
                                 " تم العثور على سجل (سجلات) ", "search content"};
  switch (lang) {
    case core::ltpt_BR:
      return &pt;
    case core::lten_US:
    case core::lten_GB:
    case core::ltzn_CH:
    case core::ltin_ID:
    case core::ltth_TH:
    case core::lthi_IN:
      return &en;
    case core::ltes_ES:
      return &es;
    case core::ltfr_FR:
      return &fr;
    case core::ltde_DE:
      return &de;
    case core::ltit_IT:
      return &it;
    case core::lttr_TR:
      return &tr;
    case core::ltru_RU:
      return &ru;
    case core::ltar_SA:
      return &ar;
    default:
      return nullptr;
  }
}

// The 1-based places of a result's columns a database can sort by: no
// large text or binary value, not the count that rides along.
std::vector<int> sortablePlaces(const data::Query& q) {
  std::vector<int> places;
  for (int i = 0; i < q.FieldCount(); ++i) {
    const data::Field& f = q.Fields(i);
    using data::FieldType;
    const FieldType t = f.DataType();
    if (t == FieldType::ftBlob || t == FieldType::ftMemo || t == FieldType::ftWideMemo ||
        t == FieldType::ftUnknown || base::iequals(f.Name(), kLookUpFoundColumn))
      continue;
    places.push_back(i + 1);
  }
  return places;
}

bool popupOpen() {
  return core::sessionRoot(ui::Session::current(), "frmLookUp_Lite") != nullptr;
}

}  // namespace

// ---- shared ----

ui::Edit& TOVLookUpFormBase::searchEdit() const {
  return part<ui::Edit>(*this, "edSearchCRUD1");
}
ui::Edit& TOVLookUpFormBase::keyEdit() const {
  return part<ui::Edit>(*this, "ed_PK");
}
ui::Label& TOVLookUpFormBase::countLabel() const {
  return part<ui::Label>(*this, "labTotReg");
}

void TOVLookUpFormBase::prepareForm(int pageSize) {
  core::tdm_ov* dm = core::dm_ov();
  ui::DBGrid& g = grid();
  if (dm) g.SetDataSource(&dm->dsLookUpSearch);
  g.PageSize = pageSize;
  g.Paged = true;
  g.event("OnLoadPage") = [this](ui::Component&, ui::EventArgs& args) {
    loadPage(static_cast<int>(base::parseInt(args.param("start")).value_or(0)),
             static_cast<int>(base::parseInt(args.param("limit")).value_or(grid().PageSize)));
  };
  g.event("OnDrawColumnCell") = [](ui::Component& sender, ui::EventArgs&) {
    auto* grid = dynamic_cast<ui::DBGrid*>(&sender);
    core::tdm_ov* dm = core::dm_ov();
    if (grid && dm && grid->DrawingColumn())
      dm->ov_GridDrawCell(grid, 0, 0, grid->DrawingColumn(), grid->CellAttribs());
  };
  if (const core::Tmm* m = core::mm())
    if (const TOVLookUpTexts* t = textsFor(m->varLT_Lang)) {
      cMSG_BUGERROR_RECORDS_SELECTION = t->selectionError;
      cMSG_RECORDS_FOUND = t->found;
      searchEdit().EmptyText = t->emptyText;
    }
}

void TOVLookUpFormBase::loadPage(int start, int limit) {
  core::tdm_ov* dm = core::dm_ov();
  core::Tmm* m = core::mm();
  if (!dm || !m || statement_.empty()) return;
  dm->sqlLookUpSearch.Close();
  dm->sqlLookUpSearch.SetSQL(ov_LookUpPageSql(m->CONFIG_DATABASE_FIREDAC, statement_ + order_,
                                              std::max(0, start), std::max(1, limit)));
  dm->ov_BindLookUpParams(dm->sqlLookUpSearch, pattern_);
  if (!dm->ov_OpenQuery(dm->sqlLookUpSearch, true)) return;
  // The count that rides along in each row is no column of the list.
  if (data::Field* total = dm->sqlLookUpSearch.FindField(kLookUpFoundColumn))
    total->SetVisible(false);
  for (int i = 0; i < grid().Columns().Count(); ++i) grid().Columns()[i].Sortable = true;
}

void TOVLookUpFormBase::btnLkpSearchClick(ui::Component*) {
  core::tdm_ov* dm = core::dm_ov();
  core::Tmm* m = core::mm();
  if (!dm || !m) return;
  const std::string where = m->varC_Where;
  const std::string order = m->varC_Order;
  m->varC_WhereExtra.clear();

  const std::string typed = base::trim(searchEdit().Text.str());
  searched_ = typed;
  std::string condition;
  pattern_.clear();
  if (!typed.empty()) {
    pattern_ = ov_LookUpLikePattern(typed);
    condition = ov_LookUpLikeCondition(m->CONFIG_DATABASE_FIREDAC,
                                       ov_LookUpSearchedColumns(m->varC_Search_Fields), pattern_);
  }
  const std::string sql = m->varC_SQL_Default_LookUps + ov_WhereAnd(where, condition);

  // The first page in the order asked for and the number of rows found.
  // Counting in the page's own statement reads the rows once; where the
  // statement cannot carry the count, a first page shorter than the page
  // holds them all, and only a full one needs the count of its own.
  dm->sqlLookUpSearch.Close();
  found_ = 0;
  statement_.clear();
  if (m->varC_SQL_Default_LookUps.empty()) return;
  const std::string counted = ov_LookUpCountedSql(sql);
  statement_ = counted.empty() ? sql : counted;
  // Rows of equal value in the chosen order keep one place by the key, so
  // that each row lands on exactly one page.
  const std::string key = base::trim(keyEdit().Text.str());
  const bool keyed = ov_LookUpKeyOrders(sql, key);
  order_ = ov_LookUpTotalOrder(sql, order, key);
  ui::DBGrid& g = grid();
  g.TotalRecords = 0;
  loadPage(0, g.PageSize);
  data::Query& page = dm->sqlLookUpSearch;
  if (!page.Active() || page.IsEmpty()) {
    found_ = 0;
  } else if (data::Field* total = page.FindField(kLookUpFoundColumn)) {
    page.First();
    found_ = total->AsInteger();
  } else if (page.RecordCount() < g.PageSize) {
    found_ = page.RecordCount();
  } else {
    data::Query count(&m->SQLConn);
    count.SetName("sqlLookUpSearch");
    count.SetSQL(ov_LookUpCountSql(sql));
    dm->ov_BindLookUpParams(count, pattern_);
    if (dm->ov_OpenQuery(count, true) && !count.IsEmpty()) found_ = count.Fields(0).AsInteger();
  }
  g.TotalRecords = found_;
  // Without a key the first page tells which columns the database can sort
  // by; a result longer than one page is read again ordered by all of them.
  if (!keyed && page.Active() && found_ > page.RecordCount()) {
    order_ = ov_LookUpTotalOrder(sql, order, key, sortablePlaces(page));
    if (order_ != order) loadPage(0, g.PageSize);
  }

  countLabel().Caption = std::to_string(found_) + cMSG_RECORDS_FOUND;
  g.Visible = found_ > 0;
  int shown = 0;
  for (data::Field* f : [&] {
         std::vector<data::Field*> fields;
         for (int i = 0; i < dm->sqlLookUpSearch.FieldCount(); ++i)
           fields.push_back(&dm->sqlLookUpSearch.Fields(i));
         return fields;
       }())
    if (f->Visible()) ++shown;
  g.ForceFit = shown < fitBelow_;
  Tag = 0;
}

bool TOVLookUpFormBase::listAnswersSearchText() const {
  return base::trim(searchEdit().Text.str()) == searched_;
}

void TOVLookUpFormBase::SelectRecordInGrid() {
  core::tdm_ov* dm = core::dm_ov();
  core::Tmm* m = core::mm();
  if (!dm || !m) return;
  data::Query& q = dm->sqlLookUpSearch;
  if (q.Active() && !q.IsEmpty()) {
    const std::string key = base::trim(keyEdit().Text.str());
    const std::string fields = m->varC_Search_Fields;
    const size_t at = base::asciiLower(fields).find(";" + base::asciiLower(key));
    data::Field* keyField = key.empty() ? nullptr : q.FindField(key);
    if (at == std::string::npos || !keyField) {
      dm->ov_ShowError(cMSG_BUGERROR_RECORDS_SELECTION, 360, 360);
    } else {
      m->varC_Lookup_Code = base::trim(keyField->AsString().substr(0, 50));
      chose_ = true;
      // The list field: the element before ";" + key.
      std::string before = fields.substr(0, at);
      if (const size_t semi = before.rfind(';'); semi != std::string::npos)
        before = before.substr(semi + 1);
      before = base::trim(before);
      if (data::Field* list = q.FindField(before)) m->varC_SelectedItem_LookUp = list->AsString();
    }
  }
  dm->ov_ClearLookUpContract();
  Close();
}

void TOVLookUpFormBase::chooseFromGrid(const ui::EventArgs& args) {
  endedByKeys_ = args.param("keys") == "true";
  SelectRecordInGrid();
}

void TOVLookUpFormBase::gridColumnSort(ui::Component*, ui::EventArgs& args) {
  core::tdm_ov* dm = core::dm_ov();
  core::Tmm* m = core::mm();
  if (!dm || !m) return;
  // Only a column of this grid's own result: its place in the select list.
  const std::string field = args.param("field");
  data::Query& q = dm->sqlLookUpSearch;
  int position = 0;
  for (int i = 0; i < q.FieldCount(); ++i)
    if (q.Fields(i).Visible() && base::iequals(q.Fields(i).Name(), field)) position = i + 1;
  if (position == 0) return;
  m->varC_Order = " Order by " + std::to_string(position) +
                  (base::iequals(args.param("direction"), "DESC") ? " DESC" : " ASC");
  btnLkpSearchClick(this);
}

void TOVLookUpFormBase::cancelChoice() {
  core::tdm_ov* dm = core::dm_ov();
  core::Tmm* m = core::mm();
  if (!dm || !m) return;
  m->varC_Lookup_Code = "_ESC_";
  m->varC_SelectedItem_LookUp.clear();
  dm->sqlLookUpSearch.Close();
}

// ---- TfrmLookUp ----

const ui::ClassInfo& TfrmLookUp::staticClassInfo() {
  using T = TfrmLookUp;
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmLookUp", &ui::Form::staticClassInfo())
          .definition("records/lookups/LookUpForm.form")
          .handler("UniFormCreate", &T::UniFormCreate)
          .handler("UniFormBeforeShow", &T::UniFormBeforeShow)
          .handler("UniFormShow", &T::UniFormShow)
          .handler("UniFormReady", &T::UniFormReady)
          .handler("UniFormKeyDown", &T::UniFormKeyDown)
          .handler("UniFormClose", &T::UniFormClose)
          .handler("UniFormDestroy", &T::UniFormDestroy)
          .handler("edSearchCRUD1KeyDown", &T::edSearchCRUD1KeyDown)
          .handler("dbgSearchCRUDLookUpDblClick", &T::dbgSearchCRUDLookUpDblClick)
          .handler("btnLkpSearchClick", &T::btnLkpSearchClick)
          .handler("btnLkpClearClick", &T::btnLkpClearClick)
          .handler("timerCloseTimer", &T::timerCloseTimer)
          .handler("gridColumnSort", &T::gridColumnSort)
          .build();
  return info;
}

ui::DBGrid& TfrmLookUp::grid() const {
  return part<ui::DBGrid>(*this, "dbgSearchCRUDLookUp");
}

void TfrmLookUp::UniFormCreate(ui::Component*) {
  fitBelow_ = 6;
  prepareForm(100);
  if (const core::Tmm* m = core::mm()) cFormModal = m->varC_Form_Modal;
}

void TfrmLookUp::UniFormBeforeShow(ui::Component*) {
  toolkit::ov_RenderLayout(this, true, true, true, false, false);
}

void TfrmLookUp::UniFormShow(ui::Component*) {
  core::tdm_ov* dm = core::dm_ov();
  core::Tmm* m = core::mm();
  if (!dm || !m) return;
  keyEdit().Text = m->varC_Field_PK;
  Tag = m->varC_FrmLookUpTag;
  endedByKeys_ = chose_ = false;
  if (!dm->memGridPK.Active()) dm->memGridPK.Open();
  // It comes in at the top of the screen (at once) and slides down to the
  // centre.
  toolkit::ov_MoveAnimationForm(this, Left, Left, Top, 0, 0, 1, false);
  toolkit::ov_MoveAnimationForm(this, Left, Left, 0, centredTop(), 400, 1, false);
  searchEdit().Text = "";
  m->varC_Lookup_Code = "_ESC_";
  m->varC_SelectedItem_LookUp.clear();
  btnLkpSearchClick(this);
  if (ui::Session* s = session()) s->setFocus(&searchEdit());
}

void TfrmLookUp::UniFormReady(ui::Component*) {
  Top = centredTop();
}

int TfrmLookUp::centredTop() const {
  const core::Tmm* m = core::mm();
  return m ? std::max(0, m->varI_ScreenHeight / 2 - Height / 2) : 0;
}

void TfrmLookUp::UniFormKeyDown(ui::Component*, ui::EventArgs& args) {
  if (args.key != 27) return;
  endedByKeys_ = true;
  cancelChoice();
  SelectRecordInGrid();
}

void TfrmLookUp::UniFormClose(ui::Component*, ui::EventArgs&) {
  // The window's own close (its button, Escape outside the inputs) cancels
  // unless a choice was made.
}

void TfrmLookUp::UniFormDestroy(ui::Component*) {
  if (core::Tmm* m = core::mm()) m->varC_Form_Modal = nullptr;
}

void TfrmLookUp::edSearchCRUD1KeyDown(ui::Component*, ui::EventArgs& args) {
  if (args.key == 13) btnLkpSearchClick(this);
}

void TfrmLookUp::dbgSearchCRUDLookUpDblClick(ui::Component*, ui::EventArgs& args) {
  chooseFromGrid(args);
}

void TfrmLookUp::btnLkpClearClick(ui::Component*) {
  core::tdm_ov* dm = core::dm_ov();
  core::Tmm* m = core::mm();
  if (!dm || !m) return;
  m->varC_Lookup_Code.clear();
  m->varC_SelectedItem_LookUp.clear();
  dm->sqlLookUpSearch.Close();
  part<ui::Timer>(*this, "timerClose").Enabled = true;
  toolkit::ov_MoveAnimationForm(this, Left, Left, Top, Top - Height, 400, 0, false);
}

void TfrmLookUp::timerCloseTimer(ui::Component*) {
  part<ui::Timer>(*this, "timerClose").Enabled = false;
  if (core::Tmm* m = core::mm()) m->varC_Form_Modal = cFormModal;
  Close();
}

// ---- TfrmLookUp_Lite ----

const ui::ClassInfo& TfrmLookUp_Lite::staticClassInfo() {
  using T = TfrmLookUp_Lite;
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmLookUp_Lite", &ui::Form::staticClassInfo())
          .definition("records/lookups/LookUpLiteForm.form")
          .handler("UniFormCreate", &T::UniFormCreate)
          .handler("UniFormBeforeShow", &T::UniFormBeforeShow)
          .handler("UniFormShow", &T::UniFormShow)
          .handler("UniFormReady", &T::UniFormReady)
          .handler("UniFormKeyDown", &T::UniFormKeyDown)
          .handler("UniFormClose", &T::UniFormClose)
          .handler("UniFormDestroy", &T::UniFormDestroy)
          .handler("edSearchCRUD1KeyDown", &T::edSearchCRUD1KeyDown)
          .handler("edSearchCRUD1KeyUp", &T::edSearchCRUD1KeyUp)
          .handler("edSearchCRUD1Exit", &T::edSearchCRUD1Exit)
          .handler("dbgSearchCRUDLookUpLiteCellClick", &T::dbgSearchCRUDLookUpLiteCellClick)
          .handler("dbgSearchCRUDLookUpLiteDblClick", &T::dbgSearchCRUDLookUpLiteDblClick)
          .handler("dbgSearchCRUDLookUpLiteExit", &T::dbgSearchCRUDLookUpLiteExit)
          .handler("btnLkpSearchClick", &T::btnLkpSearchClick)
          .handler("btnClearLookupClick", &T::btnClearLookupClick)
          .handler("btnCloseFormClick", &T::btnCloseFormClick)
          .handler("gridColumnSort", &T::gridColumnSort)
          .build();
  return info;
}

ui::DBGrid& TfrmLookUp_Lite::grid() const {
  return part<ui::DBGrid>(*this, "dbgSearchCRUDLookUpLite");
}

void TfrmLookUp_Lite::UniFormCreate(ui::Component*) {
  fitBelow_ = 4;
  prepareForm(50);
  Left = -3000;
  AddCls("shadow-obj-tour");
}

void TfrmLookUp_Lite::UniFormBeforeShow(ui::Component*) {
  toolkit::ov_RenderLayout(this, true, true, true, false, true);
}

void TfrmLookUp_Lite::UniFormShow(ui::Component*) {
  core::Tmm* m = core::mm();
  if (!m) return;
  Position = "poDesigned";
  if (m->varI_PosW > Width) Width = m->varI_PosW;
  // Under the edit, kept inside the screen: above the edit when there is no
  // room below it (a phone's lower half, an edit near the right edge).
  int left = m->varI_PosX;
  int top = m->varI_PosY + m->varI_PosH;
  if (m->varI_ScreenWidth > 0) {
    Width = std::min(Width.get(), m->varI_ScreenWidth);
    left = std::clamp(left, 0, m->varI_ScreenWidth - Width);
  }
  if (m->varI_ScreenHeight > 0 && top + Height > m->varI_ScreenHeight)
    top = std::max(0, std::min(m->varI_PosY - Height, m->varI_ScreenHeight - Height));
  Left = left;
  Top = top;
  endedByKeys_ = chose_ = false;
  searchEdit().Text = "";
  m->varC_Lookup_Code.clear();
  m->varC_SelectedItem_LookUp.clear();
  btnLkpSearchClick(this);
  if (ui::Session* s = session()) s->setFocus(&searchEdit());
}

void TfrmLookUp_Lite::UniFormReady(ui::Component*) {
  if (core::Tmm* m = core::mm()) cFormModal = m->varC_Form_Modal;
  if (ui::Session* s = session()) s->setFocus(&searchEdit());
}

void TfrmLookUp_Lite::UniFormKeyDown(ui::Component*, ui::EventArgs& args) {
  if (args.key != 27) return;
  endedByKeys_ = true;
  cancelChoice();
  Close();
}

void TfrmLookUp_Lite::UniFormClose(ui::Component*, ui::EventArgs&) {}

void TfrmLookUp_Lite::UniFormDestroy(ui::Component*) {
  if (core::Tmm* m = core::mm()) m->varC_Form_Modal = nullptr;
}

void TfrmLookUp_Lite::edSearchCRUD1KeyDown(ui::Component*, ui::EventArgs& args) {
  if (args.key != 13 && args.key != 40) return;
  // The list narrows on each key's release; a key pressed before the last
  // release came acts on the list of the text typed, not the one before.
  if (!listAnswersSearchText()) btnLkpSearchClick(this);
  if (args.key == 13) {
    endedByKeys_ = true;
    SelectRecordInGrid();
  } else if (ui::Session* s = session()) {
    s->setFocus(&grid());
  }
}

void TfrmLookUp_Lite::edSearchCRUD1KeyUp(ui::Component*, ui::EventArgs& args) {
  // Enter chooses and the arrows move; every other key narrows the list.
  if (args.key == 13 || args.key == 27 || (args.key >= 37 && args.key <= 40)) return;
  btnLkpSearchClick(this);
}

void TfrmLookUp_Lite::edSearchCRUD1Exit(ui::Component*) {
  // Tab goes on to the list, not to the screen behind the popup; with
  // nothing listed the search keeps it.
  if (!popupOpen() || closing()) return;
  if (ui::Session* s = session())
    s->setFocus(grid().Visible ? static_cast<ui::Control*>(&grid()) : &searchEdit());
}

void TfrmLookUp_Lite::dbgSearchCRUDLookUpLiteCellClick(ui::Component*, ui::EventArgs&) {
  SelectRecordInGrid();
}

void TfrmLookUp_Lite::dbgSearchCRUDLookUpLiteDblClick(ui::Component*, ui::EventArgs& args) {
  chooseFromGrid(args);
}

void TfrmLookUp_Lite::dbgSearchCRUDLookUpLiteExit(ui::Component*, ui::EventArgs& args) {
  if (!popupOpen() || closing()) return;
  // Leaving the list for the popup's own page bar, search or buttons is
  // moving within it; only a focus taken outside the popup cancels.
  if (ui::Session* s = session()) {
    const ui::Control* taker = s->focusTakenBy(args);
    if (taker && taker->ParentForm() == this) return;
  }
  cancelChoice();
  Close();
}

void TfrmLookUp_Lite::btnClearLookupClick(ui::Component*) {
  Close();
}

void TfrmLookUp_Lite::btnCloseFormClick(ui::Component*) {
  cancelChoice();
  Close();
}

// ---- the session's forms ----

TfrmLookUp* frmLookUp() {
  return core::sessionDialog<TfrmLookUp>();
}

TfrmLookUp_Lite* frmLookUp_Lite() {
  return core::sessionDialog<TfrmLookUp_Lite>();
}

const TOVLookUpFormBase* ov_LookUpClosedNow() {
  ui::Session* s = ui::Session::current();
  if (!s) return nullptr;
  // A window closed in this event stays among the roots until the event ends;
  // of two (a popup closed as the search began), the one made last.
  const TOVLookUpFormBase* closed = nullptr;
  for (const auto& root : s->roots())
    if (auto* form = dynamic_cast<const TOVLookUpFormBase*>(root.get()); form && form->closing())
      closed = form;
  return closed;
}

void ov_CloseLookUpLite() {
  if (auto* lookup =
          dynamic_cast<ui::Form*>(core::sessionRoot(ui::Session::current(), "frmLookUp_Lite")))
    lookup->Close();
}

}  // namespace records
