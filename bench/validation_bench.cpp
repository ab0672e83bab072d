// Times form validation over a form of 100 rules: comparisons in each type
// with and/or, e-mail, dates, minimum lengths with masks, tax numbers by
// person type, blank rules with labels. Each run is ov_FormValidate over the
// whole form followed by taking the batch its answer would carry, on the
// session's thread; no HTTP server runs. Two forms are timed: every rule
// passing (the usual save), and one rule failing (its marks and alert).
//
//   build/bench/validation_bench [--runs N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchSession.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/SweetAlert.h"
#include "toolkit/FormValidation.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Rule {
  const char* hint;
  const char* value;
};

// Ten passing rules; the form holds each ten times.
constexpr Rule kRules[] = {
    {"[[valid:blank=Nome]]", "Ana"},
    {"[[valid:>=1 and <=9<int>]]", "5"},
    {"[[valid:=20 or >25<int>]]", "26"},
    {"[[valid:>99.99 and <=500<float>]]", "100,5"},
    {"[[valid:>05/02/2022<date>]]", "06/02/2022"},
    {"[[valid:email notblank]]", "ana@example.com"},
    {"[[valid:date]]", "31/12/2020"},
    {"[[valid:min-4|mask:9-9]]", "12-34"},
    {"[[valid:cpfcnpj &edTipoPessoa=\"F J\"]]", "111.444.777-35"},
    {"[[valid:ip]]", "10.0.0.1"},
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) try {
  int runs = 201;
  if (argc == 3 && std::string(argv[1]) == "--runs") runs = std::stoi(argv[2]);
  bench::BenchSession s(OV_FILES_DIR);
  auto* form = ui::make<ui::Form>(nullptr);
  form->Name = "frmValidate";
  ui::make<ui::SweetAlert>(form)->Name = "ovSweetAlert";
  auto* kind = ui::make<ui::ComboBox>(form);
  kind->Name = "edTipoPessoa";
  kind->Hint = "[[cbbxdata:Física=F,Jurídica=J]]";
  kind->Items = {"Física", "Jurídica"};
  kind->ItemIndex = 0;
  kind->Text = "Física";
  std::vector<ui::Edit*> edits;
  for (int i = 0; i < 100; ++i) {
    auto* e = ui::make<ui::Edit>(form);
    e->Name = "edRule" + std::to_string(i);
    e->Hint = kRules[i % 10].hint;
    e->Text = kRules[i % 10].value;
    edits.push_back(e);
  }
  if (!toolkit::ov_FormValidate(form, false)) throw std::runtime_error("a rule failed");
  s.batch();

  auto time = [&](bool expected) {
    std::vector<double> times;
    size_t bytes = 0;
    for (int run = -1; run < runs; ++run) {
      const auto start = Clock::now();
      const bool passed = toolkit::ov_FormValidate(form, false);
      const std::string batch = s.batch();
      const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
      if (passed != expected) throw std::runtime_error("unexpected validation result");
      if (run >= 0) times.push_back(us);
      bytes = std::max(bytes, batch.size());
    }
    return std::pair{median(times), bytes};
  };
  const auto [passing, passingBytes] = time(true);
  edits[50]->Text = "";  // a blank name: one failing rule
  const auto [failing, failingBytes] = time(false);
  std::printf("medians of %d runs over 100 rules, in microseconds\n\n", runs);
  std::printf("| form | server time | bytes sent |\n|---|---:|---:|\n");
  std::printf("| every rule passes | %.0f | %zu |\n", passing, passingBytes);
  std::printf("| one rule fails | %.0f | %zu |\n", failing, failingBytes);
  return 0;
} catch (const std::exception& e) {
  std::fprintf(stderr, "validation_bench: %s\n", e.what());
  return 1;
}
