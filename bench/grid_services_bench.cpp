// Times the grid services in a session made as the server makes one:
// - a page of 25 rows drawn through the shared draw-cell handler with a
//   column directive list that uses every kind of entry (titles, widths on a
//   sizing grid, conditional classes, masks, case, phone and tax-number
//   masks) against the same page of a plain grid;
// - the export of every row of a 100,000-row dataset in the grid's columns
//   (masked texts through the fields' get-text hooks) to xlsx and CSV: rows
//   per second and the process's peak resident memory before and after;
// - the same export of a query over a SQLite database of as many rows, two
//   ways: the query opened (every row held) and written, against the rows
//   streamed by a forward cursor straight to the file. Peak memory is
//   measured for each run alone (the kernel's peak is reset before it).
//
//   build/bench/grid_services_bench [--rows N] [--pages N] [--dir FOLDER]
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/base/Random.h"
#include "platform/data/DataSource.h"
#include "platform/data/ForwardCursor.h"
#include "platform/data/MemTable.h"
#include "platform/data/Query.h"
#include "platform/data/export/GridExport.h"
#include "platform/http/Message.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridExport.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ServerModule.h"
#include "platform/ui/Session.h"
#include "platform/ui/SessionManager.h"

namespace {

namespace fs = std::filesystem;
namespace ex = data::exporting;
using Clock = std::chrono::steady_clock;
using data::FieldType;

long peakKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A figure of /proc/self/status in kB ("VmRSS", "VmHWM").
long statusKb(std::string_view key) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.starts_with(key) && line.size() > key.size() && line[key.size()] == ':')
      return std::atol(line.c_str() + key.size() + 1);
  return -1;
}

// Starts the peak resident size (VmHWM) again from the current size, after
// memory freed by an earlier run went back to the system (so that a run
// does not reuse it unseen).
void resetPeak() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}

double seconds(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

int argument(int argc, char** argv, std::string_view name, int fallback) {
  for (int i = 1; i + 1 < argc; ++i)
    if (name == argv[i]) return std::atoi(argv[i + 1]);
  return fallback;
}

constexpr const char* kEveryDirective =
    "[[fieldmasks:table-clientes;grid-resize|"
    "codigo[[title:Código|titlealign:c|align:c|width:80]];"
    "nome[[title:Nome do cliente|charcase:u|cls:{=CLIENTE 7,color-blue,color-black}]];"
    "cnpj_cpf[[title:CPF / CNPJ|width:default]];"
    "fone1[[title:Fone|visible:false mobile]];"
    "saldo[[title:Saldo|cls:{<0,color-red,color-black}|mask:R$ #,##0.00]];"
    "data[[title:Data|width:10%]];]]";

}  // namespace

int main(int argc, char** argv) {
  const int rows = argument(argc, argv, "--rows", 100000);
  const int pages = argument(argc, argv, "--pages", 400);
  const fs::path folder = [&] {
    for (int i = 1; i + 1 < argc; ++i)
      if (std::string_view(argv[i]) == "--dir") return fs::path(argv[i + 1]);
    return fs::temp_directory_path() / ("ov-grid-services-bench-" + std::to_string(::getpid()));
  }();
  fs::create_directories(folder / "files");

  ui::registerPlatformClasses();
  core::registerCoreDefinitions();
  ui::registerModuleClass(core::tdm_ov::staticClassInfo());
  ui::registerMainModuleClass(core::Tmm::staticClassInfo());
  ui::ServerModule module;
  module.setPaths(folder, folder / "files");
  ui::SessionManager manager{module, 1};
  auto session = std::make_unique<ui::Session>(manager, base::randomHex(16), base::randomHex(16));
  http::Request request;
  request.method = "GET";
  request.target = request.path = "/";
  session->start(request);
  ui::CurrentSessionScope scope(session.get());
  core::tdm_ov* dm = core::dm_ov();
  core::Tmm* m = core::mm();
  m->varC_Mask_cpf = "999\\.999\\.999\\-99;0; ";
  m->varC_Mask_cnpj = "99\\.999\\.999\\/9999\\-99;0; ";

  const long startKb = peakKb();
  data::MemTable table;
  table.AddFieldDef("codigo", FieldType::ftInteger);
  table.AddFieldDef("nome", FieldType::ftString, 60);
  table.AddFieldDef("cnpj_cpf", FieldType::ftString, 18);
  table.AddFieldDef("fone1", FieldType::ftString, 20);
  table.AddFieldDef("saldo", FieldType::ftFloat);
  table.AddFieldDef("data", FieldType::ftDate);
  table.CreateDataSet();
  for (int i = 1; i <= rows; ++i) {
    table.Append();
    table.Fields(0).SetAsInteger(i);
    table.Fields(1).SetAsString("cliente " + std::to_string(i % 97));
    table.Fields(2).SetAsString(i % 2 ? "12345678901" : "11222333000181");
    table.Fields(3).SetAsString(i % 3 ? "11920000001" : "1133334444");
    table.Fields(4).SetAsFloat((i % 7 - 3) * 125.5);
    table.Fields(5).SetAsDateTime(data::DateTime{2026, 1 + i % 12, 1 + i % 28, 0, 0, 0, 0});
    table.Post();
  }
  table.First();
  const long dataKb = peakKb();
  std::printf("dataset: %d rows, peak resident %ld kB -> %ld kB\n", rows, startKb, dataKb);

  auto* form = ui::make<ui::Form>(nullptr);
  data::DataSource source;
  source.SetDataSet(&table);
  auto grid = [&](bool directives) {
    auto* g = ui::make<ui::DBGrid>(form);
    g->Width = 1000;
    g->PageSize = 25;
    g->SetDataSource(&source);
    if (directives) {
      g->Hint = kEveryDirective;
      g->event("OnDrawColumnCell") = [dm](ui::Component& sender, ui::EventArgs&) {
        auto& d = static_cast<ui::DBGrid&>(sender);
        dm->ov_GridDrawCell(&sender, 0, 0, d.DrawingColumn(), d.CellAttribs());
      };
    }
    return g;
  };
  ui::DBGrid* plain = grid(false);
  ui::DBGrid* dressed = grid(true);
  auto timePages = [&](ui::DBGrid& g) {
    size_t bytes = 0;
    const auto from = Clock::now();
    for (int p = 0; p < pages; ++p) {
      g.LoadPage(1 + p % 50);
      bytes += g.pageRowsJson().size();
    }
    return std::pair{seconds(from) / pages * 1e6, bytes / static_cast<size_t>(pages)};
  };
  dressed->pageRowsJson();  // the first read of the list is not counted
  const auto [plainUs, plainBytes] = timePages(*plain);
  const auto [dressedUs, dressedBytes] = timePages(*dressed);
  std::printf(
      "page of 25 rows: plain %.1f us (%zu bytes), every directive %.1f us (%zu bytes),"
      " ratio %.2f\n",
      plainUs, plainBytes, dressedUs, dressedBytes, dressedUs / plainUs);

  const auto columns = ui::gridExportColumns(*dressed);
  for (const auto& [format, name] :
       {std::pair{ex::ExportFormat::Xlsx, "xlsx"}, std::pair{ex::ExportFormat::Csv, "csv"}}) {
    const fs::path file = folder / (std::string("export.") + name);
    const long before = peakKb();
    const auto from = Clock::now();
    ex::exportDataSet(table, columns, format, file);
    const double s = seconds(from);
    std::printf(
        "export %s: %d rows in %.2f s, %.0f rows/s, %ju bytes, peak resident %ld kB -> %ld kB\n",
        name, rows, s, rows / s, static_cast<std::uintmax_t>(fs::file_size(file)), before,
        peakKb());
  }

  // The same export from a database: held by the query, or streamed.
  data::Connection conn;
  conn.SetParams({"DriverID=SQLite", "Database=" + (folder / "rows.sqlite").string()});
  conn.ExecSQL(
      "create table clientes (codigo integer primary key, nome varchar(60), cnpj_cpf varchar(18),"
      " fone1 varchar(20), saldo double precision, data date)");
  conn.ExecSQL(
      "with recursive n(i) as (select 1 union all select i + 1 from n where i < :rows)"
      " insert into clientes select i, 'cliente ' || (i % 97),"
      " case when i % 2 = 1 then '12345678901' else '11222333000181' end,"
      " case when i % 3 = 0 then '1133334444' else '11920000001' end,"
      " (i % 7 - 3) * 125.5, date('2026-01-01', '+' || (i % 300) || ' days') from n",
      {std::int64_t{rows}});
  const std::string sql =
      "select codigo, nome, cnpj_cpf, fone1, saldo, data from clientes order by codigo";
  data::Query query(&conn);
  query.SetSQL(sql);
  for (const auto& [format, name] :
       {std::pair{ex::ExportFormat::Xlsx, "xlsx"}, std::pair{ex::ExportFormat::Csv, "csv"}}) {
    const fs::path file = folder / (std::string("db-export.") + name);
    for (const bool streamed : {true, false}) {
      conn.Close();
      resetPeak();
      const long baseKb = statusKb("VmRSS");
      const auto from = Clock::now();
      if (streamed) {
        data::ForwardCursor cursor(conn, sql);
        cursor.CopyFieldSettings(table);
        ex::exportCursor(cursor, columns, format, file);
      } else {
        query.Open();
        // The grid draws a page first, as on screen: that sets the fields' masks.
        source.SetDataSet(&query);
        dressed->LoadPage(1);
        dressed->pageRowsJson();
        ex::exportDataSet(query, columns, format, file);
        source.SetDataSet(&table);
        query.Close();
      }
      const double s = seconds(from);
      std::printf(
          "database export %s, %s: %d rows in %.2f s, %.0f rows/s, %ju bytes,"
          " peak resident +%ld kB over %ld kB\n",
          name, streamed ? "streamed" : "query held", rows, s, rows / s,
          static_cast<std::uintmax_t>(fs::file_size(file)), statusKb("VmHWM") - baseKb, baseKb);
    }
  }
  conn.Close();

  source.SetDataSet(nullptr);
  form->Free();
  session.reset();
  fs::remove_all(folder);
  return 0;
}
