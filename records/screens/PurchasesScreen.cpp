// The purchases screen's handlers: the purchase's SQL template and search
// fields, the item entry row, the writing of the items with or after the
// purchase, and the item grid's summary row.
#include "records/screens/PurchasesScreen.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <tuple>

#include "core/DatabaseFailure.h"
#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/base/Text.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "records/frame/RecordApply.h"
#include "records/screens/BusinessScreens.h"
#include "toolkit/DataState.h"

namespace records {

namespace {

// The item's own key is selected so that one of two identical items can be
// told from the other.
constexpr const char* kItemsSql =
    "select cp.codigo, cp.codiemp , cp.codicompra, cp.data, cp.codiprod, p.descricao as produto, "
    "cp.qtde, cp.valorunit, cp.totalprod from compras_produtos cp left join produtos p on "
    "p.codigo = cp.codiprod where cp.codicompra = :codicompra";

// On a phone held upright the unit price (the total's other factor) is left
// out and the product and quantity get narrower, so that the items fit the
// screen's width; elsewhere the columns take their contents' widths.
constexpr const char* kItemsGridHint =
    "[[fieldmasks:grid-resize|no-paged|grid-header:translate()|grid-paginator|codigo[[  "
    "visible:false]];codiemp[[  visible:false]];data[[  visible:false]];codicompra[[  "
    "visible:false]];codiprod[[  visible:false]];produto[[  width:auto mobile-v:90]];"
    "valorunit[[  visible:false mobile-v]];qtde[[  width:auto mobile-v:64]];totalprod[[  "
    "width:auto mobile-v:110]];|"
    "state-visible:empty-false ds:dsCOMPRAS_PRODUTOS|]]";

// On a phone held upright the list's three columns get widths that fit the
// screen together (the supplier's name is cut with an ellipsis); elsewhere
// they take their contents' widths.
constexpr const char* kSearchGridHint =
    "[[fieldmasks:grid-resize|código[[  width:auto mobile-v:76]];fornecedor[[  width:auto "
    "mobile-v:160]];dtcadastro[[  width:auto mobile-v:100]];]]";

}  // namespace

// Multiplies two decimals at the currency scale, rounding half away from zero. Both are rescaled,
// their units multiplied in 128 bits and divided by 10000. E.g. 2.5 × 1.2345: units 25000 × 12345
// = 308625000, plus 5000, over 10000 gives 30863, that is 3.0863.
data::Decimal ov_CurrencyProduct(const data::Decimal& a, const data::Decimal& b) {
  constexpr int scale = data::Decimal::kCurrencyScale;
  const __int128 exact = static_cast<__int128>(a.Rescaled(scale).Units()) *
                         static_cast<__int128>(b.Rescaled(scale).Units());
  constexpr __int128 unit = 10000;  // one at the currency's scale
  // The division truncates toward zero, so the half is subtracted for negatives; e.g. -308625000
  // becomes -30863, not -30862.
  const __int128 half = exact < 0 ? -unit / 2 : unit / 2;
  const __int128 rounded = (exact + half) / unit;
  // A product that does not fit in 64-bit units throws instead of wrapping.
  if (rounded > INT64_MAX || rounded < INT64_MIN)
    throw std::overflow_error("the item total is too large");
  return data::Decimal(static_cast<std::int64_t>(rounded), scale);
}

// The item query keeps cached updates on compras_produtos keyed by codigo, so appends, edits and
// deletes stay local until ApplyUpdates. Its events compute the total, refresh the summary row and
// report post errors. The purchase query's AfterOpen reloads the items of each purchase opened.
TfrmCadCOMPRAS::TfrmCadCOMPRAS(ui::Component* owner)
    : TfrmBaseCRUD(owner), COMPRAS_PRODUTOS(ov_SessionConnection()) {
  COMPRAS_PRODUTOS.SetName("COMPRAS_PRODUTOS");
  COMPRAS_PRODUTOS.SetCachedUpdates(true);
  COMPRAS_PRODUTOS.SetSQL(kItemsSql);
  COMPRAS_PRODUTOS.SetUpdateTableName("compras_produtos");
  COMPRAS_PRODUTOS.SetKeyFields("codigo");
  COMPRAS_PRODUTOS.AfterOpen = [this](data::DataSet&) { COMPRAS_PRODUTOSAfterOpen(); };
  COMPRAS_PRODUTOS.BeforePost = [this](data::DataSet&) { COMPRAS_PRODUTOSBeforePost(); };
  COMPRAS_PRODUTOS.AfterPost = [this](data::DataSet&) { ov_RefreshSummaries(); };
  COMPRAS_PRODUTOS.AfterDelete = [this](data::DataSet&) { ov_RefreshSummaries(); };
  COMPRAS_PRODUTOS.OnPostError = [this](data::DataSet& ds, const data::DatabaseError& e) {
    return COMPRAS_PRODUTOSError(ds, e);
  };
  sqlMaster.AfterOpen = [this](data::DataSet&) { sqlMasterAfterOpen(); };
}

// The controls go first: the item grid and edits still hold links into the
// item query.
TfrmCadCOMPRAS::~TfrmCadCOMPRAS() {
  // freeing_ makes the state-change handlers and the summary refresh return at once while the
  // owned components are freed.
  freeing_ = true;
  freeOwned();
}

const ui::ClassInfo& TfrmCadCOMPRAS::staticClassInfo() {
  using T = TfrmCadCOMPRAS;
  static const ui::ClassInfo info =
      ov_ScreenClass<T>("TfrmCadCOMPRAS", "records/screens/PurchasesScreen.form")
          .handler("btnNewRegClick", &T::btnNewRegClick)
          .handler("dsMasterStateChange", &T::dsMasterStateChange)
          .handler("dsCOMPRAS_PRODUTOSStateChange", &T::dsCOMPRAS_PRODUTOSStateChange)
          .handler("edQtdeEnter", &T::edQtdeEnter)
          .handler("edLkpPRODUTOSClick", &T::edLkpPRODUTOSClick)
          .handler("btnOkClick", &T::btnOkClick)
          .handler("btnDelClick", &T::btnDelClick)
          .handler("dbgProdutosDrawColumnCell", &T::dbgProdutosDrawColumnCell)
          .build();
  return info;
}

bool TfrmCadCOMPRAS::ov_PurchaseEditing() const {
  return ov_IsEditing(sqlMaster);
}

bool TfrmCadCOMPRAS::ov_ItemEditing() const {
  // Checking Active first keeps a closed item query from counting as being edited.
  return COMPRAS_PRODUTOS.Active() && ov_IsEditing(COMPRAS_PRODUTOS);
}

void TfrmCadCOMPRAS::UniFrameCreate(ui::Component* sender) {
  core::Tmm& m = *core::mm();
  // The item source is bound before ov_PrepareScreen and the base creation run.
  part<ui::DataSourceComponent>("dsCOMPRAS_PRODUTOS").SetDataSet(&COMPRAS_PRODUTOS);
  ov_PrepareScreen(*this,
                   " SELECT [[fields]]    FROM [[table]] tab   WHERE tab.[[pk]] = :table_pk  "
                   "[grid]  SELECT    tab.[[pk]] as \"CÓDIGO\", f.nome as Fornecedor, "
                   "tab.dtcadastro,         [[allpks]]  FROM  compras tab  LEFT JOIN empresas e On "
                   "e.Codigo = tab.CodiEmp   LEFT JOIN fornecedores f On f.Codigo = tab.CodiForn ",
                   " tab.codiemp = " + std::to_string(m.varI_Code_Company), {}, kSearchGridHint);
  ov_AddSearchField(*this, "cbxSearchCRUDFieldDate", "CADASTRO", "tab.dtcadastro");

  auto& grid = part<ui::DBGrid>("dbgProdutos");
  grid.Hint = kItemsGridHint;
  auto& columns = grid.Columns();
  columns.Clear();
  // The product column takes three shares of the width and every other column one; codiprod is
  // added but hidden.
  for (auto [field, title, align] : {std::tuple{"codiprod", "CODIPROD", "taLeftJustify"},
                                     std::tuple{"produto", "PRODUTO", "taLeftJustify"},
                                     std::tuple{"valorunit", "V.UNITÁRIO", "taRightJustify"},
                                     std::tuple{"qtde", "QTDE", "taRightJustify"},
                                     std::tuple{"totalprod", "TOTAL", "taRightJustify"}}) {
    ui::DBGridColumn& column = columns.Add();
    column.FieldName = field;
    column.Title.Caption = title;
    column.Alignment = align;
    column.Flex = std::string_view(field) == "produto" ? 3 : 1;
    column.Visible = std::string_view(field) != "codiprod";
  }

  TfrmBaseCRUD::UniFrameCreate(sender);
  // The items' empty panel says what the list's says, in the session's language.
  part<ui::Label>("labNotFound_dbgProdutos").Caption =
      part<ui::Label>("labNotFound_dbgSearchCRUD").Caption;
  ov_AddSearchField(*this, "cbxSearchCRUDField1", "CÓDIGO", ov_KeySearchField(*this, "CÓDIGO"));
  ov_AddSearchField(*this, "cbxSearchCRUDField1", "FORNECEDOR", "f.nome as Fornecedor");

  // Opening on codicompra 0 puts the item query open, with its fields and display formats set by
  // AfterOpen, before any purchase is loaded.
  COMPRAS_PRODUTOS.Close();
  COMPRAS_PRODUTOS.ParamByName("codicompra").SetAsInteger(0);
  COMPRAS_PRODUTOS.Open();
}

void TfrmCadCOMPRAS::btnNewRegClick(ui::Component* sender) {
  TfrmBaseCRUD::btnNewRegClick(sender);
  // Only an insert started by the base handling gets today's date as the registration date; a
  // refused new record is left alone.
  if (sqlMaster.State() != data::DataSetState::dsInsert) return;
  sqlMaster.FieldByName("dtcadastro").SetValue(data::DateTime::Now().DatePart());
}

// Saves the purchase and its items in one call. The inserting flag is read before the entry row is
// posted or dropped. ov_ApplyRecord gets the table and key from the state edits, a callback that
// stores a new key in varC_Code_ID, the session connection as transaction, and alsoWrite, which
// writes the items. The item cache is committed only after the whole save succeeds; the summary is
// refreshed either way.
bool TfrmCadCOMPRAS::ov_ApplyMasterRecord() {
  core::Tmm& m = *core::mm();
  const bool inserting = sqlMaster.State() == data::DataSetState::dsInsert;
  // The item being entered goes with the purchase: posting the purchase
  // would otherwise drop it.
  ov_PostOrDropEntry();
  const bool saved = ov_ApplyRecord(
      sqlMaster,
      {.table = base::trim(stateEdit("ed_Table_ItemSel").Text),
       .pk = base::trim(stateEdit("ed_PK").Text),
       .onNewKey = [](int next) { core::mm()->varC_Code_ID = std::to_string(next); },
       .transaction = &m.SQLConn,
       .alsoWrite =
           [&] {
             // Only rows appended while inserting get the purchase's key and date here; rows of an
             // existing purchase had them set in edQtdeEnter.
             if (inserting) {
               // Each item of a new purchase takes its key and date.
               const data::Value key = sqlMaster.FieldByName("codigo").Value();
               const data::Value date = sqlMaster.FieldByName("dtcadastro").Value();
               for (COMPRAS_PRODUTOS.First(); !COMPRAS_PRODUTOS.Eof(); COMPRAS_PRODUTOS.Next()) {
                 if (COMPRAS_PRODUTOS.GetUpdateStatus() != data::UpdateStatus::usInserted) continue;
                 COMPRAS_PRODUTOS.Edit();
                 COMPRAS_PRODUTOS.FieldByName("codicompra").SetValue(key);
                 COMPRAS_PRODUTOS.FieldByName("data").SetValue(date);
                 COMPRAS_PRODUTOS.Post();
               }
             }
             // The items' result is handed back to ov_ApplyRecord as alsoWrite's answer.
             return ov_ApplyItems();
           }});
  if (saved) COMPRAS_PRODUTOS.CommitUpdates();
  ov_RefreshSummaries();
  return saved;
}

// Applies the item cache and returns true only when no update failed. On failure it reports first,
// then appends each inserted row again from the copies taken beforehand. codigo and any
// auto-increment field are left out, so the rebuilt rows carry no database key.
bool TfrmCadCOMPRAS::ov_ApplyItems() {
  core::Tmm& m = *core::mm();
  // The items waiting in the cache, as typed: the report of a refusal
  // cancels the cache, and the rolled-back transaction wrote none of them.
  std::vector<std::vector<data::Value>> pending;
  for (COMPRAS_PRODUTOS.First(); !COMPRAS_PRODUTOS.Eof(); COMPRAS_PRODUTOS.Next()) {
    if (COMPRAS_PRODUTOS.GetUpdateStatus() != data::UpdateStatus::usInserted) continue;
    std::vector<data::Value>& row = pending.emplace_back();
    for (int i = 0; i < COMPRAS_PRODUTOS.FieldCount(); ++i)
      row.push_back(COMPRAS_PRODUTOS.Fields(i).Value());
  }
  const int failed = COMPRAS_PRODUTOS.ApplyUpdates(-1);
  // The failure count is also left in the module's varI_ApplyUpdateErrors.
  m.varI_ApplyUpdateErrors = failed;
  if (failed == 0) return true;
  core::dm_ov()->ov_ApplyUpdatesError(COMPRAS_PRODUTOS, failed, m.MSG_BUGERROR_POST);
  for (const std::vector<data::Value>& row : pending) {
    COMPRAS_PRODUTOS.Append();
    for (int i = 0; i < COMPRAS_PRODUTOS.FieldCount(); ++i) {
      data::Field& field = COMPRAS_PRODUTOS.Fields(i);
      // The database's key for the row went with the transaction.
      if (field.AutoIncrement() || base::asciiLower(field.Name()) == "codigo") continue;
      const bool readOnly = field.ReadOnly();
      // Read-only fields are opened just long enough to take the copied value, then restored.
      field.SetReadOnly(false);
      field.SetValue(row[static_cast<size_t>(i)]);
      field.SetReadOnly(readOnly);
    }
    COMPRAS_PRODUTOS.Post();
  }
  return false;
}

// Reloads the items each time a purchase is opened. A purchase query that is empty or has no
// codigo loads codicompra 0. Nothing happens without the data module.
void TfrmCadCOMPRAS::sqlMasterAfterOpen() {
  core::tdm_ov* dm = core::dm_ov();
  if (!dm) return;
  COMPRAS_PRODUTOS.Close();
  const data::Field* key = sqlMaster.FindField("codigo");
  COMPRAS_PRODUTOS.ParamByName("codicompra")
      .SetAsInteger(key && !sqlMaster.IsEmpty() ? key->AsInteger() : 0);
  dm->ov_OpenQuery(COMPRAS_PRODUTOS, true);
}

void TfrmCadCOMPRAS::dsMasterStateChange(ui::Component* sender) {
  if (freeing_) return;
  TfrmBaseCRUD::dsMasterStateChange(sender);
  // When the purchase leaves edit, an item still being entered is cancelled, so it cannot outlive
  // the purchase's edit.
  if (!ov_PurchaseEditing() && ov_ItemEditing()) COMPRAS_PRODUTOS.Cancel();
  ov_UpdateOkButton();
}

void TfrmCadCOMPRAS::ov_UpdateOkButton() {
  if (core::tdm_ov* dm = core::dm_ov())
    dm->ov_ObjectEnabled(this, &part<ui::Component>("btnOk"),
                         ov_ItemEditing() && ov_PurchaseEditing());
}

void TfrmCadCOMPRAS::COMPRAS_PRODUTOSAfterOpen() {
  // The summaries stay off until the first open sets this.
  FInited = true;
  for (const char* money : {"valorunit", "totalprod"})
    if (data::Field* f = COMPRAS_PRODUTOS.FindField(money)) f->SetDisplayFormat("#,##0.00");
  // Quantities show up to four decimals, money exactly two.
  if (data::Field* f = COMPRAS_PRODUTOS.FindField("qtde")) f->SetDisplayFormat("#,##0.####");
  ov_RefreshSummaries();
}

void TfrmCadCOMPRAS::COMPRAS_PRODUTOSBeforePost() {
  data::Field& product = COMPRAS_PRODUTOS.FieldByName("codiprod");
  // An item without a product, null or below 1, aborts the post. Otherwise totalprod becomes qtde
  // × valorunit through ov_CurrencyProduct; e.g. 3 × 2.50 gives 7.50.
  if (product.IsNull() || product.AsInteger() < 1) throw data::EAbortOperation();
  COMPRAS_PRODUTOS.FieldByName("totalprod")
      .SetAsCurrency(ov_CurrencyProduct(COMPRAS_PRODUTOS.FieldByName("qtde").AsCurrency(),
                                        COMPRAS_PRODUTOS.FieldByName("valorunit").AsCurrency()));
}

data::PostErrorAction TfrmCadCOMPRAS::COMPRAS_PRODUTOSError(data::DataSet&,
                                                            const data::DatabaseError& error) {
  // The failure is shown as HTML, and answering daAbort abandons the post.
  if (core::tdm_ov* dm = core::dm_ov())
    dm->ov_ShowError(core::ov_DatabaseFailure(error, "purchase item post").html, 360, 360);
  return data::PostErrorAction::daAbort;
}

void TfrmCadCOMPRAS::dsCOMPRAS_PRODUTOSStateChange(ui::Component* sender) {
  if (freeing_) return;
  auto* source = dynamic_cast<ui::DataSourceComponent*>(sender);
  const data::DataSetState state = COMPRAS_PRODUTOS.State();
  // Browse or an editing state runs the reactive check and, with the purchase query active, a
  // render; any other state only updates the Ok button.
  if (state == data::DataSetState::dsBrowse || ov_IsEditing(COMPRAS_PRODUTOS)) {
    toolkit::ov_DSReactiveCheck(this, source);
    if (core::tdm_ov* dm = core::dm_ov(); dm && sqlMaster.Active())
      dm->ov_BootStrapRender(this, true, nullptr);
  }
  ov_UpdateOkButton();
}

void TfrmCadCOMPRAS::edQtdeEnter(ui::Component*) {
  // Entering the quantity starts an item only while the purchase is being edited and the item
  // query is open. An item already being edited is reused, otherwise a row is appended. Either way
  // it gets the purchase's key and date and the session's company, and its quantity is reset to 1.
  if (!ov_PurchaseEditing() || !COMPRAS_PRODUTOS.Active()) return;
  core::Tmm& m = *core::mm();
  if (!ov_ItemEditing()) COMPRAS_PRODUTOS.Append();
  COMPRAS_PRODUTOS.FieldByName("codicompra").SetValue(sqlMaster.FieldByName("codigo").Value());
  COMPRAS_PRODUTOS.FieldByName("qtde").SetAsInteger(1);
  COMPRAS_PRODUTOS.FieldByName("codiemp").SetAsInteger(m.varI_Code_Company);
  COMPRAS_PRODUTOS.FieldByName("data").SetValue(sqlMaster.FieldByName("dtcadastro").Value());
  if (core::tdm_ov* dm = core::dm_ov()) dm->ov_LookUpUpdateData(this, nullptr, false);
}

void TfrmCadCOMPRAS::edLkpPRODUTOSClick(ui::Component* sender) {
  core::tdm_ov& dm = *core::dm_ov();
  // A product chosen before the quantity starts the item, rather than
  // having nowhere to go.
  if (ov_PurchaseEditing() && !ov_ItemEditing()) edQtdeEnter(sender);
  // valor_venda is named here and read back below through ov_GetLookUpField.
  dm.ov_LookUpSearchFilter(sender, "", "", "valor_venda", "");
  // If no item is being edited after the search, the price and description are not copied.
  if (!ov_PurchaseEditing() || !ov_ItemEditing()) return;
  auto& edit = part<ui::Component>("edLkpPRODUTOS");
  const data::Value price = dm.ov_GetLookUpField(this, &edit, "valor_venda");
  // A product without a sale price leaves the unit price as it was.
  if (data::IsNull(price)) return;
  COMPRAS_PRODUTOS.FieldByName("valorunit").SetAsCurrency(data::ValueToDecimal(price));
  data::Field& product = COMPRAS_PRODUTOS.FieldByName("produto");
  // produto is the joined description, so it is made writable before the lookup's description is
  // copied in.
  product.SetReadOnly(false);
  product.SetValue(dm.ov_GetLookUpField(this, &edit, "descricao"));
}

void TfrmCadCOMPRAS::ov_PostOrDropEntry() {
  if (!ov_ItemEditing()) return;
  const data::Field& product = COMPRAS_PRODUTOS.FieldByName("codiprod");
  // A row without a product is cancelled rather than posted, so BeforePost's abort is never
  // reached from here.
  if (product.IsNull() || product.AsInteger() < 1)
    COMPRAS_PRODUTOS.Cancel();
  else
    COMPRAS_PRODUTOS.Post();
}

void TfrmCadCOMPRAS::btnOkClick(ui::Component*) {
  ov_CloseLookUpLite();
  if (!ov_ItemEditing()) return;
  // An existing purchase keeps each item at once; a new one keeps its items
  // until it is saved itself.
  if (base::trim(stateEdit("ed_Table_Status").Text) != "E") {
    ov_PostOrDropEntry();
    return;
  }
  // At this point the purchase exists, so a row without a product is dropped rather than applied.
  const data::Field& product = COMPRAS_PRODUTOS.FieldByName("codiprod");
  if (product.IsNull() || product.AsInteger() < 1) {
    COMPRAS_PRODUTOS.Cancel();
    return;
  }
  // A refused item is reported on the item query and comes back into the
  // entry row as the user typed it.
  if (!ov_ApplyRecord(COMPRAS_PRODUTOS, {.table = "compras_produtos", .pk = "codigo"})) return;
  // After a successful apply the items are read again from the database.
  ov_ReopenItems();
}

void TfrmCadCOMPRAS::btnDelClick(ui::Component*) {
  ov_CloseLookUpLite();
  core::Tmm& m = *core::mm();
  core::tdm_ov& dm = *core::dm_ov();
  // With an item being entered, the button only cancels that entry; otherwise it deletes the
  // current item.
  if (ov_ItemEditing()) {
    COMPRAS_PRODUTOS.Cancel();
  } else if (COMPRAS_PRODUTOS.Active() && !COMPRAS_PRODUTOS.IsEmpty()) {
    // A purchase only looked at is changed by the removal: it takes the
    // right to edit purchases.
    const bool browsing = !ov_PurchaseEditing();
    if (browsing && !ov_TableActionAllowed(3)) return;
    COMPRAS_PRODUTOS.Delete();
    // The other items of a new purchase are still only in the cache: the
    // removal waits for the purchase's save with them.
    if (browsing || base::trim(stateEdit("ed_Table_Status").Text) == "E") {
      const int failed = COMPRAS_PRODUTOS.ApplyUpdates(-1);
      m.varI_ApplyUpdateErrors = failed;
      if (failed > 0) {
        // The item stays, and the user is told why.
        dm.ov_ApplyUpdatesError(COMPRAS_PRODUTOS, failed, m.MSG_BUGERROR_POST);
      } else {
        // The applied delete is cleared from the cache before the items are reloaded.
        COMPRAS_PRODUTOS.CommitUpdates();
        ov_ReopenItems();
      }
    }
  }
  // The lookups are refreshed after every branch, including when nothing was deleted.
  dm.ov_LookUpUpdateData(this, nullptr, false);
}

void TfrmCadCOMPRAS::ov_ReopenItems() {
  COMPRAS_PRODUTOS.Close();
  core::dm_ov()->ov_OpenQuery(COMPRAS_PRODUTOS, true);
}

void TfrmCadCOMPRAS::dbgProdutosDrawColumnCell(ui::Component* sender, ui::EventArgs&) {
  auto& grid = dynamic_cast<ui::DBGrid&>(*sender);
  // Each cell is painted by the data module's shared cell drawer with the grid's current column
  // and attributes.
  core::dm_ov()->ov_GridDrawCell(sender, 0, 0, grid.DrawingColumn(), grid.CellAttribs());
}

// Adds the current row's qtde or totalprod into its running sum, once per row and column, as
// driven by ov_RefreshSummaries. The scale is at least the currency scale and follows a finer
// value; e.g. a sum of 1.5000 plus 0.12345 becomes 150000 + 12345 = 162345 at scale 5, that is
// 1.62345.
void TfrmCadCOMPRAS::dbgProdutosColumnSummary(ui::DBGridColumn& column) {
  if (!FInited) return;
  const std::string name = base::asciiLower(column.FieldName);
  const auto add = [](std::optional<data::Decimal>& sum, const data::Decimal& value) {
    const int scale = std::max(value.Scale(), data::Decimal::kCurrencyScale);
    const data::Decimal a = sum.value_or(data::Decimal(0, scale)).Rescaled(scale);
    sum = data::Decimal(a.Units() + value.Rescaled(scale).Units(), scale);
  };
  if (name == "qtde") add(summaryQtde_, COMPRAS_PRODUTOS.FieldByName("qtde").AsBCD());
  if (name == "totalprod")
    add(summaryTotal_, COMPRAS_PRODUTOS.FieldByName("totalprod").AsCurrency());
}

// Writes each label and resets its sum, so the next refresh starts from nothing; with no rows a
// default Decimal is formatted.
void TfrmCadCOMPRAS::dbgProdutosColumnSummaryResult(ui::DBGridColumn& column) {
  if (!FInited) return;
  const std::string name = base::asciiLower(column.FieldName);
  if (name == "qtde") {
    column.Summary =
        "Qtde Total: " + ui::formatNumber(summaryQtde_.value_or(data::Decimal()), "#,##0.####");
    summaryQtde_.reset();
  } else if (name == "totalprod") {
    column.Summary = "Total: " + core::mm()->FormatSettings.CurrencyString +
                     ui::formatNumber(summaryTotal_.value_or(data::Decimal()), " 0,0.00");
    summaryTotal_.reset();
  }
}

// Recomputes both summaries. It reads every row through PeekRow, from 1 to RecordCount, feeding
// each summed column, and calls EndPeek before the results are written and the grid repainted.
void TfrmCadCOMPRAS::ov_RefreshSummaries() {
  // Skipped while freeing, before the first open and while the item query is closed.
  if (freeing_ || !FInited || !COMPRAS_PRODUTOS.Active()) return;
  auto* grid = dynamic_cast<ui::DBGrid*>(FindComponent("dbgProdutos"));
  if (!grid) return;
  std::vector<ui::DBGridColumn*> summed;
  for (const char* name : {"qtde", "totalprod"})
    if (ui::DBGridColumn* column = grid->Columns().Find(name)) summed.push_back(column);
  const int rows = COMPRAS_PRODUTOS.RecordCount();
  for (int row = 1; row <= rows; ++row) {
    COMPRAS_PRODUTOS.PeekRow(row);
    for (ui::DBGridColumn* column : summed) dbgProdutosColumnSummary(*column);
  }
  COMPRAS_PRODUTOS.EndPeek();
  for (ui::DBGridColumn* column : summed) dbgProdutosColumnSummaryResult(*column);
  grid->Invalidate();
}

}  // namespace records
