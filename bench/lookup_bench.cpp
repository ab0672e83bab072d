// Times the popup lookup form narrowing as the user types, on the session's
// thread as the key-release event's handler runs (no HTTP server): over a
// table of 5,570 cities and one of 100,000 clients, each key released in the
// search field runs the popup's search (the first page of 50 in the list's
// order with the count of the rows found) and the answer's batch is taken
// as the server would send it. Beside it, on the same connection: the
// popup's own page statement run bare, and the bare page query without the
// count (the least a popup that shows a page can run).
//
//   build/bench/lookup_bench [--runs N] [--pg-env FILE]
//
// SQLite always, in a file of a temporary folder; PostgreSQL when --pg-env
// names the facts file of tests/db/servers.sh with a running server.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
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
#include "platform/ui/DBGrid.h"
#include "records/frame/BaseRecordFrame.h"
#include "records/lookups/LookUpDirective.h"
#include "records/lookups/LookUpForms.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Options {
  int runs = 20;
  std::string pgEnv;
};

struct Stats {
  double p50 = 0, p95 = 0;
};

// Milliseconds of each of `runs` calls, after one that warms up.
Stats timed(int runs, const std::function<void()>& call) {
  std::vector<double> ms;
  for (int run = -1; run < runs; ++run) {
    const auto start = Clock::now();
    call();
    const double t = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (run >= 0) ms.push_back(t);
  }
  std::sort(ms.begin(), ms.end());
  return {percentile(ms, 0.5), percentile(ms, 0.95)};
}

struct Table {
  const char* stem;  // the names: stem + " " + number
  int rows;
};
constexpr Table kTables[] = {{"CIDADE", 5'570}, {"CLIENTE", 100'000}};

std::string filled(std::string sql,
                   const std::vector<std::pair<std::string, std::string>>& values) {
  for (const auto& [token, value] : values)
    for (size_t at; (at = sql.find(token)) != std::string::npos;)
      sql.replace(at, token.size(), value);
  return sql;
}

// The popup's page query as the search left it, run bare with its pattern:
// every row read.
int barePage(data::Connection& connection, const std::string& sql, const std::string& pattern) {
  data::Query q(&connection);
  q.SetSQL(sql);
  core::dm_ov()->ov_BindLookUpParams(q, pattern);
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
  std::printf("\n%s, %d runs per text (ms)\n\n", target.label.c_str(), o.runs);
  std::printf(
      "| table | typed | found | key release p50 / p95 | popup's page statement p50 / p95 | bare "
      "page p50 / p95 |\n");
  std::printf("|---|---|---:|---|---|---|\n");
  for (const Table& t : kTables) {
    const std::string table = "bench_lkp_" + base::randomHex(4);
    m.SQLConn.ExecSQL("create table " + table +
                      " (codigo integer not null primary key, nome varchar(60))");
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
    m.SQLConn.ExecSQL(filled(
        target.fill, {{"{table}", table}, {"{rows}", std::to_string(t.rows)}, {"{stem}", t.stem}}));

    // The contract the lookup search leaves for its form.
    dm.ov_ClearLookUpContract();
    m.varC_SQL_Default_LookUps = " SELECT tab.nome, tab.codigo FROM " + table + " tab";
    m.varC_Order = " Order by tab.nome";
    m.varC_Search_Fields = " nome;codigo ";
    m.varC_Field_PK = "codigo";
    records::TfrmLookUp_Lite* popup = records::frmLookUp_Lite();
    const std::string plainPage = records::ov_LookUpPageSql(
        m.CONFIG_DATABASE_FIREDAC,
        m.varC_SQL_Default_LookUps + " WHERE " +
            records::ov_LookUpLikeCondition(m.CONFIG_DATABASE_FIREDAC,
                                            records::ov_LookUpSearchedColumns(m.varC_Search_Fields),
                                            records::ov_LookUpLikePattern("x")) +
            m.varC_Order,
        0, popup->grid().PageSize);
    popup->keyEdit().Text = "codigo";
    s.batch();

    // The user types the stem, a blank and a number a digit at a time.
    std::string typed = std::string(t.stem) + " ";
    for (char digit : std::string("9999")) {
      typed += digit;
      popup->searchEdit().Text = typed;
      ui::EventArgs release;
      release.key = digit;
      const Stats handler = timed(o.runs, [&] {
        popup->edSearchCRUD1KeyUp(nullptr, release);
        s.batch();
      });
      const long long found = popup->foundRows();
      const std::string page = dm.sqlLookUpSearch.SQL();
      const std::string pattern = records::ov_LookUpLikePattern(typed);
      const int shown = static_cast<int>(std::min<long long>(found, popup->grid().PageSize));
      auto bareRun = [&](const std::string& sql) {
        return timed(o.runs, [&] {
          if (barePage(m.SQLConn, sql, pattern) != shown)
            throw std::runtime_error("the bare page of " + typed + " read other rows");
        });
      };
      const Stats own = bareRun(page);
      const Stats bare = bareRun(plainPage);
      std::printf("| %s (%d) | %s | %lld | %.2f / %.2f | %.2f / %.2f | %.2f / %.2f |\n", t.stem,
                  t.rows, typed.c_str(), found, handler.p50, handler.p95, own.p50, own.p95,
                  bare.p50, bare.p95);
    }
  }
  m.SQLConn.Close();
}

bool parseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view key = argv[i];
    const std::string value = argv[i + 1];
    if (key == "--runs") {
      const auto n = base::parseInt(value);
      if (!n || *n < 5) return false;
      o.runs = static_cast<int>(*n);
    } else if (key == "--pg-env") {
      o.pgEnv = value;
    } else {
      return false;
    }
  }
  return argc % 2 == 1;
}

}  // namespace

int main(int argc, char** argv) try {
  Options o;
  if (!parseOptions(argc, argv, o)) {
    std::fprintf(stderr, "usage: lookup_bench [--runs N] [--pg-env FILE]\n");
    return 2;
  }
  bench::BenchSession s(OV_FILES_DIR);
  records::registerRecordFrames();
  const bench::ScratchFolder folder("ov-lookup-bench");
  for (const bench::DatabaseTarget& target : bench::databaseTargets(
           folder, o.pgEnv,
           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
           "{rows}) INSERT INTO {table} (codigo, nome) SELECT i, '{stem} ' || i FROM n",
           "INSERT INTO {table} (codigo, nome) SELECT i, '{stem} ' || i FROM "
           "generate_series(1, {rows}) AS n(i)"))
    run(s, target, o);
  return 0;
} catch (const std::exception& e) {
  std::fprintf(stderr, "lookup_bench: %s\n", e.what());
  return 1;
}
