/*
 * The clients screen's create handler sets a template whose grid joins each client's city and
 * state, filtered by the session's company, and fills the date and text search lists around the
 * base create. The pessoa field picks the CPF or CNPJ mask for the document edit on each state
 * change, type change and new record. Postal code edits, city and responsible lookups, a dial link
 * and the vehicles and revisions detail forms all work on the same sqlMaster. Closing a detail
 * form reopens the grid's query.
 */
#include "records/screens/ClientsScreen.h"

#include <string>

#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "core/SharedTypes.h"
#include "platform/base/Json.h"
#include "platform/base/Text.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/Session.h"
#include "records/frame/DetailForm.h"
#include "records/screens/BusinessScreens.h"
#include "records/screens/ClientRevisionsForm.h"
#include "records/screens/ClientVehiclesForm.h"
#include "toolkit/DataState.h"
#include "toolkit/FormValidation.h"

namespace records {

namespace {

// True while the master row is being edited or inserted, the states in which the lookup info edits
// are cleared or filled.
bool editing(const data::DataSet& ds) {
  return ds.State() == data::DataSetState::dsEdit || ds.State() == data::DataSetState::dsInsert;
}

// A phone number as a dial address may hold it: its digits and plus signs.
std::string dialable(std::string_view phone) {
  std::string out;
  // Keeps only digits and '+': "(11) 2345-6789" becomes "1123456789", and text with neither gives
  // an empty string.
  for (char c : phone)
    if ((c >= '0' && c <= '9') || c == '+') out += c;
  return out;
}

}  // namespace

const ui::ClassInfo& TfrmCadCLIENTES::staticClassInfo() {
  using T = TfrmCadCLIENTES;
  // Each handler is bound under the name the form definition uses.
  static const ui::ClassInfo info =
      ov_ScreenClass<T>("TfrmCadCLIENTES", "records/screens/ClientsScreen.form")
          .handler("edTipoPessoaChange", &T::edTipoPessoaChange)
          .handler("btnNewRegClick", &T::btnNewRegClick)
          .handler("dsMasterStateChange", &T::dsMasterStateChange)
          .handler("edCepExit", &T::edCepExit)
          .handler("edCepEntregaExit", &T::edCepEntregaExit)
          .handler("edCepCobrancaExit", &T::edCepCobrancaExit)
          .handler("edLkpUFSClick", &T::edLkpUFSClick)
          .handler("edLkpCIDADES__ENTREGAClick", &T::edLkpCIDADES__ENTREGAClick)
          .handler("edLkpCIDADES__COBRANCAClick", &T::edLkpCIDADES__COBRANCAClick)
          .handler("edLkpCLIENTESClick", &T::edLkpCLIENTESClick)
          .handler("edLkpCLIENTESEnter", &T::edLkpCLIENTESEnter)
          .handler("btnSendZapClick", &T::btnSendZapClick)
          .handler("Veculos1Click", &T::Veculos1Click)
          .handler("RevisoesClick", &T::RevisoesClick)
          .build();
  return info;
}

void TfrmCadCLIENTES::UniFrameCreate(ui::Component* sender) {
  const core::Tmm* m = core::mm();
  const std::string postalMask = m ? m->varC_Mask_cep : std::string();
  // With a main module, the grid lists only the session company's clients (tab.codiemp equal to
  // its code). Without one, there is no filter and the cep column gets an empty mask.
  ov_PrepareScreen(
      *this,
      " SELECT [[fields]]     FROM [[table]] tab   WHERE tab.[[pk]] = :table_pk  [grid]  SELECT    "
      "tab.[[pk]] as \"CÓDIGO\", tab.nome, tab.cnpj_cpf ,   tab.Fone1 ,    tab.cep ,    "
      "tab.endereco , tab.numero , tab.complemento ,    cidades.descricao as cidade ,    "
      "ufs.descricao as uf ,         [[allpks]]  , tab.dtcadastro  , tab.dtaniversario  FROM  "
      "[[table]] tab  LEFT JOIN ufs ufs ON ufs.codigo = tab.codiuf  LEFT JOIN cidades cidades ON "
      "cidades.codigo = tab.codicidade ",
      m ? " tab.codiemp = " + std::to_string(m->varI_Code_Company) : std::string(), {},
      "[[fieldmasks:grid-forcefit:10 mobile-v-5 mobile-h-8|model-crud:1|grid-resize|firstshow:0|"
      "grid-paginator:center|código[[   title:translate(codigo)|   titlealign:c|   align:c|   "
      "width:135 mobile:90]];nome[[   title:translate(nome)]];email[[     visible:false "
      "mobile]];endereco[[     visible:false mobile]];numero[[   visible:false mobile|   "
      "align:r]];complemento[[     visible:false]];cidade[[     visible:false mobile]];uf[[     "
      "visible:false mobile]];fone1[[     visible:false mobile]];cnpj_cpf[[     visible:false "
      "mobile]];dtcadastro[[     visible:false]];dtaniversario[[     visible:false]];cep[[   "
      "visible:false mobile|   align:c|   mask:" +
          postalMask + "]];]]");
  stateEdit("ed_Table_Deleted_Field").Text.clear();
  // The date search lists are filled before the base create and the text lists after it, since the
  // key field reads ed_PK.
  ov_AddSearchField(*this, "cbxSearchCRUDFieldDate", "CADASTRO", "tab.dtcadastro");
  ov_AddSearchField(*this, "cbxSearchCRUDFieldDate", "NASCIMENTO", "tab.dtaniversario");
  TfrmBaseCRUD::UniFrameCreate(sender);
  ov_AddSearchField(*this, "cbxSearchCRUDField1", "CÓDIGO", ov_KeySearchField(*this, "CÓDIGO"));
  ov_AddSearchField(*this, "cbxSearchCRUDField1", "NOME ou FANTASIA", "tab.nome");
  ov_AddSearchField(*this, "cbxSearchCRUDField1", "CNPJ ou CPF", "tab.cnpj_cpf");
  ov_AddSearchField(*this, "cbxSearchCRUDField1", "DATA CADASTRO", "tab.dtcadastro");
  ov_AddSearchField(*this, "cbxSearchCRUDField1", "DATA NASCIMENTO", "tab.dtaniversario");
}

// ---- the person type and its mask ----

void TfrmCadCLIENTES::ov_FollowPersonType() {
  // No open query or no pessoa field counts as a company: only a trimmed "F" selects the CPF mask,
  // and anything else selects CNPJ.
  const data::Field* person = sqlMaster.Active() ? sqlMaster.FindField("pessoa") : nullptr;
  const bool individual = person && base::trim(person->AsString()) == "F";
  core::dm_ov()->ov_MaskAdjust(FindComponent("edCnpjCpf"), individual ? core::mtCPF : core::mtCNPJ,
                               "");
}

void TfrmCadCLIENTES::edTipoPessoaChange(ui::Component*) {
  // The combo shows its item; the field takes the item's value first.
  toolkit::ov_UpdateDBComboBox(this, false);
  ov_FollowPersonType();
}

void TfrmCadCLIENTES::btnNewRegClick(ui::Component* sender) {
  TfrmBaseCRUD::btnNewRegClick(sender);
  // Only when the base handler really started an insert does the new client default to "F", with
  // the combo and mask following it.
  if (sqlMaster.State() != data::DataSetState::dsInsert) return;
  if (data::Field* person = sqlMaster.FindField("pessoa")) person->SetAsString("F");
  toolkit::ov_UpdateDBComboBox(this, true);
  ov_FollowPersonType();
}

void TfrmCadCLIENTES::dsMasterStateChange(ui::Component* sender) {
  TfrmBaseCRUD::dsMasterStateChange(sender);
  if (freeing()) return;
  ov_FollowPersonType();
  // Entering edit or insert empties the responsible client's email, phone and block edits, so they
  // show no earlier values until the lookup's enter handler fills them again.
  if (editing(sqlMaster))
    for (const char* name : {"ed_lkp_Email", "ed_lkp_fone", "ed_lkp_block"})
      part<ui::Edit>(name).Text.clear();
}

// ---- postal codes ----

void TfrmCadCLIENTES::ov_SearchPostalCode(const char* field, const char* kind, const char* edit) {
  // Nothing happens without an open query or the field. The address lands in the dataset bound to
  // the edit, or in sqlMaster when the edit has no binding.
  if (!sqlMaster.Active()) return;
  const data::Field* code = sqlMaster.FindField(field);
  if (!code) return;
  auto* source = dynamic_cast<ui::FieldBinding*>(FindComponent(edit));
  const data::DataSet* ds = source ? source->DataSet() : &sqlMaster;
  core::dm_ov()->ov_SearchPostalCodeCEP(code->AsString(), kind, ds, Name.str());
}

void TfrmCadCLIENTES::edCepExit(ui::Component*) {
  // The main address passes an empty kind; the delivery and billing addresses pass "entrega" and
  // "cobranca".
  ov_SearchPostalCode("cep", "", "edCep");
}

void TfrmCadCLIENTES::edCepEntregaExit(ui::Component*) {
  ov_SearchPostalCode("cepentrega", "entrega", "edCepEntrega");
}

void TfrmCadCLIENTES::edCepCobrancaExit(ui::Component*) {
  ov_SearchPostalCode("cepcobranca", "cobranca", "edCepCobranca");
}

// ---- lookups ----

void TfrmCadCLIENTES::edLkpUFSClick(ui::Component* sender) {
  core::dm_ov()->ov_LookUpSearchFilter(sender, "", "", "",
                                       "[[fieldmasks:descricao[[title:DESCRIÇÃO]];");
}

void TfrmCadCLIENTES::ov_SearchCityOfState(ui::Component* sender, const char* stateEdit) {
  core::tdm_ov& dm = *core::dm_ov();
  auto* state = dynamic_cast<ui::Control*>(FindComponent(stateEdit));
  // The state is read, trimmed, from what its lookup edit shows; with none chosen, a message asks
  // for one and no lookup opens.
  const std::string uf = state ? base::trim(toolkit::ov_ShownText(*state)) : std::string();
  if (uf.empty()) {
    dm.ov_ShowMessage("Selecione uma UF", "info", 360, 360);
    return;
  }
  // The state is bound to :lkp_w1 instead of being written into the filter.
  dm.ov_LookUpSearchFilter(sender, "uf = :lkp_w1", "", "", "", {data::Value(uf)});
}

void TfrmCadCLIENTES::edLkpCIDADES__ENTREGAClick(ui::Component* sender) {
  ov_SearchCityOfState(sender, "edLkpUFS__ENTREGA");
}

void TfrmCadCLIENTES::edLkpCIDADES__COBRANCAClick(ui::Component* sender) {
  ov_SearchCityOfState(sender, "edLkpUFS__COBRANCA");
}

void TfrmCadCLIENTES::edLkpCLIENTESClick(ui::Component* sender) {
  // A client is never its own responsible.
  const data::Field* code = sqlMaster.Active() ? sqlMaster.FindField("codigo") : nullptr;
  // A client with no code yet binds 0, and the lookup adds the email, phone, block, district and
  // city code columns.
  const long long own = code ? base::parseInt(base::trim(code->AsString())).value_or(0) : 0;
  core::dm_ov()->ov_LookUpSearchFilter(sender, "codigo <> :lkp_w1", "",
                                       "email;fone1 as Telefone;bloqueado;codibairro;codicidade",
                                       "", {data::Value(std::int64_t{own})});
}

void TfrmCadCLIENTES::edLkpCLIENTESEnter(ui::Component*) {
  // Outside edit or insert, the info edits keep their text.
  if (!editing(sqlMaster)) return;
  core::tdm_ov& dm = *core::dm_ov();
  ui::Component* lookup = FindComponent("edLkpCLIENTES");
  auto text = [&](const char* field) {
    const data::Value value = dm.ov_GetLookUpField(this, lookup, field);
    // A null lookup value shows as an empty edit.
    return data::IsNull(value) ? std::string() : data::ValueToString(value);
  };
  part<ui::Edit>("ed_lkp_Email").Text = text("email");
  part<ui::Edit>("ed_lkp_fone").Text = text("fone1");
  part<ui::Edit>("ed_lkp_block").Text = text("bloqueado");
}

// ---- phone and detail forms ----

void TfrmCadCLIENTES::btnSendZapClick(ui::Component*) {
  auto& phone = part<ui::Control>("edPhone");
  // Only what a dial address holds reaches the script, as a JSON string.
  const std::string address = "tel://" + dialable(toolkit::ov_ShownText(phone));
  // The frame's own session is preferred, then the current one; with neither, no script is sent.
  if (ui::Session* s = session() ? session() : ui::Session::current())
    s->addScript("window.location.href = " + base::jsonString(address) + ";");
}

void TfrmCadCLIENTES::ov_OpenDetail(const char* table, const char* item) {
  const std::string title =
      part<ui::Label>("labTitleForm").Caption + " ( " + part<ui::MenuItem>(item).Caption + " )";
  // The title reads "<form title> ( <menu caption> )", and codicli links the detail to the client;
  // a result of 0 or less opens no form.
  if (ov_PrepareDetailForm(*this, table, "codicli", title) <= 0) return;
  // Any table other than clientes_veiculos opens the revisions form.
  ui::Form* form = std::string_view(table) == "clientes_veiculos"
                       ? static_cast<ui::Form*>(frmCadCLIENTES_VEICULOS())
                       : static_cast<ui::Form*>(frmCadCLIENTES_REVISOES());
  // Closing the form lists the clients again, with what it changed.
  ui::Session* s = session() ? session() : ui::Session::current();
  // The callback keeps the session and the screen's id rather than this, and looks the screen up
  // again, so a screen closed or being freed in the meantime is skipped.
  const int screenId = id();
  form->ShowModal([s, screenId](int) {
    auto* screen = s ? dynamic_cast<TfrmCadCLIENTES*>(s->findById(screenId)) : nullptr;
    if (screen && !screen->freeing())
      if (core::tdm_ov* dm = core::dm_ov()) dm->ov_OpenQuery(screen->sqlSearchMaster, true);
  });
}

void TfrmCadCLIENTES::Veculos1Click(ui::Component*) {
  // The menu item's caption goes into the detail form's title.
  ov_OpenDetail("clientes_veiculos", "Veculos1");
}

void TfrmCadCLIENTES::RevisoesClick(ui::Component*) {
  ov_OpenDetail("clientes_revisoes", "Revisoes");
}

}  // namespace records
