// Times a record screen over a table of 1,000,000 rows, on the session's
// thread as an event's handler runs (no HTTP server):
// - the quick search, contains-text on an unindexed column ("descricao
//   like %...%", the screen's first list holding code and description) and
//   equality on the key (a list of the key alone), each against the bare
//   query of the same statement and values on the same connection;
// - the save of one new record (validation, audit columns, the write and
//   the grid's query again on the key search), against a bare insert of
//   the same columns.
// The answer's batch is taken after each handler, as the server would send it.
//
//   build/bench/record_search_bench [--rows N] [--runs N] [--pg-env FILE]
//
// SQLite always, in a file of a temporary folder; PostgreSQL when --pg-env
// names the facts file of tests/db/servers.sh with a running server.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bench/BenchDatabases.h"
#include "bench/BenchSession.h"
#include "bench/Percentile.h"
#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/base/Random.h"
#include "platform/base/Text.h"
#include "platform/data/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/FormLoader.h"
#include "platform/ui/Forms.h"
#include "records/frame/BaseRecordFrame.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Options {
  int rows = 1'000'000;
  int runs = 15;
  std::string pgEnv;
};

struct Stats {
  double p50 = 0, p95 = 0;
};

Stats statsOf(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {percentile(v, 0.5), percentile(v, 0.95)};
}

// Milliseconds of each of `runs` calls, after one that warms up.
Stats timed(int runs, const std::function<void(int)>& call) {
  std::vector<double> ms;
  for (int run = -1; run < runs; ++run) {
    const auto start = Clock::now();
    call(run);
    const double t = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (run >= 0) ms.push_back(t);
  }
  return statsOf(std::move(ms));
}

void masterUser(core::tdm_ov& dm, core::Tmm& m) {
  m.VALUE_YES = "S";
  dm.memUsers.Close();
  dm.memUsers.ClearFieldDefs();
  dm.memUsers.AddFieldDef("codigo", data::FieldType::ftInteger);
  dm.memUsers.AddFieldDef("master", data::FieldType::ftString, 1);
  dm.memUsers.CreateDataSet();
  dm.memUsers.Append();
  dm.memUsers.FieldByName("codigo").SetValue(std::int64_t{1});
  dm.memUsers.FieldByName("master").SetValue(std::string("S"));
  dm.memUsers.Post();
}

// The operator list's "equal" item.
constexpr int kEqual = 7;

// A record screen over the table as a screen's creation leaves it, with
// `fields` (expression, caption) in its first search list; its first
// search, on the field at `first` for equality with `content`, lists one row.
records::TfrmBaseCRUD* openScreen(ui::Form* host, const std::string& table,
                                  const std::vector<std::pair<std::string, std::string>>& fields,
                                  int first, const std::string& content) {
  core::Tmm& m = *core::mm();
  core::tdm_ov& dm = *core::dm_ov();
  m.varC_Table_Search = table;
  m.varC_PK_MasterTable = "codigo";
  auto* frame = ui::create<records::TfrmBaseCRUD>(host);
  frame->setParent(host);
  frame->fireCreate();
  frame->sqlSearchMaster.SetSQL("SELECT tab.* FROM " + table + " tab order by   tab.codigo DESC ");
  frame->sqlMaster.SetSQL("SELECT tab.* FROM " + table + " tab WHERE tab.codigo = :table_pk");
  frame->sqlMaster.SetKeyFields("codigo");
  frame->sqlMaster.SetUpdateTableName(table);
  for (const auto& [expression, caption] : fields)
    dm.ov_FillSearchFieldsCRUD(frame, "cbxSearchCRUDField1", expression, caption);
  auto part = [&](const char* name) -> ui::Component& { return *frame->FindComponent(name); };
  dynamic_cast<ui::ComboBox&>(part("cbxSearchCRUDField1")).ItemIndex = first;
  dynamic_cast<ui::ComboBox&>(part("cbxSearchCRUDOpt1")).ItemIndex = kEqual;
  dynamic_cast<ui::Edit&>(part("edSearchCRUD1")).Text = content;
  frame->btnSearchCRUDClick(nullptr);
  if (frame->sqlSearchMaster.RecordCount() != 1)
    throw std::runtime_error("the first search of " + content + " did not list one row");
  return frame;
}

void quickSearch(records::TfrmBaseCRUD& frame, const std::string& text) {
  dynamic_cast<ui::Edit&>(*frame.FindComponent("edQuickSearch")).Text = text;
  frame.btnQuickSearchClick(nullptr);
}

// The grid query as the screen ran it, run bare: every row read.
int bareRun(data::Connection& connection, data::Query& screen) {
  data::Query q(&connection);
  q.SetSQL(screen.SQL());
  for (int i = 0; i < screen.ParamCount(); ++i)
    q.ParamByName(screen.Params(i).Name()).SetValue(screen.Params(i).Value());
  q.Open();
  int rows = 0;
  for (q.First(); !q.Eof(); q.Next()) {
    for (int f = 0; f < q.FieldCount(); ++f) (void)q.Fields(f).AsString();
    ++rows;
  }
  return rows;
}

void run(bench::BenchSession& s, const bench::DatabaseTarget& target, const Options& o) {
  core::Tmm& m = *core::mm();
  core::tdm_ov& dm = *core::dm_ov();
  target.configure(m);
  m.varB_Use_FireDac = true;
  if (!dm.ov_ProcessFirstConnection(false))
    throw std::runtime_error(target.label + ": no connection: " + m.varC_LastErrorMsg);
  const std::string table = "bench_search_" + base::randomHex(4);
  m.SQLConn.ExecSQL("create table " + table +
                    " (codigo integer not null primary key, data date, descricao varchar(40), "
                    "date_update timestamp, date_access date, hour_access time)");
  struct Drop {
    data::Connection& c;
    std::string table;
    ~Drop() {
      try {
        c.ExecSQL("drop table " + table);
      } catch (const std::exception&) {
      }
    }
  } drop{m.SQLConn, table};
  const auto fillStart = Clock::now();
  std::string fill = target.fill;
  for (const auto& [token, value] :
       std::map<std::string, std::string>{{"{table}", table}, {"{rows}", std::to_string(o.rows)}})
    for (size_t at; (at = fill.find(token)) != std::string::npos;)
      fill.replace(at, token.size(), value);
  m.SQLConn.ExecSQL(fill);
  std::printf("%s: %d rows written in %.1f s\n", target.label.c_str(), o.rows,
              std::chrono::duration<double>(Clock::now() - fillStart).count());

  auto* host = ui::make<ui::Form>(nullptr);
  host->Name = "frmHost";
  host->Show();
  // The quick search checks its text as the first filter's field: the
  // description for the text, the key for the number.
  auto* text = openScreen(host, table, {{"tab.codigo", "CÓDIGO"}, {"tab.descricao", "DESCRIÇÃO"}},
                          1, "FERIADO 1");
  auto* key = openScreen(host, table, {{"tab.codigo", "CÓDIGO"}}, 0, "1");
  s.batch();

  // A quick search of `sought` on `screen`, then its statement run bare.
  struct Search {
    int rows = 0;
    Stats screen, bare;
  };
  auto measure = [&](records::TfrmBaseCRUD& screen, const std::string& sought) {
    Search out;
    out.screen = timed(o.runs, [&](int) {
      quickSearch(screen, sought);
      s.batch();
      out.rows = screen.sqlSearchMaster.RecordCount();
    });
    out.bare = timed(o.runs, [&](int) {
      if (bareRun(m.SQLConn, screen.sqlSearchMaster) != out.rows)
        throw std::runtime_error("the bare query of " + sought + " read other rows");
    });
    return out;
  };
  // Eleven rows: 99999 and 999990 to 999999 (with the default row count).
  const std::string sought = "FERIADO " + std::to_string(o.rows / 10 - 1);
  const std::string keySought = std::to_string(o.rows / 2);
  const Search textSearch = measure(*text, sought);
  const Search keySearch = measure(*key, keySought);
  if (textSearch.rows < 1 || keySearch.rows != 1)
    throw std::runtime_error("the searches found nothing");

  // Saves on the key screen, whose grid query is the key search: New is
  // timed apart from Save.
  std::vector<double> newMs, saveMs;
  for (int run = -1; run < o.runs; ++run) {
    const auto t0 = Clock::now();
    key->btnNewRegClick(nullptr);
    s.batch();
    const auto t1 = Clock::now();
    key->sqlMaster.FieldByName("descricao").SetAsString("SALVO " + std::to_string(run + 2));
    const auto t2 = Clock::now();
    key->btnSaveRegClick(nullptr);
    s.batch();
    const auto t3 = Clock::now();
    if (key->sqlMaster.State() != data::DataSetState::dsBrowse || m.varI_ApplyUpdateErrors != 0)
      throw std::runtime_error("a save failed: " + m.varC_LastErrorMsg);
    if (run < 0) continue;
    newMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    saveMs.push_back(std::chrono::duration<double, std::milli>(t3 - t2).count());
  }
  const Stats newRecord = statsOf(newMs), save = statsOf(saveMs);
  int nextKey = o.rows + 1000;
  const Stats insertBare = timed(o.runs, [&](int) {
    const data::DateTime now = data::DateTime::Now();
    m.SQLConn.ExecSQL(
        "insert into " + table +
            " (codigo, descricao, date_update, date_access, hour_access) values "
            "(:codigo, :descricao, :date_update, :date_access, :hour_access)",
        {std::int64_t{++nextKey}, std::string("BARE"), now, now.DatePart(), now.TimePart()});
  });
  host->Free();
  s.batch();
  m.SQLConn.Close();

  std::printf("\n%s, %d rows, %d runs (ms)\n\n", target.label.c_str(), o.rows, o.runs);
  std::printf("| | rows | screen p50 | screen p95 | bare p50 | bare p95 |\n");
  std::printf("|---|---:|---:|---:|---:|---:|\n");
  for (const auto& [what, search] : {std::pair{"contains text (\"" + sought + "\")", textSearch},
                                     std::pair{"key equality (" + keySought + ")", keySearch}})
    std::printf("| quick search, %s | %d | %.2f | %.2f | %.2f | %.2f |\n", what.c_str(),
                search.rows, search.screen.p50, search.screen.p95, search.bare.p50,
                search.bare.p95);
  std::printf("| Save of one new record (bare: the insert) | 1 | %.2f | %.2f | %.2f | %.2f |\n",
              save.p50, save.p95, insertBare.p50, insertBare.p95);
  std::printf("| New (the next key, the empty record) | 1 | %.2f | %.2f | | |\n", newRecord.p50,
              newRecord.p95);
}

bool parseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view key = argv[i];
    const std::string value = argv[i + 1];
    auto number = [&](int& into) {
      const auto n = base::parseInt(value);
      if (!n || *n < 10) return false;
      into = static_cast<int>(*n);
      return true;
    };
    if (key == "--rows" ? !number(o.rows) : key == "--runs" ? !number(o.runs) : key != "--pg-env")
      return false;
    if (key == "--pg-env") o.pgEnv = value;
  }
  return argc % 2 == 1;
}

}  // namespace

int main(int argc, char** argv) try {
  Options o;
  if (!parseOptions(argc, argv, o)) {
    std::fprintf(stderr, "usage: record_search_bench [--rows N] [--runs N] [--pg-env FILE]\n");
    return 2;
  }
  bench::BenchSession s(OV_FILES_DIR);
  records::registerRecordFrames();
  masterUser(*core::dm_ov(), *core::mm());
  const bench::ScratchFolder folder("ov-record-search-bench");
  for (const bench::DatabaseTarget& target : bench::databaseTargets(
           folder, o.pgEnv,
           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
           "{rows}) INSERT INTO {table} (codigo, data, descricao) SELECT i, "
           "date('2026-01-01', '+' || (i % 365) || ' days'), 'FERIADO ' || i FROM n",
           "INSERT INTO {table} (codigo, data, descricao) SELECT i, DATE "
           "'2026-01-01' + (i % 365), 'FERIADO ' || i FROM generate_series(1, "
           "{rows}) AS n(i)"))
    run(s, target, o);
  return 0;
} catch (const std::exception& e) {
  std::fprintf(stderr, "record_search_bench: %s\n", e.what());
  return 1;
}
