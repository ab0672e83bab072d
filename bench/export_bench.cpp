// Times dataset exports: a memory table of 100,000 rows and 8 columns of
// mixed types (integer, decimal, float, two texts, date, date-time, Boolean)
// written as xlsx and as CSV, a few runs each, printing rows per second.
// The target is at least 100,000 rows per second for xlsx.
//
//   build/bench/export_bench [--rows N] [--runs N] [--dir FOLDER] [--keep 1]
//
// The files go to FOLDER (the temporary folder by default) and are removed
// afterwards unless --keep 1.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/MemTable.h"
#include "platform/data/export/GridExport.h"

namespace {

namespace fs = std::filesystem;
using namespace data;
using namespace data::exporting;

// Opens with generated rows, so the memory table can copy them at once
// (appending row by row would rebuild its view each time).
class GeneratedRows : public DataSet {
 public:
  explicit GeneratedRows(int rows) : rows_(rows) {}
  std::string_view ClassName() const override { return "GeneratedRows"; }

 protected:
  void DoOpen() override {
    auto column = [](std::string name, FieldType type, int size = 0, int scale = 0) {
      ColumnInfo c;
      c.name = std::move(name);
      c.type = type;
      c.size = size;
      c.precision = scale ? 18 : 0;
      c.scale = scale;
      return c;
    };
    const std::vector<ColumnInfo> columns = {
        column("id", FieldType::ftInteger),         column("amount", FieldType::ftBCD, 0, 2),
        column("ratio", FieldType::ftFloat),        column("customer", FieldType::ftString, 60),
        column("remark", FieldType::ftString, 200), column("due", FieldType::ftDate),
        column("changed", FieldType::ftDateTime),   column("paid", FieldType::ftBoolean),
    };
    ResetFields(columns);
    std::vector<std::vector<Value>> rows;
    rows.reserve(static_cast<std::size_t>(rows_));
    for (int i = 0; i < rows_; ++i) {
      rows.push_back({
          std::int64_t{i + 1},
          Decimal(static_cast<std::int64_t>(i) * 137 % 1000000 - 250000, 2),
          i / 7.0,
          "Customer " + std::to_string(i % 5000) + " Müller & Söhne",
          i % 10 == 0 ? Value{} : Value{"Remark for row " + std::to_string(i) + ", \"quoted\""},
          DateTime::Date(2020 + i % 7, 1 + i % 12, 1 + i % 28),
          DateTime{2026, 1 + i % 12, 1 + i % 28, i % 24, i % 60, i % 60, 0},
          i % 3 == 0,
      });
    }
    SetRows(std::move(rows));
  }

 private:
  int rows_;
};

std::vector<ExportColumn> columns() {
  return {
      {"Id", "id", Alignment::Right, 60},           {"Amount", "amount", Alignment::Right, 90},
      {"Ratio", "ratio", Alignment::Right, 80},     {"Customer", "customer", Alignment::Left, 200},
      {"Remark", "remark", Alignment::Left, 250},   {"Due", "due", Alignment::Center, 90},
      {"Changed", "changed", Alignment::Left, 140}, {"Paid", "paid", Alignment::Center, 50},
  };
}

}  // namespace

int main(int argc, char** argv) {
  int rows = 100000, runs = 3;
  bool keep = false;
  fs::path dir = fs::temp_directory_path();
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view opt = argv[i];
    if (opt == "--rows")
      rows = std::atoi(argv[i + 1]);
    else if (opt == "--runs")
      runs = std::atoi(argv[i + 1]);
    else if (opt == "--dir")
      dir = argv[i + 1];
    else if (opt == "--keep")
      keep = std::atoi(argv[i + 1]) != 0;
    else {
      std::fprintf(stderr, "usage: %s [--rows N] [--runs N] [--dir FOLDER] [--keep 1]\n", argv[0]);
      return 2;
    }
  }

  GeneratedRows source(rows);
  source.Open();
  MemTable table;
  table.CopyDataSet(source);
  std::printf("rows %d, columns 8, runs %d\n", table.RecordCount(), runs);

  bool met = true;
  for (const ExportFormat format : {ExportFormat::Xlsx, ExportFormat::Csv}) {
    const fs::path file =
        dir / ("export_bench_" + std::to_string(::getpid()) + std::string(exportExtension(format)));
    double best = 0;
    for (int run = 0; run < runs; ++run) {
      const auto start = std::chrono::steady_clock::now();
      exportDataSet(table, columns(), format, file);
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
      const double rate = rows / took.count();
      best = std::max(best, rate);
      std::printf("%-5s run %d: %.3f s, %.0f rows/s, %.1f MB\n",
                  std::string(exportExtension(format).substr(1)).c_str(), run + 1, took.count(),
                  rate, static_cast<double>(fs::file_size(file)) / 1e6);
    }
    if (!keep) fs::remove(file);
    if (format == ExportFormat::Xlsx) {
      met = best >= 100000;
      std::printf("xlsx best: %.0f rows/s (target 100000: %s)\n", best, met ? "met" : "NOT met");
    } else {
      std::printf("csv best: %.0f rows/s\n", best);
    }
  }
  return met ? 0 : 1;
}
