// The fixture of the record screens' database tests: a session connected to
// one database kind of the test set-up (tests/db/servers.sh), a table of
// seven dated rows made for the run, and a record screen over it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>
#include "platform/data/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/FormLoader.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Pickers.h"
#include "records/frame/BaseRecordFrame.h"
#include "tests/core/core_session_fixture.h"
#include "tests/db/DatabaseTargets.h"
#include "tests/recordsdb/SessionDatabase.h"

namespace records {
namespace dbfixture {

using dbtest::Target;

// Built once per process by the static local: six hex digits from a mt19937 seeded with the clock
// XOR the pid, prefixed with "r" (such as "r0a3f9c"). It starts the names of the tables and
// Firebird files, so that separate runs use different names.
inline std::string runTag() {
  static const std::string tag = [] {
    std::mt19937 rng(static_cast<unsigned>(
        std::chrono::steady_clock::now().time_since_epoch().count() ^ ::getpid()));
    char buf[8];
    // buf holds the six digits and the terminator; the 0xFFFFFF mask keeps the value within six
    // hex digits.
    std::snprintf(buf, sizeof buf, "%06x", static_cast<unsigned>(rng() & 0xFFFFFF));
    return "r" + std::string(buf);
  }();
  return tag;
}

// The rows every kind holds: three in March 2026, one on each edge.
struct Row {
  int codigo;
  const char* data;
  const char* descricao;
};
// Rows 2, 3 and 4 fall in March 2026; 1 and 5 are the days just before and after it; 7 is March of
// the year before, so it only matches a filter that ignores the year.
constexpr Row kRows[] = {
    {1, "2026-02-28", "VESPERA"},       {2, "2026-03-01", "PRIMEIRO DE MARCO"},
    {3, "2026-03-15", "MEIO DE MARCO"}, {4, "2026-03-31", "FIM DE MARCO"},
    {5, "2026-04-01", "ABRIL"},         {6, "2026-12-25", "NATAL"},
    {7, "2025-03-10", "MARCO PASSADO"},
};

class RecordScreenDb : public core::CoreSessionTest, public ::testing::WithParamInterface<Target> {
 protected:
  // The record frames are registered once per suite, before any test creates a screen.
  static void SetUpTestSuite() {
    CoreSessionTest::SetUpTestSuite();
    registerRecordFrames();
  }

  void SetUp() override {
    CoreSessionTest::SetUp();
    dbtest::writeMessageIcons(folder_ / "files");
    std::string why;
    // A kind whose server is missing fails the test rather than skipping it.
    if (!configure(why)) GTEST_FAIL() << why;
    m_->varB_Use_FireDac = true;
    ASSERT_TRUE(dm_->ov_ProcessFirstConnection(false));
    // Fixed message texts, so that tests can look for them in what the session sends.
    m_->MSG_RECORDS = "registros";
    m_->MSG_BUGERROR_CONTENT_MUST_BE_NUMERIC = "Conteúdo deve ser numérico";
    m_->MSG_BUGERROR_INVALID_SEARCH_OPERATOR = "Operador inválido";
    m_->MSG_BUGERROR_POST = "Falha ao gravar";
    m_->MSG_SUCCESS_POST = "Gravado";
    m_->MSG_VALIDATE_BLANK_FIELD = "Preencha o campo %s";
    useMasterUser();

    // For example "r0a3f9c_412_3": the run tag, the pid modulo 1000 and this test's serial, so
    // each test in a process gets its own table.
    table_ = runTag() + "_" + std::to_string(::getpid() % 1000) + "_" + std::to_string(++serial_);
    // Tests that make more tables add them here, so TearDown drops them too.
    tables_ = {table_};
    // The not-null descricao and the check on valor are rules the database enforces on what the
    // screen posts.
    exec("create table " + table_ +
         " (codigo integer not null primary key, data date, descricao varchar(40) not null, "
         "valor integer check (valor >= 0))");
    // valor is left null in every seeded row.
    for (const Row& r : kRows)
      exec("insert into " + table_ + " (codigo, data, descricao) values (" +
           std::to_string(r.codigo) + ", " + dateLiteral(r.data) + ", '" + r.descricao + "')");
    frame_ = openFrame();
  }

  void TearDown() override {
    if (m_) {
      for (const std::string& table : tables_) {
        // Each drop has its own try, so one failed drop doesn't stop the others or the close.
        try {
          m_->SQLConn.ExecSQL("drop table " + table);
        } catch (const std::exception&) {
        }
      }
      m_->SQLConn.Close();
    }
  }

  bool configure(std::string& why) {
    if (!dbtest::configureSessionDatabase(
            *m_, GetParam(), folder_,
            runTag() + "_" + std::to_string(::getpid()) + "_" + std::to_string(serial_ + 1), why))
      return false;
    // Only Firebird has a database file of the test's own to remember.
    if (GetParam() == Target::FIREBIRD_TCP) fbFile_ = m_->CONFIG_DATABASE_NAME;
    return true;
  }

  std::string dateLiteral(const char* iso) const {
    // SQLite takes the ISO text as a plain string; the other kinds get a DATE literal, so
    // "2026-03-01" becomes DATE '2026-03-01'.
    return GetParam() == Target::SQLITE ? "'" + std::string(iso) + "'"
                                        : "DATE '" + std::string(iso) + "'";
  }

  void exec(const std::string& sql) { m_->SQLConn.ExecSQL(sql); }

  // A record screen over the table, set up as a derived screen's creation
  // leaves it.
  TfrmBaseCRUD* openFrame() { return openFrame(table_); }
  TfrmBaseCRUD* openFrame(const std::string& table) {
    // These session values are set before the frame is created, since its creation reads them.
    m_->varC_Table_Search = table;
    m_->varC_PK_MasterTable = "codigo";
    host_ = make<ui::Form>(nullptr, "frmHost");
    host_->Show();
    auto* frame = ui::create<TfrmBaseCRUD>(host_);
    frame->setParent(host_);
    frame->fireCreate();
    // The grid lists the rows by descending codigo, so codes() gives 7 down to 1 when no filter
    // applies.
    frame->sqlSearchMaster.SetSQL("SELECT tab.* FROM " + table +
                                  " tab order by   tab.codigo DESC ");
    // The edit query loads one row through the :table_pk parameter; the key field and update table
    // let it post changes back to the table.
    frame->sqlMaster.SetSQL("SELECT tab.* FROM " + table + " tab WHERE tab.codigo = :table_pk");
    frame->sqlMaster.SetKeyFields("codigo");
    frame->sqlMaster.SetUpdateTableName(table);
    // Field1 gets CÓDIGO at index 0 and DESCRIÇÃO at index 1, the indexes that filter() takes; the
    // date list gets DATA.
    dm_->ov_FillSearchFieldsCRUD(frame, "cbxSearchCRUDField1", "tab.codigo", "CÓDIGO");
    dm_->ov_FillSearchFieldsCRUD(frame, "cbxSearchCRUDField1", "tab.descricao", "DESCRIÇÃO");
    dm_->ov_FillSearchFieldsCRUD(frame, "cbxSearchCRUDFieldDate", "tab.data", "DATA");
    // The first search, as the ready handler runs it: no count yet.
    frame->btnSearchCRUDClick(nullptr);
    EXPECT_EQ(frame->firstShow(), -1);
    return frame;
  }

  template <class T>
  T& part(const char* name) {
    // A missing part, or one of another type, throws rather than returning null.
    auto* c = dynamic_cast<T*>(frame_->FindComponent(name));
    if (!c) throw std::logic_error(std::string("no ") + name);
    return *c;
  }

  // The codes the grid lists, in order, after a search.
  std::vector<int> codes() {
    std::vector<int> out;
    data::Query& grid = frame_->sqlSearchMaster;
    // A grid that was never opened yields no codes.
    if (!grid.Active()) return out;
    for (grid.First(); !grid.Eof(); grid.Next())
      out.push_back(static_cast<int>(grid.FieldByName("codigo").AsInteger()));
    return out;
  }

  // field indexes the Field1 captions (0 CÓDIGO, 1 DESCRIÇÃO) and op the operator list.
  void filter(int field, int op, const std::string& content) {
    part<ui::ComboBox>("cbxSearchCRUDField1").ItemIndex = field;
    part<ui::ComboBox>("cbxSearchCRUDOpt1").ItemIndex = op;
    part<ui::Edit>("edSearchCRUD1").Text = content;
  }

  void period(const data::DateTime& from, const data::DateTime& to) {
    auto& dates = part<ui::ComboBox>("cbxSearchCRUDFieldDate");
    // The index is DATA's position in the list; if DATA were absent it would equal the list's
    // size.
    dates.ItemIndex = static_cast<int>(std::find(dates.Items.begin(), dates.Items.end(), "DATA") -
                                       dates.Items.begin());
    // Only year, month and day are passed on, so the pickers hold whole days.
    part<ui::DateTimePicker>("edSearchCRUDDtIni").DateTime =
        *ui::encodeDateTime({from.year, from.month, from.day});
    part<ui::DateTimePicker>("edSearchCRUDDtEnd").DateTime =
        *ui::encodeDateTime({to.year, to.month, to.day});
  }

  bool batchMentions(const std::string& text) {
    return session_->resetBatch().find(text) != std::string::npos;
  }

  std::string state() { return part<ui::Label>("labState").Caption; }
  ui::Edit& stateEdit(const char* name) { return frame_->stateEdit(name); }

  int count(const std::string& where) { return count(table_, where); }
  int count(const std::string& table, const std::string& where) {
    data::Query q(&m_->SQLConn);
    // where is pasted into the SQL as it is, and the count is read from the column named n.
    q.SetSQL("select count(*) as n from " + table + " where " + where);
    q.Open();
    return static_cast<int>(q.FieldByName("n").AsInteger());
  }

  // Shared by every test in the process and increased once per SetUp.
  static inline int serial_ = 0;
  std::string table_, fbFile_;
  std::vector<std::string> tables_;  // dropped afterwards
  ui::Form* host_ = nullptr;
  TfrmBaseCRUD* frame_ = nullptr;
};

}  // namespace dbfixture
}  // namespace records
