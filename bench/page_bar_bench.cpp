// Times the grid page bar's next page over a table of 1,000,000 rows in
// SQLite (a temporary file) against the bare query of the same page.
//
// A paged grid whose hint asks for the page bar pages by the application: its
// OnLoadPage handler opens the query again with LIMIT/OFFSET. A next page
// takes two answers: the click on the bar's next label (page number, count,
// buttons and the load-page script) and the grid's page event that script
// makes the browser post (the query, the page's rows, the record count that
// clears the bar's mark). Both run here on the session's thread, each with
// the batch its answer would carry; no HTTP server runs. The yardstick is
// Connection::Execute of the same page statement on the same connection.
//
//   build/bench/page_bar_bench [--rows N] [--runs N] [--dir FOLDER]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchSession.h"
#include "platform/base/Text.h"
#include "platform/data/Connection.h"
#include "platform/data/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Forms.h"
#include "toolkit/LayoutPasses.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kPageSize = 25;
constexpr const char* kPageSql =
    "SELECT id, name, amount, created, active FROM page_bar_items ORDER BY id "
    "LIMIT :limit OFFSET :start";

double microsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void makeTable(data::Connection& c, int rows) {
  c.ExecSQL(
      "CREATE TABLE page_bar_items (id INTEGER PRIMARY KEY, name VARCHAR(40), "
      "amount NUMERIC(12,2), created DATE, active CHAR(1))");
  c.ExecSQL(
      "INSERT INTO page_bar_items WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
      "FROM n WHERE i < " +
      std::to_string(rows) +
      ") SELECT i, 'Item ' || i, (i * 7919) % 10000 + 0.25, "
      "date('2024-01-01', '+' || (i % 365) || ' days'), "
      "CASE WHEN i % 3 = 0 THEN 'N' ELSE 'S' END FROM n");
}

struct Options {
  int rows = 1000000;
  int runs = 101;
  fs::path dir = fs::temp_directory_path();
};

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i];
    if (key == "--rows")
      o.rows = std::stoi(argv[i + 1]);
    else if (key == "--runs")
      o.runs = std::stoi(argv[i + 1]);
    else if (key == "--dir")
      o.dir = argv[i + 1];
    else
      throw std::runtime_error("unknown option " + key);
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) try {
  const Options o = parse(argc, argv);
  bench::BenchSession s(OV_FILES_DIR);
  const fs::path file = o.dir / "page_bar_bench.sqlite";
  fs::remove(file);
  data::Connection connection(data::DriverKind::SQLITE);
  connection.SetParams({"DriverID=SQLite", "Database=" + file.string()});
  const auto made = Clock::now();
  makeTable(connection, o.rows);
  std::printf("nproc-independent: one thread; table of %d rows made in %.1f s\n", o.rows,
              microsSince(made) / 1e6);

  auto* form = ui::make<ui::Form>(nullptr);
  form->Name = "frmPageBar";
  auto* holder = ui::make<ui::Panel>(form);
  holder->Name = "paGrid";
  holder->SetBounds(0, 0, 800, 600);
  auto* source = ui::make<ui::DataSourceComponent>(form);
  source->Name = "dsItems";
  data::Query query(&connection);
  query.SetName("sqlItems");
  query.SetSQL(kPageSql);
  auto setPage = [&](long long start, long long limit) {
    query.ParamByName("start").SetAsInteger(start);
    query.ParamByName("limit").SetAsInteger(limit);
  };
  setPage(0, kPageSize);
  query.Open();
  source->SetDataSet(&query);
  auto* grid = ui::make<ui::DBGrid>(form);
  grid->Name = "grdItems";
  grid->setParent(holder);
  grid->SetBounds(0, 0, 800, 600);
  grid->PageSize = kPageSize;
  grid->Hint = "[[grid-paginator]]";
  grid->TotalRecords = o.rows;
  grid->SetDataSource(&source->Source());
  grid->event("OnLoadPage") = [&](ui::Component&, ui::EventArgs& args) {
    query.Close();
    setPage(std::stoll(args.param("start")), std::stoll(args.param("limit")));
    query.Open();
  };
  toolkit::ov_RenderControlsExecute(form, "", nullptr);
  auto* next = dynamic_cast<ui::Label*>(form->FindComponent("labPageNext_grdItems"));
  auto* edit = dynamic_cast<ui::Edit*>(form->FindComponent("edPageNumber_grdItems"));
  if (!next || !edit) throw std::runtime_error("no page bar");
  s.batch();

  auto browserLoads = [&](int page) {
    ui::EventArgs args;
    args.browserEvent = "page";
    args.params = {{"page", std::to_string(page)}};
    grid->handleOwnEvent(args);
  };
  auto clickNext = [&] {
    ui::EventArgs args;
    next->event("OnClick")(*next, args);
  };

  struct Result {
    const char* what;
    std::vector<double> times;
    size_t bytes = 0;
  };
  Result bar{"page bar next (click + page)", {}, 0};
  Result page{"grid page event alone", {}, 0};
  Result bare{"bare page query", {}, 0};
  for (int run = -1; run < o.runs; ++run) {
    browserLoads(1);  // back on page 1, not timed
    s.batch();
    auto start = Clock::now();
    clickNext();
    std::string first = s.batch();
    if (first.find(".store.loadPage(2);") == std::string::npos)
      throw std::runtime_error("the click sent no load of page 2");
    browserLoads(2);
    std::string second = s.batch();
    const double barMicros = microsSince(start);
    if (edit->Text != "2" || query.FieldByName("id").AsInteger() != kPageSize + 1)
      throw std::runtime_error("not on page 2");

    browserLoads(1);
    s.batch();
    start = Clock::now();
    browserLoads(2);
    std::string alone = s.batch();
    const double pageMicros = microsSince(start);

    start = Clock::now();
    const data::Result r = connection.Execute(
        kPageSql, {data::Value(std::int64_t{kPageSize}), data::Value(std::int64_t{kPageSize})});
    const double bareMicros = microsSince(start);
    if (r.rows.size() != static_cast<size_t>(kPageSize)) throw std::runtime_error("bare rows");
    if (run < 0) continue;
    bar.times.push_back(barMicros);
    bar.bytes = std::max(bar.bytes, first.size() + second.size());
    page.times.push_back(pageMicros);
    page.bytes = std::max(page.bytes, alone.size());
    bare.times.push_back(bareMicros);
  }
  std::printf("\nmedians of %d runs, page 2 of %d, in microseconds\n\n", o.runs,
              (o.rows + kPageSize - 1) / kPageSize);
  std::printf("| way | time | bytes sent |\n|---|---:|---:|\n");
  for (const Result* r : {&bare, &page, &bar})
    std::printf("| %s | %.0f | %zu |\n", r->what, median(r->times), r->bytes);
  std::printf("\nratio page bar next / bare query: %.2f\n", median(bar.times) / median(bare.times));
  form->Free();  // before the query it shows goes
  query.Close();
  fs::remove(file);
  return 0;
} catch (const std::exception& e) {
  std::fprintf(stderr, "page_bar_bench: %s\n", e.what());
  return 1;
}
