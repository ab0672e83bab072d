// The purchases screen opened and its items entered as a person does, for
// the tests over the product's schema.
#pragma once

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/data/Value.h"
#include "platform/ui/FormLoader.h"
#include "platform/ui/Forms.h"
#include "records/screens/PurchasesScreen.h"

namespace records {

// The screen as the menu opens it, in `host`, its list searched.
inline TfrmCadCOMPRAS& openPurchasesIn(ui::Form& host, core::Tmm& m, core::tdm_ov& dm) {
  m.varC_Table_Search = "compras";
  m.varC_PK_MasterTable = dm.ov_GetPrimaryKey("compras");
  host.Show();
  auto* frame =
      dynamic_cast<TfrmCadCOMPRAS*>(ui::instantiate(*ui::FindAnyClass("TfrmCadCOMPRAS"), &host));
  if (!frame) throw std::logic_error("no purchases screen");
  frame->setParent(&host);
  frame->fireCreate();
  frame->btnSearchCRUDClick(nullptr);
  EXPECT_EQ(m.varC_LastErrorMsg, "");
  return *frame;
}

// An item entered as a person enters it: the quantity first, then the
// product and its price, confirmed with "V".
inline void addPurchaseItem(TfrmCadCOMPRAS& screen, const char* qtde, int product,
                            const char* price) {
  data::Query& items = screen.COMPRAS_PRODUTOS;
  screen.edQtdeEnter(nullptr);
  ASSERT_EQ(items.State(), data::DataSetState::dsInsert);
  EXPECT_EQ(items.FieldByName("qtde").AsCurrency(), *data::Decimal::Parse("1"));
  items.FieldByName("qtde").SetAsCurrency(*data::Decimal::Parse(qtde));
  items.FieldByName("codiprod").SetAsInteger(product);
  items.FieldByName("valorunit").SetAsCurrency(*data::Decimal::Parse(price));
  screen.btnOkClick(nullptr);
}

}  // namespace records
