// TfrmCadCLIENTES: the clients of the session's company, on three record
// pages (general data, delivery and billing addresses, commercial data).
// The CPF/CNPJ mask follows the person type; the postal codes fill their
// address; the state and city lookups cascade; another client may be the
// financially responsible one (never the client itself). The options menu
// opens the client's vehicles and revisions in their detail forms.
#pragma once

#include "records/frame/BaseRecordFrame.h"

namespace records {

class TfrmCadCLIENTES : public TfrmBaseCRUD {
 public:
  using TfrmBaseCRUD::TfrmBaseCRUD;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  void UniFrameCreate(ui::Component* sender);
  // The CPF/CNPJ mask follows the person type ("F" CPF, else CNPJ).
  void edTipoPessoaChange(ui::Component* sender);
  // A new client is a person ("F") with the CPF mask.
  void btnNewRegClick(ui::Component* sender);
  // After the base handling: the mask again, and the responsible client's
  // display edits emptied for an edit.
  void dsMasterStateChange(ui::Component* sender);
  // Leaving a postal-code edit looks the code up; the answer fills the
  // matching address of the record being edited.
  void edCepExit(ui::Component* sender);
  void edCepEntregaExit(ui::Component* sender);
  void edCepCobrancaExit(ui::Component* sender);
  // Lookup searches (the lookup engine moves these to the search buttons).
  void edLkpUFSClick(ui::Component* sender);
  void edLkpCIDADES__ENTREGAClick(ui::Component* sender);
  void edLkpCIDADES__COBRANCAClick(ui::Component* sender);
  void edLkpCLIENTESClick(ui::Component* sender);
  // While editing: the responsible client's e-mail, phone and blocked flag.
  void edLkpCLIENTESEnter(ui::Component* sender);
  // Calls the first phone.
  void btnSendZapClick(ui::Component* sender);
  void Veculos1Click(ui::Component* sender);
  void RevisoesClick(ui::Component* sender);

 private:
  void ov_FollowPersonType();
  void ov_SearchPostalCode(const char* field, const char* kind, const char* edit);
  void ov_SearchCityOfState(ui::Component* sender, const char* stateEdit);
  void ov_OpenDetail(const char* table, const char* item);
};

}  // namespace records
