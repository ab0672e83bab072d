// Times dataset exports: memory tables of 100,000 rows written as xlsx and as
// CSV, a few runs each, printing rows per second. Two tables: the data
// grid's (the five columns of grid_bench: id, name, amount, created, active),
// which the target of at least 100,000 rows per second for xlsx is for, and a
// wide one of 8 columns of mixed types (integer, decimal, a float of 16
// digits, two texts, date, date-time, Boolean) that shows a heavier case.
//
//   build/bench/export_bench [--rows N] [--runs N] [--dir FOLDER] [--keep 1]
//
// The files go to FOLDER (the temporary folder by default) and are removed
// afterwards unless --keep 1. The first file of each kind is read back: the
// benchmark fails when it does not hold every row.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/MemTable.h"
#include "platform/data/export/GridExport.h"
#include "tests/export/ZipMember.h"

namespace {

namespace fs = std::filesystem;
using namespace data;
using namespace data::exporting;

// Opens with generated rows, so the memory table can copy them at once
// (appending row by row would rebuild its view each time).
enum class Shape { Grid, Wide };

// The day `offset` days after 2024-01-01.
DateTime dayOf2024(int offset) {
  using namespace std::chrono;
  const year_month_day d{sys_days{2024y / January / 1} + days{offset}};
  return DateTime::Date(static_cast<int>(d.year()), static_cast<int>(unsigned{d.month()}),
                        static_cast<int>(unsigned{d.day()}));
}

class GeneratedRows : public DataSet {
 public:
  GeneratedRows(Shape shape, int rows) : shape_(shape), rows_(rows) {}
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
    if (shape_ == Shape::Grid) {
      // As grid_bench fills its table.
      ResetFields({column("id", FieldType::ftInteger), column("name", FieldType::ftString, 40),
                   column("amount", FieldType::ftBCD, 0, 2), column("created", FieldType::ftDate),
                   column("active", FieldType::ftString, 1)});
      std::vector<std::vector<Value>> rows;
      rows.reserve(static_cast<std::size_t>(rows_));
      for (int i = 1; i <= rows_; ++i) {
        rows.push_back({
            std::int64_t{i},
            "Item " + std::to_string(i),
            Decimal(static_cast<std::int64_t>(i) * 7919 % 10000 * 100 + 25, 2),
            dayOf2024(i % 365),
            std::string(i % 3 == 0 ? "N" : "S"),
        });
      }
      SetRows(std::move(rows));
      return;
    }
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
  Shape shape_;
  int rows_;
};

std::vector<ExportColumn> columns(Shape shape) {
  if (shape == Shape::Grid)
    return {
        {"Id", "id", Alignment::Right, 60},          {"Name", "name", Alignment::Left, 200},
        {"Amount", "amount", Alignment::Right, 90},  {"Created", "created", Alignment::Center, 90},
        {"Active", "active", Alignment::Center, 50},
    };
  return {
      {"Id", "id", Alignment::Right, 60},           {"Amount", "amount", Alignment::Right, 90},
      {"Ratio", "ratio", Alignment::Right, 80},     {"Customer", "customer", Alignment::Left, 200},
      {"Remark", "remark", Alignment::Left, 250},   {"Due", "due", Alignment::Center, 90},
      {"Changed", "changed", Alignment::Left, 140}, {"Paid", "paid", Alignment::Center, 50},
  };
}

std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Whether the file holds the whole table: a title row, then `rows` rows, the
// last with id `rows` in its first cell. "" when it does, else what is wrong.
std::string checkRows(const fs::path& file, ExportFormat format, int rows) {
  const std::string last = std::to_string(rows);
  const std::string text = readFile(file);
  if (format == ExportFormat::Csv) {
    const auto lines = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    const std::size_t start = text.rfind('\n', text.size() >= 2 ? text.size() - 2 : 0);
    const std::string_view lastLine =
        start == std::string::npos ? std::string_view() : std::string_view(text).substr(start + 1);
    if (lines != rows + 1) return std::to_string(lines) + " lines";
    if (!lastLine.starts_with(last + ";"))
      return "last line " + std::string(lastLine.substr(0, 40));
    return {};
  }
  const auto sheet = exporttest::unzip(text, "xl/worksheets/sheet1.xml");
  if (!sheet) return "no worksheet";
  int count = 0;
  std::size_t lastRow = std::string::npos;
  for (std::size_t at = sheet->find("<row "); at != std::string::npos;
       at = sheet->find("<row ", at + 1)) {
    ++count;
    lastRow = at;
  }
  if (count != rows + 1) return std::to_string(count) + " rows";
  const std::size_t value = sheet->find("<v>", lastRow);
  if (value == std::string::npos || sheet->compare(value + 3, last.size() + 4, last + "</v>") != 0)
    return "last row " + sheet->substr(lastRow, 80);
  return {};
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

  bool met = true;
  for (const Shape shape : {Shape::Grid, Shape::Wide}) {
    GeneratedRows source(shape, rows);
    source.Open();
    MemTable table;
    table.CopyDataSet(source);
    const char* name = shape == Shape::Grid ? "grid table" : "wide table";
    std::printf("%s: rows %d, columns %d, runs %d\n", name, table.RecordCount(), table.FieldCount(),
                runs);
    for (const ExportFormat format : {ExportFormat::Xlsx, ExportFormat::Csv}) {
      const fs::path file = dir / ("export_bench_" + std::to_string(::getpid()) +
                                   std::string(exportExtension(format)));
      double best = 0;
      for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        exportDataSet(table, columns(shape), format, file);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        // A time counts only for a file that holds the rows.
        if (run == 0) {
          if (const std::string wrong = checkRows(file, format, table.RecordCount());
              !wrong.empty()) {
            std::printf("%s %s: the file does not hold the table (%s)\n", name,
                        std::string(exportExtension(format).substr(1)).c_str(), wrong.c_str());
            fs::remove(file);
            return 1;
          }
        }
        const double rate = rows / took.count();
        best = std::max(best, rate);
        std::printf("  %-5s run %d: %.3f s, %.0f rows/s, %.1f MB\n",
                    std::string(exportExtension(format).substr(1)).c_str(), run + 1, took.count(),
                    rate, static_cast<double>(fs::file_size(file)) / 1e6);
      }
      if (!keep) fs::remove(file);
      if (format == ExportFormat::Xlsx && shape == Shape::Grid) {
        met = best >= 100000;
        std::printf("%s xlsx best: %.0f rows/s (target 100000: %s)\n", name, best,
                    met ? "met" : "NOT met");
      } else {
        std::printf("%s %s best: %.0f rows/s\n", name,
                    std::string(exportExtension(format).substr(1)).c_str(), best);
      }
    }
  }
  return met ? 0 : 1;
}
