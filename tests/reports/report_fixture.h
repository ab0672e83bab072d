// A session over the product's SQLite database (schema and seed), the
// report classes registered, and helpers that read a PDF back through
// poppler's command-line tools.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/EmbeddedDatabase.h"
#include "records/frame/BaseRecordFrame.h"
#include "reports/print/BaseReportDefault.h"
#include "tests/core/core_session_fixture.h"

namespace reports {

inline std::string readWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// What a command wrote on its standard output.
inline std::string commandOutput(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    ::pclose(pipe);
  }
  return out;
}

// The text of a PDF's pages (all, or first to last), its layout kept or,
// raw, in the order it was drawn (letter-spaced words keep their blanks).
inline std::string pdfText(const std::filesystem::path& pdf, int first = 0, int last = 0,
                           bool raw = false) {
  std::string range = raw ? " -raw" : " -layout";
  if (first > 0) range += " -f " + std::to_string(first) + " -l " + std::to_string(last);
  return commandOutput("timeout 60 pdftotext -enc UTF-8" + range + " '" + pdf.string() + "' -");
}

// Runs of blanks and line ends read as one blank.
inline std::string squeezed(const std::string& text) {
  std::string out;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f';
    if (blank && (out.empty() || out.back() == ' ')) continue;
    out += blank ? ' ' : c;
  }
  return out;
}

inline int pdfPages(const std::filesystem::path& pdf) {
  const std::string info = commandOutput("timeout 60 pdfinfo '" + pdf.string() + "'");
  const auto at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

class ReportSessionTest : public core::CoreSessionTest {
 protected:
  static void SetUpTestSuite() {
    CoreSessionTest::SetUpTestSuite();
    records::registerRecordFrames();
    registerReportForms();
  }

  void SetUp() override {
    CoreSessionTest::SetUp();
    m_->CONFIG_DATABASE_FIREDAC = "SQLITE";
    m_->CONFIG_DATABASE_NAME = (folder_ / "reports.sqlite").string();
    m_->varC_CompanyName = "EMPRESA EXEMPLO LTDA";
    m_->varI_Code_Company = 1;
    ASSERT_TRUE(dm_->ov_ProcessFirstConnection(false));
    m_->SQLConn.StartTransaction();
    for (const char* script : {"schema.sql", "seed.sql"})
      for (const std::string& statement : core::splitSqlScript(
               readWholeFile(std::filesystem::path(OV_SOURCE_DIR) / "db/sqlite" / script)))
        m_->SQLConn.ExecSQL(statement);
    m_->SQLConn.Commit();
  }

  std::filesystem::path pdfPath(const std::string& name) const { return folder_ / (name + ".pdf"); }

  // With OV_KEEP_REPORTS naming a folder, a copy of the file goes there for
  // a person to look at.
  static void keepForLooking(const std::filesystem::path& file) {
    if (const char* folder = std::getenv("OV_KEEP_REPORTS"); folder && *folder) {
      std::error_code ignored;
      std::filesystem::copy_file(file, std::filesystem::path(folder) / file.filename(),
                                 std::filesystem::copy_options::overwrite_existing, ignored);
    }
  }
};

}  // namespace reports
