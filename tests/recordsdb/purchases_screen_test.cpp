// The purchases screen over the product's schema and seed on every database
// kind: a new purchase and its items are stored together with the new key,
// the company and the date, quantities keep their decimals, a refused item
// stores nothing and keeps everything typed, a refused removal is reported
// and the item stays, and of two identical items one can be removed alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/DBGrid.h"
#include "platform/ui/FormLoader.h"
#include "records/screens/BusinessScreens.h"
#include "records/screens/PurchasesScreen.h"
#include "tests/recordsdb/ProductSchemaDb.h"
#include "tests/recordsdb/PurchaseEntry.h"

namespace records {
namespace {

using dbtest::Target;

// Parses decimal text for the expected values; the result of Parse is dereferenced unchecked, so
// callers pass only literal numbers that parse.
data::Decimal dec(const char* text) {
  return *data::Decimal::Parse(text);
}

// Fixture over ProductSchemaDb, which provides the product's schema and seed for each database
// kind; it adds the record frames and business screens the purchases screen needs.
class PurchasesScreenDb : public dbtest::ProductSchemaDb {
 protected:
  // The base suite setup runs first, then the frames and screens are registered once for the whole
  // suite.
  static void SetUpTestSuite() {
    ProductSchemaDb::SetUpTestSuite();
    registerRecordFrames();
    registerBusinessScreens();
  }

  // The save messages are set here because the tests search the session's output for these exact
  // texts, and the currency string makes the total summary read "Total: R$ 22.25".
  void SetUp() override {
    ProductSchemaDb::SetUp();
    m_->MSG_BUGERROR_POST = "Falha ao salvar o registro.";
    m_->MSG_SUCCESS_POST = "Registro Gravado com sucesso!";
    m_->FormatSettings.CurrencyString = "R$";
  }

  // Each call makes a new host form and opens a fresh purchases screen in it with the main module
  // and data module.
  TfrmCadCOMPRAS& open() {
    return openPurchasesIn(*make<ui::Form>(nullptr, "frmHostCompras"), *m_, *dm_);
  }

  // Quantity and price go in as typed text and the product as its key, as a user would enter an
  // item.
  static void addItem(TfrmCadCOMPRAS& screen, const char* qtde, int product, const char* price) {
    addPurchaseItem(screen, qtde, product, price);
  }

  // Reads the footer summary text of one column of the screen's dbgProdutos grid; the grid and the
  // column must exist.
  static std::string summary(TfrmCadCOMPRAS& screen, const char* column) {
    auto* grid = dynamic_cast<ui::DBGrid*>(screen.FindComponent("dbgProdutos"));
    return grid->Columns().Find(column)->Summary;
  }

  // Counts rows with the where clause spliced in as text; the single value returned is converted
  // with stoi.
  int count(const std::string& table, const std::string& where) {
    return std::stoi(column("select count(*) from " + table + " where " + where).at(0));
  }
};

// The queries look for key 25, the key the new purchase is expected to receive from the seeded
// data.
TEST_P(PurchasesScreenDb, ANewPurchaseIsStoredWithItsItemsKeyCompanyAndDate) {
  TfrmCadCOMPRAS& screen = open();
  screen.btnNewRegClick(nullptr);
  ASSERT_EQ(screen.sqlMaster.State(), data::DataSetState::dsInsert);
  screen.sqlMaster.FieldByName("codiforn").SetAsInteger(2);
  addItem(screen, "2", 1, "10.00");
  addItem(screen, "1.5", 4, "1.50");
  // The quantities 2 and 1.5 sum to 3.5; the totals 2 × 10.00 = 20.00 and 1.5 × 1.50 = 2.25 sum to
  // 22.25.
  EXPECT_EQ(summary(screen, "qtde"), "Qtde Total: 3.5");
  EXPECT_EQ(summary(screen, "totalprod"), "Total: R$ 22.25");
  // Nothing is written before the purchase is saved.
  EXPECT_EQ(count("compras_produtos", "codicompra = 25"), 0);

  // The output batch is emptied first so the check below sees only what the save showed.
  session_->resetBatch();
  screen.btnSaveRegClick(nullptr);
  EXPECT_NE(session_->resetBatch().find("Gravado"), std::string::npos);
  // The save must leave no transaction open, whether it succeeds or fails.
  EXPECT_FALSE(m_->SQLConn.InTransaction());
  EXPECT_EQ(screen.sqlMaster.State(), data::DataSetState::dsBrowse);

  data::Query purchase(&m_->SQLConn);
  purchase.SetSQL("select codiemp, codiforn, dtcadastro from compras where codigo = 25");
  purchase.Open();
  ASSERT_EQ(purchase.RecordCount(), 1);
  // Only date parts are compared, since the stored registration date may carry a time.
  const data::DateTime today = data::DateTime::Now().DatePart();
  EXPECT_EQ(purchase.FieldByName("codiemp").AsInteger(), 1);
  EXPECT_EQ(purchase.FieldByName("codiforn").AsInteger(), 2);
  EXPECT_EQ(purchase.FieldByName("dtcadastro").AsDateTime().DatePart(), today);

  data::Query items(&m_->SQLConn);
  items.SetSQL(
      "select codiemp, data, codiprod, qtde, valorunit, totalprod from compras_produtos "
      "where codicompra = 25 order by qtde");
  items.Open();
  // Ordering by qtde puts the 1.5 item before the 2 item, which is the order of the expected list
  // below.
  ASSERT_EQ(items.RecordCount(), 2);
  struct Item {
    int product;
    const char *qtde, *price, *total;
  };
  items.First();
  // Decimal comparison makes "10" equal to the stored 10.00; each row must carry company 1 and
  // today's date.
  for (const Item& expected : {Item{4, "1.5", "1.5", "2.25"}, Item{1, "2", "10", "20"}}) {
    EXPECT_EQ(items.FieldByName("codiemp").AsInteger(), 1);
    EXPECT_EQ(items.FieldByName("data").AsDateTime().DatePart(), today);
    EXPECT_EQ(items.FieldByName("codiprod").AsInteger(), expected.product);
    EXPECT_EQ(items.FieldByName("qtde").AsCurrency(), dec(expected.qtde));
    EXPECT_EQ(items.FieldByName("valorunit").AsCurrency(), dec(expected.price));
    EXPECT_EQ(items.FieldByName("totalprod").AsCurrency(), dec(expected.total));
    items.Next();
  }
}

// Product 999 is not in the seed, so the save must fail as a whole: no purchase row and no item
// row.
TEST_P(PurchasesScreenDb, ARefusedItemStoresNeitherThePurchaseNorItsItemsAndKeepsTheInput) {
  TfrmCadCOMPRAS& screen = open();
  screen.btnNewRegClick(nullptr);
  screen.sqlMaster.FieldByName("codiforn").SetAsInteger(3);
  addItem(screen, "2", 1, "10.00");
  addItem(screen, "3", 999, "5.00");  // no such product
  session_->resetBatch();
  screen.btnSaveRegClick(nullptr);

  // The batch holds everything shown by the failed save.
  const std::string shown = session_->resetBatch();
  EXPECT_NE(shown.find("Falha ao salvar o registro."), std::string::npos);
  EXPECT_EQ(shown.find("Gravado"), std::string::npos);
  EXPECT_FALSE(m_->SQLConn.InTransaction());
  EXPECT_EQ(count("compras", "codigo = 25"), 0);
  EXPECT_EQ(count("compras_produtos", "codicompra = 25"), 0);
  // After the failure the purchase is still being inserted with supplier 3, and both typed items
  // remain, so the quantity summary is 2 + 3 = 5.
  ASSERT_EQ(screen.sqlMaster.State(), data::DataSetState::dsInsert);
  EXPECT_EQ(screen.sqlMaster.FieldByName("codiforn").AsInteger(), 3);
  data::Query& items = screen.COMPRAS_PRODUTOS;
  ASSERT_EQ(items.RecordCount(), 2);
  EXPECT_EQ(summary(screen, "qtde"), "Qtde Total: 5");

  // Without the bad item the same purchase goes through.
  ASSERT_TRUE(items.Locate("codiprod", {std::int64_t{999}}));
  // Locate made the 999 item current, so the delete removes only it; the next save then writes
  // purchase 25 with product 1 alone.
  screen.btnDelClick(nullptr);
  screen.btnSaveRegClick(nullptr);
  EXPECT_EQ(count("compras", "codigo = 25 and codiforn = 3"), 1);
  EXPECT_EQ(count("compras_produtos", "codicompra = 25"), 1);
  EXPECT_EQ(count("compras_produtos", "codicompra = 25 and codiprod = 1"), 1);
}

// Unlike a new purchase, an edited purchase writes each item as it is confirmed, not when the
// purchase is saved.
TEST_P(PurchasesScreenDb, AnExistingPurchaseWritesEachItemAtOnceAndKeepsARefusedOne) {
  TfrmCadCOMPRAS& screen = open();
  // The item count is taken from the database before the screen opens, so it is independent of the
  // screen.
  const int before = count("compras_produtos", "codicompra = 1");
  ASSERT_TRUE(screen.sqlSearchMaster.Locate("codigo", {std::int64_t{1}}));
  screen.btnEditRegClick(nullptr);
  ASSERT_EQ(screen.sqlMaster.State(), data::DataSetState::dsEdit);
  data::Query& items = screen.COMPRAS_PRODUTOS;
  EXPECT_EQ(items.RecordCount(), before);

  session_->resetBatch();
  // Adding a 999 item to an existing purchase is refused at once and reports the save failure.
  addItem(screen, "4", 999, "5.00");
  EXPECT_NE(session_->resetBatch().find("Falha ao salvar o registro."), std::string::npos);
  // Still in the entry row, as typed.
  ASSERT_EQ(items.State(), data::DataSetState::dsInsert);
  EXPECT_EQ(items.FieldByName("qtde").AsCurrency(), dec("4"));
  EXPECT_EQ(items.FieldByName("codiprod").AsInteger(), 999);
  EXPECT_EQ(count("compras_produtos", "codicompra = 1"), before);

  // Correcting the product in the same entry row and confirming writes the item immediately, with
  // the typed quantity 4.
  items.FieldByName("codiprod").SetAsInteger(2);
  screen.btnOkClick(nullptr);
  EXPECT_EQ(items.State(), data::DataSetState::dsBrowse);
  EXPECT_EQ(count("compras_produtos", "codicompra = 1 and codiprod = 2 and qtde = 4"), 1);

  // Leaving the purchase unsaved keeps the item written.
  screen.btnCancelRegClick(nullptr);
  // Cancelling the purchase edit does not undo the item already written, so the count rises by
  // one.
  EXPECT_EQ(count("compras_produtos", "codicompra = 1"), before + 1);
}

TEST_P(PurchasesScreenDb, OneOfTwoIdenticalItemsIsRemovedAlone) {
  // Copies every item of purchase 2 back into it, so each of its items has an identical twin and
  // the count at least doubles.
  m_->SQLConn.ExecSQL(
      "insert into compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, "
      "totalprod) select codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod from "
      "compras_produtos where codicompra = 2");
  const int twins = count("compras_produtos", "codicompra = 2");
  ASSERT_GE(twins, 2);
  TfrmCadCOMPRAS& screen = open();
  ASSERT_TRUE(screen.sqlSearchMaster.Locate("codigo", {std::int64_t{2}}));
  screen.btnEditRegClick(nullptr);
  data::Query& items = screen.COMPRAS_PRODUTOS;
  ASSERT_EQ(items.RecordCount(), twins);
  // The product of the current item, the one the delete below removes.
  const std::string product = items.FieldByName("codiprod").AsString();
  // At least 2, because that item was copied.
  const int same = count("compras_produtos", "codicompra = 2 and codiprod = " + product);
  screen.btnDelClick(nullptr);
  // Only one row goes: the purchase's count and this product's count each drop by exactly one.
  EXPECT_EQ(count("compras_produtos", "codicompra = 2"), twins - 1);
  EXPECT_EQ(count("compras_produtos", "codicompra = 2 and codiprod = " + product), same - 1);
  EXPECT_EQ(items.RecordCount(), twins - 1);
}

TEST_P(PurchasesScreenDb, ARefusedRemovalIsReportedAndTheItemStays) {
  // A database rule that refuses every removal of an item, in each kind's words.
  std::vector<std::string> rule;
  // The default branch covers SQLite, the remaining kind of the instantiation.
  switch (GetParam()) {
    case Target::FIREBIRD_TCP:
      rule = {"create exception item_preso 'item preso'",
              "create trigger keep_items for compras_produtos before delete as begin "
              "exception item_preso; end"};
      break;
    case Target::PGSQL:
      rule = {
          "create function keep_items() returns trigger language plpgsql as "
          "$$ begin raise exception 'item preso'; end $$",
          "create trigger keep_items before delete on compras_produtos for each row "
          "execute function keep_items()"};
      break;
    case Target::MYSQL:
      rule = {
          "create trigger keep_items before delete on compras_produtos for each row "
          "signal sqlstate '45000' set message_text = 'item preso'"};
      break;
    default:
      rule = {
          "create trigger keep_items before delete on compras_produtos begin "
          "select raise(abort, 'item preso'); end"};
      break;
  }
  // Statements run in order: the Firebird exception and the PostgreSQL function must exist before
  // the trigger that uses them.
  for (const std::string& statement : rule) m_->SQLConn.ExecSQL(statement);
  const int before = count("compras_produtos", "codicompra = 1");
  TfrmCadCOMPRAS& screen = open();
  ASSERT_TRUE(screen.sqlSearchMaster.Locate("codigo", {std::int64_t{1}}));
  screen.btnEditRegClick(nullptr);
  // Emptied so only the removal's output is checked.
  session_->resetBatch();
  screen.btnDelClick(nullptr);
  const std::string shown = session_->resetBatch();
  EXPECT_NE(shown.find("Falha ao salvar o registro."), std::string::npos);
  // The trigger's words are the database's: the log keeps them.
  EXPECT_EQ(shown.find("item preso"), std::string::npos) << shown;
  EXPECT_EQ(count("compras_produtos", "codicompra = 1"), before);
  // The screen's item list also keeps every item after the refused removal.
  EXPECT_EQ(screen.COMPRAS_PRODUTOS.RecordCount(), before);
}

// Starting a quantity entry and confirming without choosing a product leaves no row behind.
TEST_P(PurchasesScreenDb, AnItemWithoutAProductIsNotKept) {
  TfrmCadCOMPRAS& screen = open();
  screen.btnNewRegClick(nullptr);
  screen.edQtdeEnter(nullptr);
  screen.btnOkClick(nullptr);
  EXPECT_EQ(screen.COMPRAS_PRODUTOS.State(), data::DataSetState::dsBrowse);
  EXPECT_EQ(screen.COMPRAS_PRODUTOS.RecordCount(), 0);
}

// Runs every test once per database kind, named by productKindName.
INSTANTIATE_TEST_SUITE_P(Kinds, PurchasesScreenDb,
                         ::testing::Values(Target::FIREBIRD_TCP, Target::PGSQL, Target::MYSQL,
                                           Target::SQLITE),
                         dbtest::productKindName);

}  // namespace
}  // namespace records
