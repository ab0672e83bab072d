/*
 * Builds the clients report menu and its two client report forms. On creation the menu fills its
 * date-field combo and its model list through the service data module. The show and process
 * handlers both go through ov_MakeReport, which checks a permission, reads the period, finds the
 * report class named "T" plus the chosen form name, sets that form's SQL with
 * ConfiguraQueryProcessamento, binds it with ov_BindFilters and shows the PDF under a screen mask.
 * Save makes a fresh form of the chosen class and sends it as a download. registerReportMenus
 * registers the classes once, however often it is called.
 */
#include "reports/print/ClientsReportMenu.h"

#include <chrono>
#include <mutex>

#include "core/CompanyScope.h"
#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/base/Text.h"
#include "platform/data/DataSet.h"
#include "platform/report/ReportControls.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/FormLoader.h"
#include "platform/ui/PageControl.h"
#include "reports/print/ReportOutput.h"

// Declared at global scope, outside reports, so the call in registerReportMenus resolves to the
// global function.
void registerReportMenuFormDefinitions();

namespace reports {
namespace {

// ConfiguraQueryProcessamento compares these without case, and ov_MakeReport looks up the class
// "T" plus the name, so frmReportClientesSimples finds TfrmReportClientesSimples.
// registerReportMenus registers no class for kBirthdaysForm.
constexpr const char* kSimpleForm = "frmReportClientesSimples";
constexpr const char* kFullForm = "frmReportClientesCompleto";
constexpr const char* kBirthdaysForm = "frmReportClientesAniversariantes";

// WHERE 1 = 1 lets every filter be appended as " AND ..." without tracking which condition comes
// first.
constexpr const char* kClientsQuery = " SELECT tab.*  FROM clientes tab  WHERE 1 = 1";
// The full report's columns beyond the client's own: its classification,
// payment method, salesperson, consultant, city and state.
constexpr const char* kFullQuery =
    " SELECT tab.*, tc.descricao AS classificacao, tc.valor_p13, tc.valor_p45,"
    " fp.descricao AS formapagto, f1.nome AS vendedor, f2.nome AS consultor,"
    " ci.descricao AS cidade, ci.uf AS uf"
    " FROM clientes tab"
    " LEFT JOIN tiposclientes tc ON tc.codigo = tab.codiclassifcli"
    " LEFT JOIN formaspagamento fp ON fp.codigo = tab.codiformapagto"
    " LEFT JOIN funcionarios f1 ON f1.codigo = tab.codifunc"
    " LEFT JOIN funcionarios f2 ON f2.codigo = tab.codifunc2"
    " LEFT JOIN cidades ci ON ci.codigo = tab.codicidade"
    " WHERE 1 = 1";

// A missing component, or one that is not a check box, counts as unticked, so that filter adds no
// condition.
bool ticked(const ui::Component& frame, const char* name) {
  const auto* box = dynamic_cast<const ui::CheckBox*>(frame.FindComponent(name));
  return box && box->Checked;
}

// A null data set, a missing field and a null value all give an empty string, which
// clientAddressLine treats as an absent part.
std::string fieldText(const data::DataSet* rows, const char* name) {
  const data::Field* field = rows ? rows->FindField(name) : nullptr;
  return field && !field->IsNull() ? base::trim(field->AsString()) : std::string();
}

}  // namespace

TfrmReportClientesSimples::TfrmReportClientesSimples(ui::Component* owner)
    : TfrmBaseReportDefault(owner) {
  // The SQL a freshly made form prints with; ov_MakeReport replaces it with the filtered query
  // before opening.
  sqlMaster.SetSQL("Select * from clientes");
}

const ui::ClassInfo& TfrmReportClientesSimples::staticClassInfo() {
  static const ui::ClassInfo info =
      ui::ClassBuilder<TfrmReportClientesSimples>("TfrmReportClientesSimples",
                                                  &TfrmBaseReportDefault::staticClassInfo())
          .definition("reports/print/ClientReportSimple.form")
          .build();
  return info;
}

TfrmReportClientesCompleto::TfrmReportClientesCompleto(ui::Component* owner)
    : TfrmBaseReportDefault(owner) {
  // Same listing order as the filtered query, which also ends in ORDER BY tab.nome.
  sqlMaster.SetSQL(std::string(kFullQuery) + " ORDER BY tab.nome");
}

const ui::ClassInfo& TfrmReportClientesCompleto::staticClassInfo() {
  using T = TfrmReportClientesCompleto;
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmReportClientesCompleto", &TfrmBaseReportDefault::staticClassInfo())
          .definition("reports/print/ClientReportFull.form")
          .handler("bandDetailMasterBeforePrint", &T::bandDetailMasterBeforePrint)
          .build();
  return info;
}

// The street's type goes before it unless the street's name already begins
// with it ("RUA" and "RUA EXEMPLO" make "RUA EXEMPLO", not "RUA RUA EXEMPLO").
std::string clientAddressLine(const std::string& type, const std::string& street,
                              const std::string& number) {
  // The check after the prefix needs a word boundary: type "RUA" with street "RUAS NOVAS" is not a
  // match (street[3] is 'S'), giving "RUA RUAS NOVAS".
  const bool typeNamed = !type.empty() && street.size() >= type.size() &&
                         base::iequals(std::string_view(street).substr(0, type.size()), type) &&
                         (street.size() == type.size() || street[type.size()] == ' ');
  std::string line = typeNamed || type.empty() ? street : type + " " + street;
  // With no street and no type the result is just the number, with no leading comma; an empty
  // number adds nothing.
  if (!number.empty()) line += (line.empty() ? "" : ", ") + number;
  return line;
}

void TfrmReportClientesCompleto::bandDetailMasterBeforePrint(ui::Component*) {
  // The detail band's row is read from the report's own data set, the one ov_fortesReportPrint
  // bound to the form.
  const data::DataSet* rows = reportOf(*this).dataSet();
  part<report::TRLLabel>("labEnd").Caption = clientAddressLine(
      fieldText(rows, "TipoEndereco"), fieldText(rows, "Endereco"), fieldText(rows, "Numero"));
}

const ui::ClassInfo& TfrmReportMenuClientes::staticClassInfo() {
  using T = TfrmReportMenuClientes;
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmReportMenuClientes", &TfrmBaseReportMenu::staticClassInfo())
          .definition("reports/print/ClientsReportMenu.form")
          .handler("UniFrameCreate", &T::UniFrameCreate)
          .handler("labShowReportClick", &T::labShowReportClick)
          .handler("btnProcessReportClick", &T::btnProcessReportClick)
          .handler("btnSaveReportClick", &T::btnSaveReportClick)
          .build();
  return info;
}

void TfrmReportMenuClientes::UniFrameCreate(ui::Component* sender) {
  TfrmBaseReportMenu::UniFrameCreate(sender);
  core::tdm_ov* dm = core::dm_ov();
  // Without the service data module the combo and list stay unfilled; the base create has already
  // run.
  if (!dm) return;
  dm->ov_FillSearchFieldsCRUD(this, "cbxSearchCRUDFieldDate", "tab.dtcadastro", "CADASTRO");
  dm->ov_FillSearchFieldsCRUD(this, "cbxSearchCRUDFieldDate", "tab.dtaniversario", "NASCIMENTO");
  dm->ov_FillSearchFieldsCRUD(this, "lbxReportOptions", "Rel. Clientes - Simples", kSimpleForm);
  dm->ov_FillSearchFieldsCRUD(this, "lbxReportOptions", "Rel. Clientes - Completa", kFullForm);
  dm->ov_FillSearchFieldsCRUD(this, "lbxReportOptions", "Rel. Clientes - Aniversariantes",
                              kBirthdaysForm);
  // The period panel is hidden unless the date combo has more than one entry.
  const bool period = part<ui::ComboBox>("cbxSearchCRUDFieldDate").Items.get().size() > 1;
  part<ui::Control>("paReportPeriod").Visible = period;
  if (period) {
    auto& combo = part<ui::ComboBox>("cbxSearchCRUDPeriod");
    // The combo's Text is set along with ItemIndex so the shown text matches the second period
    // entry at once.
    combo.ItemIndex = 1;
    combo.Text = combo.Items.get()[1];
  }
}

// Inactive work row, a missing codicli column or a null value all give 0, which
// ConfiguraQueryProcessamento and ov_BindFilters read as no client filter.
long long TfrmReportMenuClientes::ov_ClientCode() {
  if (!sqlMaster.Active()) return 0;
  const data::Field* code = sqlMaster.FindField("codicli");
  return code && !code->IsNull() ? code->AsInteger() : 0;
}

std::string TfrmReportMenuClientes::ConfiguraQueryProcessamento(const std::string& pFormName) {
  const bool full = base::iequals(pFormName, kFullForm);
  // An unknown form name gives an empty SQL rather than a clients query.
  if (!full && !base::iequals(pFormName, kSimpleForm) && !base::iequals(pFormName, kBirthdaysForm))
    return {};
  std::string sql = full ? kFullQuery : kClientsQuery;
  if (const std::string scope = core::ov_CompanyCondition("clientes", "tab"); !scope.empty())
    sql += " AND " + scope;
  // Only the column name is spliced into the text; the dates go in as parameters. For example,
  // simple model, date column tab.dtcadastro and cbAtivos ticked gives kClientsQuery, the company
  // scope if any, " AND ( ( tab.dtcadastro >= :dtini) AND   ( tab.dtcadastro <= :dtend) )" and "
  // AND tab.ativo = 'S'".
  if (const std::string column = ov_ChosenDateColumn(); !column.empty())
    sql += " AND ( ( " + column + " >= :dtini) AND   ( " + column + " <= :dtend) )";
  // The work row's codicli is compared with the clients' codigo column.
  if (ov_ClientCode() > 0) sql += " AND tab.codigo = :codicli";
  if (ticked(*this, "cbAtivos")) sql += " AND tab.ativo = 'S'";
  if (ticked(*this, "cbBloqueados")) sql += " AND tab.bloqueado = 'S'";
  // The full report lists by name, as its design does.
  if (full) sql += " ORDER BY tab.nome";
  return sql;
}

// Parameters are found by searching the query text, so this must run after SetSQL. dtend is bound
// whenever dtini appears, because ConfiguraQueryProcessamento always writes the two together.
void TfrmReportMenuClientes::ov_BindFilters(data::Query& query, const TOVReportPeriod& period) {
  const std::string& sql = query.SQL();
  if (sql.find(":dtini") != std::string::npos) {
    query.ParamByName("dtini").SetAsDateTime(period.Start);
    query.ParamByName("dtend").SetAsDateTime(period.End);
  }
  if (sql.find(":codicli") != std::string::npos)
    query.ParamByName("codicli").SetAsInteger(ov_ClientCode());
}

void TfrmReportMenuClientes::labShowReportClick(ui::Component*) {
  ov_MakeReport(true);
}

void TfrmReportMenuClientes::btnProcessReportClick(ui::Component*) {
  ov_MakeReport(false);
}

void TfrmReportMenuClientes::ov_MakeReport(bool fromShowControl) {
  // Any open lookup is closed before the report screens take over.
  ov_CloseLookUpLite();
  core::Tmm* m = core::mm();
  core::tdm_ov* dm = core::dm_ov();
  if (!m || !dm) return;
  auto& list = part<ui::ListBox>("lbxReportOptions");
  // The show control asks for the permission at the chosen model's list position plus two. With no
  // model picked this check is skipped, and ov_StartProcessing then picks or asks for one.
  if (fromShowControl && list.ItemIndex >= 0 &&
      !dm->ov_PermissionVerify(m->varC_Selected_FormFrame, "reportMenuClientes", list.ItemIndex + 2,
                               true, true))
    return;
  // ov_StartProcessing may set the chosen model, so the form name and date column are read only
  // after it.
  if (!ov_StartProcessing()) return;
  // Steady-clock milliseconds cut to 32 bits, which wraps about every 49.7 days (2^32 ms).
  m->varDW_LastTick =
      static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
  if (!fromShowControl &&
      !dm->ov_PermissionVerify(m->varC_Selected_FormFrame, "relatorios", 1, true, true))
    return;

  const std::string formName = ov_ChosenReportForm();
  const std::string dateColumn = ov_ChosenDateColumn();
  TOVReportPeriod period;
  // The period is read only when a date field is chosen; otherwise it stays default and is never
  // bound, since no :dtini is written. A failed read has already shown its message.
  if (!dateColumn.empty()) {
    const auto read = ov_ReadPeriod();
    if (!read) return;
    period = *read;
  }
  const ui::ClassInfo* cls = ui::FindAnyClass("T" + formName);
  if (!cls || !cls->inheritsFrom("TfrmBaseReportDefault")) {
    // The message names the model by its list caption, falling back to the form name when the
    // index is out of range; it is HTML-escaped because the message is shown as HTML.
    const int index = list.ItemIndex;
    const auto& captions = list.Items.get();
    const std::string caption = index >= 0 && index < static_cast<int>(captions.size())
                                    ? captions[static_cast<std::size_t>(index)]
                                    : formName;
    dm->ov_ShowMessage(
        "O modelo \"" + base::htmlEscape(caption) + "\" ainda não tem um relatório para imprimir.",
        "info", 360, 360);
    return;
  }

  // Everything inside runs under the screen mask; an exception here becomes one error message from
  // ov_fortesReportUnderMask.
  ov_fortesReportUnderMask(cMSG_PREPARING_REPORT, [&] {
    auto* form = static_cast<TfrmBaseReportDefault*>(ui::instantiate(*cls, nullptr));
    // Frees the form and re-enables the save button on every exit from the lambda: the normal end,
    // the early return after a failed open, and a throw.
    struct FreeAtEnd {
      TfrmBaseReportDefault* form;
      ui::Control* save;
      ~FreeAtEnd() {
        form->Free();
        if (save) save->Enabled = true;
      }
    } freeAtEnd{form, dynamic_cast<ui::Control*>(FindComponent("btnSaveReport"))};

    ov_fortesReportHeader(this, form);
    // Save stays disabled while this report is being made.
    if (freeAtEnd.save) freeAtEnd.save->Enabled = false;
    auto* periodLabel = dynamic_cast<report::TRLLabel*>(form->FindComponent("labReportPeriod"));
    // The period label is hidden first and shown again only when a period filters the query.
    if (periodLabel) periodLabel->Visible = false;

    data::Query& query = form->sqlMaster;
    query.Close();
    query.SetSQL(ConfiguraQueryProcessamento(formName));
    ov_BindFilters(query, period);
    if (!dateColumn.empty() && periodLabel) {
      periodLabel->Visible = true;
      periodLabel->Caption = "Período( " + part<ui::ComboBox>("cbxSearchCRUDFieldDate").Text +
                             " ) de " + base::trim(part<ui::Edit>("edSearchCRUDDtIni").Text) +
                             " a " + base::trim(part<ui::Edit>("edSearchCRUDDtEnd").Text);
    }
    // On a failed open the query is closed and the page is left as it was, so no PDF is shown.
    if (!dm->ov_OpenQuery(query, true)) {
      query.Close();
      return;
    }
    // The report page becomes active before the PDF is put into its frame.
    part<ui::PageControl>("pgBaseCadControl").setActivePage(&part<ui::TabSheet>("tabReport"));
    ov_fortesReportShowPDF(*form, UniURLFrameReport());
  });
}

void TfrmReportMenuClientes::btnSaveReportClick(ui::Component* sender) {
  // The base handler runs first, then a fresh form of the chosen class is printed and sent. An
  // unknown or non-report class sends nothing.
  TfrmBaseReportMenu::btnSaveReportClick(sender);
  const ui::ClassInfo* cls = ui::FindAnyClass("T" + ov_ChosenReportForm());
  if (!cls || !cls->inheritsFrom("TfrmBaseReportDefault")) return;
  ui::Component* form = ui::instantiate(*cls, nullptr);
  // The form is freed on both the normal path and a throw, which is passed on.
  try {
    ov_fortesReportSavePDF(this, form);
  } catch (...) {
    form->Free();
    throw;
  }
  form->Free();
}

void registerReportMenus() {
  static std::once_flag once;
  // call_once makes repeated or concurrent calls register each class exactly once.
  std::call_once(once, [] {
    registerReportForms();
    registerReportMenuFormDefinitions();
    ui::RegisterClass(TfrmBaseReportMenu::staticClassInfo());
    ui::RegisterClass(TfrmReportMenuClientes::staticClassInfo());
    ui::RegisterClass(TfrmReportClientesSimples::staticClassInfo());
    ui::RegisterClass(TfrmReportClientesCompleto::staticClassInfo());
  });
}

}  // namespace reports
