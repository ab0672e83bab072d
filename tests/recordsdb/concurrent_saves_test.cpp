// Two sessions saving at once, on every database kind, in a database of each
// test's own with the product's schema and seed: a new row whose key the
// other session saved first moves on to the next free key, inside the
// save's transaction or not, a purchase's items with it; an edit of a
// client the other session saved since it was read is refused with a
// message, the typing kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/data/Connection.h"
#include "platform/data/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/FormLoader.h"
#include "records/frame/DetailForm.h"
#include "records/frame/RecordApply.h"
#include "records/screens/BusinessScreens.h"
#include "records/screens/ClientsScreen.h"
#include "tests/recordsdb/ProductSchemaDb.h"
#include "tests/recordsdb/PurchaseEntry.h"

namespace records {
namespace {

using dbtest::Target;

class ConcurrentSavesDb : public dbtest::ProductSchemaDb {
 protected:
  static void SetUpTestSuite() {
    CoreSessionTest::SetUpTestSuite();
    registerRecordFrames();
    registerDetailForm();
    registerBusinessScreens();
  }

  void SetUp() override {
    ProductSchemaDb::SetUp();
    if (HasFatalFailure()) return;
    dbtest::writeMessageIcons(folder_ / "files");
    useShippedTexts("pt_BR");
    other_.SetParams(m_->SQLConn.Params());
    other_.Open();
  }

  void TearDown() override {
    other_.Close();
    ProductSchemaDb::TearDown();
  }

  // The other session saves a receipt under `key`.
  void otherSaves(int key) {
    other_.ExecSQL("insert into recibos (codigo, codiemp, descricao) values (:c, 1, 'THEIRS')",
                   {std::int64_t{key}});
  }

  // A new receipt of this session's, "MINE", under `key`, not saved yet.
  void newReceipt(data::Query& record, int key) {
    record.SetSQL("select * from recibos where codigo = -1");
    record.SetUpdateTableName("recibos");
    record.SetKeyFields("codigo");
    record.SetCachedUpdates(true);
    record.Open();
    record.Insert();
    record.FieldByName("codigo").SetAsInteger(key);
    record.FieldByName("codiemp").SetAsInteger(1);
    record.FieldByName("descricao").SetAsString("MINE");
  }

  data::Connection other_;
};

TEST_P(ConcurrentSavesDb, ANewRowWhoseKeyAnotherSessionSavedTakesTheNextFreeKey) {
  // SQLite writes one transaction at a time: there the other session's
  // second key is saved before this one's transaction starts.
  const bool oneWriter = GetParam() == Target::SQLITE;
  for (const bool inTransaction : {true, false}) {
    SCOPED_TRACE(inTransaction ? "in a transaction" : "without one");
    const int first = dm_->ov_GetNextID(true, "recibos", "codigo", "");
    data::Query record(&m_->SQLConn);
    newReceipt(record, first);
    // The other session saved the key this one took at New, and saves the
    // next one while this one moves on to it.
    otherSaves(first);
    if (oneWriter && inTransaction) otherSaves(first + 1);
    std::vector<int> tried;
    const bool saved =
        ov_ApplyRecord(record, {.table = "recibos",
                                .pk = "codigo",
                                .onNewKey =
                                    [&](int next) {
                                      tried.push_back(next);
                                      if (tried.size() == 1 && !(oneWriter && inTransaction))
                                        otherSaves(next);
                                    },
                                .transaction = inTransaction ? &m_->SQLConn : nullptr});
    ASSERT_TRUE(saved) << m_->varC_LastErrorMsg;
    EXPECT_FALSE(m_->SQLConn.InTransaction());
    EXPECT_EQ(record.FieldByName("codigo").AsInteger(), first + 2);
    EXPECT_EQ(tried.back(), first + 2);
    EXPECT_EQ(base::trim(data::ValueToString(m_->SQLConn.ExecSQLScalar(
                  "select descricao from recibos where codigo = :c", {std::int64_t{first + 2}}))),
              "MINE");
  }
}

// Many sessions saving at once: each next key this one moves on to was just
// taken by someone else, again and again, and the save still finds a free key.
TEST_P(ConcurrentSavesDb, ASaveOvertakenTenTimesInARowStillFindsAFreeKey) {
  // SQLite writes one transaction at a time: no other session can save while
  // this one's transaction is open, so there it saves without one.
  const bool inTransaction = GetParam() != Target::SQLITE;
  const int first = dm_->ov_GetNextID(true, "recibos", "codigo", "");
  data::Query record(&m_->SQLConn);
  newReceipt(record, first);
  otherSaves(first);
  constexpr int kOvertaken = 10;
  std::vector<int> tried;
  const bool saved =
      ov_ApplyRecord(record, {.table = "recibos",
                              .pk = "codigo",
                              .onNewKey =
                                  [&](int next) {
                                    tried.push_back(next);
                                    if (tried.size() < kOvertaken) otherSaves(next);
                                  },
                              .transaction = inTransaction ? &m_->SQLConn : nullptr});
  ASSERT_TRUE(saved) << m_->varC_LastErrorMsg;
  EXPECT_EQ(tried.size(), static_cast<size_t>(kOvertaken));
  EXPECT_EQ(record.FieldByName("codigo").AsInteger(), first + kOvertaken);
  EXPECT_EQ(
      base::trim(data::ValueToString(m_->SQLConn.ExecSQLScalar(
          "select descricao from recibos where codigo = :c", {std::int64_t{first + kOvertaken}}))),
      "MINE");
}

// A purchase goes with its items: when the key it took at New was saved by
// another session meanwhile, its items follow it to the key it moves on to,
// and the other purchase keeps its own items alone.
TEST_P(ConcurrentSavesDb, APurchaseWhoseKeyAnotherSessionSavedStoresItsItemsUnderItsOwnKey) {
  TfrmCadCOMPRAS& screen = openPurchasesIn(*make<ui::Form>(nullptr, "frmHostCompras"), *m_, *dm_);
  screen.btnNewRegClick(nullptr);
  ASSERT_EQ(screen.sqlMaster.State(), data::DataSetState::dsInsert);
  const int first = screen.sqlMaster.FieldByName("codigo").AsInteger();
  ASSERT_GT(first, 0);
  screen.sqlMaster.FieldByName("codiforn").SetAsInteger(2);
  addPurchaseItem(screen, "2", 1, "10.00");
  addPurchaseItem(screen, "3", 4, "1.50");

  // The other session's purchase, with its one item, under the same key.
  const data::DateTime today = data::DateTime::Now().DatePart();
  other_.ExecSQL(
      "insert into compras (codigo, codiemp, codiforn, dtcadastro) values (:c, 1, 3, :d)",
      {std::int64_t{first}, today});
  other_.ExecSQL(
      "insert into compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, "
      "totalprod) values (1, :c, :d, 2, 7, 3, 21)",
      {std::int64_t{first}, today});

  screen.btnSaveRegClick(nullptr);
  ASSERT_EQ(screen.sqlMaster.State(), data::DataSetState::dsBrowse) << m_->varC_LastErrorMsg;
  const int mine = screen.sqlMaster.FieldByName("codigo").AsInteger();
  EXPECT_GT(mine, first);
  const auto items = [&](int purchase) {
    std::vector<std::string> out;
    data::Query q(&m_->SQLConn);
    q.SetSQL("select codiprod, qtde from compras_produtos where codicompra = :c order by codiprod");
    q.ParamByName("c").SetAsInteger(purchase);
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
      out.push_back(q.FieldByName("codiprod").AsString() + " x " +
                    std::to_string(q.FieldByName("qtde").AsInteger()));
    return out;
  };
  EXPECT_EQ(items(mine), (std::vector<std::string>{"1 x 2", "4 x 3"}));
  EXPECT_EQ(items(first), (std::vector<std::string>{"2 x 7"}));
  EXPECT_EQ(data::ValueToInt(m_->SQLConn.ExecSQLScalar(
                "select codiforn from compras where codigo = :c", {std::int64_t{mine}})),
            2);
  EXPECT_EQ(data::ValueToInt(m_->SQLConn.ExecSQLScalar(
                "select codiforn from compras where codigo = :c", {std::int64_t{first}})),
            3);
  EXPECT_FALSE(m_->SQLConn.InTransaction());
}

TEST_P(ConcurrentSavesDb, AClientAnotherSessionSavedSinceItWasReadIsNotOverwritten) {
  m_->varC_Table_Search = "clientes";
  m_->varC_PK_MasterTable = dm_->ov_GetPrimaryKey("clientes");
  auto* host = make<ui::Form>(nullptr, "frmHost");
  host->Show();
  auto* screen = ui::create<TfrmCadCLIENTES>(host);
  screen->setParent(host);
  screen->fireCreate();
  screen->btnSearchCRUDClick(nullptr);
  screen->btnSearchCRUDClick(nullptr);
  ASSERT_TRUE(screen->sqlSearchMaster.Locate("codigo", {std::int64_t{3}}));
  screen->btnEditRegClick(nullptr);
  ASSERT_EQ(screen->sqlMaster.State(), data::DataSetState::dsEdit);
  const std::string name = screen->sqlMaster.FieldByName("nome").AsString();

  // The other session's save, as a screen writes it: its change and the
  // moment of the update.
  other_.ExecSQL("update clientes set fone1 = '1133334444', date_update = :t where codigo = 3",
                 {data::DateTime::Now()});
  screen->sqlMaster.FieldByName("nome").SetAsString("NOME DIGITADO");
  screen->sqlMaster.FieldByName("fone1").SetAsString("1155556666");
  session_->resetBatch();
  screen->btnSaveRegClick(nullptr);
  const std::string batch = session_->resetBatch();
  EXPECT_NE(batch.find("alterado por outro usu"), std::string::npos) << batch;
  ASSERT_EQ(screen->sqlMaster.State(), data::DataSetState::dsEdit);
  EXPECT_EQ(screen->sqlMaster.FieldByName("nome").AsString(), "NOME DIGITADO");
  EXPECT_EQ(screen->sqlMaster.FieldByName("fone1").AsString(), "1155556666");
  EXPECT_EQ(base::trim(data::ValueToString(
                m_->SQLConn.ExecSQLScalar("select fone1 from clientes where codigo = 3"))),
            "1133334444");
  EXPECT_EQ(base::trim(data::ValueToString(
                m_->SQLConn.ExecSQLScalar("select nome from clientes where codigo = 3"))),
            name);
  EXPECT_FALSE(m_->SQLConn.InTransaction());

  // Opened again, the record saves.
  screen->btnCancelRegClick(nullptr);
  ASSERT_TRUE(screen->sqlSearchMaster.Locate("codigo", {std::int64_t{3}}));
  screen->btnEditRegClick(nullptr);
  screen->sqlMaster.FieldByName("fone1").SetAsString("1155556666");
  screen->btnSaveRegClick(nullptr);
  EXPECT_EQ(screen->sqlMaster.State(), data::DataSetState::dsBrowse);
  EXPECT_EQ(base::trim(data::ValueToString(
                m_->SQLConn.ExecSQLScalar("select fone1 from clientes where codigo = 3"))),
            "1155556666");
}

INSTANTIATE_TEST_SUITE_P(Kinds, ConcurrentSavesDb,
                         ::testing::Values(Target::SQLITE, Target::PGSQL, Target::MYSQL,
                                           Target::FIREBIRD_TCP),
                         [](const auto& info) { return dbtest::targetName(info.param); });

}  // namespace
}  // namespace records
