// TfrmCadCOMPRAS: the purchases: a supplier and a date, with the items
// bought (compras_produtos) entered one at a time in an entry row above the
// item grid, which sums their quantities and totals.
//
// Items of a purchase being edited are written as each is confirmed or
// removed. Items of a new purchase wait in the item query's cache and are
// written with the purchase, in the same transaction: either both are
// stored or neither is, and a refused save keeps everything the user typed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/data/Query.h"
#include "records/frame/BaseRecordFrame.h"

namespace ui {
class DBGridColumn;
}

namespace records {

class TfrmCadCOMPRAS : public TfrmBaseCRUD {
 public:
  explicit TfrmCadCOMPRAS(ui::Component* owner);
  ~TfrmCadCOMPRAS() override;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  // ---- the purchase ----
  void UniFrameCreate(ui::Component* sender);
  // The base New, dated today.
  void btnNewRegClick(ui::Component* sender);
  // The item query follows the purchase the record query holds.
  void sqlMasterAfterOpen();
  void dsMasterStateChange(ui::Component* sender);

  // ---- the items ----
  void COMPRAS_PRODUTOSAfterOpen();
  // An item without a product is not posted; the others get their total.
  void COMPRAS_PRODUTOSBeforePost();
  data::PostErrorAction COMPRAS_PRODUTOSError(data::DataSet& dataSet,
                                              const data::DatabaseError& error);
  void dsCOMPRAS_PRODUTOSStateChange(ui::Component* sender);
  // Entering the quantity starts an item (or restarts the one being entered).
  void edQtdeEnter(ui::Component* sender);
  // The product's search: its sale price becomes the unit price.
  void edLkpPRODUTOSClick(ui::Component* sender);
  // "V": the item being entered is confirmed.
  void btnOkClick(ui::Component* sender);
  // "X": the item being entered is dropped, or else the grid's current item
  // is removed.
  void btnDelClick(ui::Component* sender);
  void dbgProdutosDrawColumnCell(ui::Component* sender, ui::EventArgs& args);
  // The summary row: a column's running value grows by one row
  // (ColumnSummary), then its text is written and the value starts again
  // (ColumnSummaryResult). Quantities keep their decimals.
  void dbgProdutosColumnSummary(ui::DBGridColumn& column);
  void dbgProdutosColumnSummaryResult(ui::DBGridColumn& column);

  std::vector<data::DataSet*> ownedDataSets() override {
    return {&sqlSearchMaster, &sqlMaster, &COMPRAS_PRODUTOS};
  }

  // The items of the purchase on the record tab.
  data::Query COMPRAS_PRODUTOS;

 protected:
  bool ov_ApplyMasterRecord() override;

 private:
  bool FInited = false;  // the item query has been opened once
  bool freeing_ = false;
  // The summary columns' running values; empty between passes.
  std::optional<data::Decimal> summaryQtde_, summaryTotal_;

  bool ov_PurchaseEditing() const;
  bool ov_ItemEditing() const;
  void ov_ReopenItems();
  // The OK button: enabled while both the purchase and an item are edited.
  void ov_UpdateOkButton();
  // An item being entered is posted when it has a product, else dropped.
  void ov_PostOrDropEntry();
  // The pending item changes written; false when a row was refused (each
  // refusal shown, every change kept).
  bool ov_ApplyItems();
  // Runs the summary pass over every item.
  void ov_RefreshSummaries();
};

// a x b at the currency's four decimals, rounded half away from zero: an
// item's total from its quantity and unit price.
data::Decimal ov_CurrencyProduct(const data::Decimal& a, const data::Decimal& b);

}  // namespace records
