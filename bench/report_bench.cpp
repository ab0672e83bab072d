// Times a list report printed to PDF against reading its rows: an SQLite
// table of N clients (code, name, two phones, e-mail) read into a query, then
// printed by the report engine through a list report like the clients
// report (column header, detail line, page header and footer with
// "page / last page"). Prints seconds, pages per second and the peak memory
// (RSS) rise of each step over the step before.
//
//   build/bench/report_bench [--rows N] [--dir FOLDER] [--keep 1]
//
// Run it with two row counts (10,000 and 100,000): the printing step's RSS
// rise must not grow with the page count.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/data/Connection.h"
#include "platform/data/Query.h"
#include "platform/report/ReportControls.h"
#include "platform/report/ReportRenderer.h"
#include "platform/ui/Controls.h"
#include "platform/ui/FormDefinition.h"
#include "platform/ui/FormLoader.h"

namespace {

namespace fs = std::filesystem;

// The report's layout as form-definition text: a title header, a column header with four captions,
// a green-bar detail band whose five data texts name the client columns, and a footer that prints
// the page number, a separator label and the last page number, so the engine must know the page
// count before it finishes each footer.
constexpr const char* kReport = R"(object RLReport: TRLReport
  Font.Name = 'Arial'
  Font.Size = 9
  object bandHeader: TRLBand
    BandType = btHeader
    Height = 58
    object labTitle: TRLLabel
      Left = 4
      Top = 8
      Caption = 'Rel. Clientes - Simples'
      Font.Size = 14
      Font.Style = [fsBold]
    end
    object sysDate: TRLSystemInfo
      Left = 560
      Top = 12
      Info = itFullDate
    end
  end
  object bandColumnHeader: TRLBand
    BandType = btColumnHeader
    Height = 20
    Transparent = False
    Color = 15724527
    object lab1: TRLLabel
      Left = 4
      Top = 3
      Caption = 'C'#243'digo'
    end
    object lab2: TRLLabel
      Left = 70
      Top = 3
      Caption = 'Cliente'
    end
    object lab3: TRLLabel
      Left = 340
      Top = 3
      Caption = 'Telefones'
    end
    object lab4: TRLLabel
      Left = 520
      Top = 3
      Caption = 'EMail'
    end
  end
  object bandDetailMaster: TRLBand
    BandType = btDetail
    Height = 17
    GreenBarPrint = True
    object txtCodigo: TRLDBText
      Left = 4
      Top = 1
      Width = 56
      AutoSize = False
      Alignment = taRightJustify
      DataField = 'CODIGO'
    end
    object txtNome: TRLDBText
      Left = 70
      Top = 1
      Width = 260
      AutoSize = False
      DataField = 'NOME'
    end
    object txtFone1: TRLDBText
      Left = 340
      Top = 1
      DataField = 'FONE1'
    end
    object txtFone2: TRLDBText
      Left = 430
      Top = 1
      DataField = 'FONE2'
    end
    object txtEmail: TRLDBText
      Left = 520
      Top = 1
      Width = 196
      AutoSize = False
      DataField = 'EMAIL'
    end
  end
  object bandFooter: TRLBand
    BandType = btFooter
    Height = 24
    object sysPage: TRLSystemInfo
      Left = 300
      Top = 4
      Width = 50
      AutoSize = False
      Alignment = taRightJustify
      Info = itPageNumber
    end
    object labOf: TRLLabel
      Left = 350
      Top = 4
      Caption = ' / '
    end
    object sysLast: TRLSystemInfo
      Left = 368
      Top = 4
      Info = itLastPageNumber
    end
  end
end
)";

// The process's peak resident set size so far, in KiB on Linux; it only ever rises, so a step that
// stays under an earlier peak shows a rise of 0.
long peakRssKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  int rows = 100000;
  fs::path dir = fs::temp_directory_path();
  bool keep = false;
  // Flags are read in pairs: an unknown flag is skipped with its value, a trailing flag without a
  // value is ignored, and a non-numeric --rows gives 0.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view flag = argv[i];
    if (flag == "--rows")
      rows = std::atoi(argv[i + 1]);
    else if (flag == "--dir")
      dir = argv[i + 1];
    else if (flag == "--keep")
      keep = std::string_view(argv[i + 1]) == "1";
  }
  // The process id in the name keeps two runs sharing one folder from overwriting each other's
  // database or PDF.
  const std::string stem = "ov-report-bench-" + std::to_string(::getpid());
  const fs::path database = dir / (stem + ".sqlite");
  const fs::path pdf = dir / (stem + ".pdf");

  {
    // The table is filled on a connection of its own that is closed before anything is timed, so
    // creation time and memory stay out of the figures.
    data::Connection setup(data::DriverKind::SQLITE);
    setup.SetParams({"DriverID=SQLite", "Database=" + database.string()});
    setup.Open();
    setup.ExecSQL(
        "CREATE TABLE clientes (codigo INTEGER PRIMARY KEY, nome VARCHAR(100), fone1 VARCHAR(20), "
        "fone2 VARCHAR(20), email VARCHAR(100))");
    // The recursive CTE counts x from 1 to rows; the anchor row comes before the WHERE test, so
    // even --rows 0 leaves one client. For x = 12345 the first phone is 1000 + 12345 % 9000 =
    // 4345, always four digits.
    setup.ExecSQL("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < " +
                  std::to_string(rows) +
                  ") INSERT INTO clientes SELECT x, 'CLIENTE EXEMPLO NÚMERO ' || x, "
                  "'(11) 5555-' || (1000 + x % 9000), '(11) 9' || (10000000 + x), "
                  "'cliente' || x || '@exemplo.com.br' FROM n");
    setup.Close();
  }

  data::Connection connection(data::DriverKind::SQLITE);
  connection.SetParams({"DriverID=SQLite", "Database=" + database.string()});
  connection.Open();

  // The baseline is taken after the connection is open, so the reading rise covers the query
  // alone.
  const long rssStart = peakRssKiB();
  auto start = std::chrono::steady_clock::now();
  data::Query query(&connection);
  query.SetSQL("SELECT * FROM clientes");
  query.Open();
  const double readSeconds = secondsSince(start);
  const long rssRead = peakRssKiB();

  // Both class sets are registered before the definition is parsed and applied below.
  report::registerReportClasses();
  ui::registerPlatformClasses();
  report::TRLReport rep(nullptr);
  const ui::DefinitionObject definition = ui::parseFormDefinition(kReport, "report_bench");
  // Applying the parsed definition to rep gives it the bands and controls the text lists.
  ui::applyDefinition(definition, rep, rep, report::TRLReport::staticClassInfo(), "report_bench");
  rep.setDataSet(&query);

  start = std::chrono::steady_clock::now();
  // The facts returned carry the page and row counts that the summary and the exit status use.
  const report::PrintFacts facts = report::printToPdf(rep, pdf.string());
  const double printSeconds = secondsSince(start);
  const long rssPrint = peakRssKiB();

  // With a 0.2 s read and a 3.0 s print of 600 pages this prints 200 pages/s and 15.0 x reading;
  // the size is in decimal megabytes and is read before the file can be removed.
  std::printf("rows %d: read %.3f s; PDF %.3f s, %d pages, %.0f pages/s, %.1f x reading, %.1f MB\n",
              rows, readSeconds, printSeconds, facts.pages, facts.pages / printSeconds,
              printSeconds / readSeconds, static_cast<double>(fs::file_size(pdf)) / 1e6);
  // Each rise is the growth of the peak since the step before.
  std::printf("peak RSS rise: reading %ld KiB, printing %ld KiB (peak %ld KiB)\n",
              rssRead - rssStart, rssPrint - rssRead, rssPrint);
  query.Close();
  connection.Close();
  // With --keep 1 both the database and the PDF stay in the folder for inspection.
  if (!keep) {
    fs::remove(database);
    fs::remove(pdf);
  }
  // Exit status 1 when the printed row count differs from the requested one.
  return facts.rows == rows ? 0 : 1;
}
