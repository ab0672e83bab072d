// Printing a band report to a PDF file, or to PNG pictures of its pages.
//
// The report's data set is walked twice from its first row: a layout pass
// that only adds up band heights finds the page count (the "last page
// number" texts need it), then the drawing pass writes each page to the
// file as soon as it is full, through cairo's PDF surface (or one picture
// surface, written out per page) with pango for the text. Nothing of a finished page stays in memory, so memory does not
// grow with the row count. The data set is left on its first row.
#pragma once

#include <stdexcept>
#include <string>

namespace report {

class TRLReport;

// A report that could not be printed: the file could not be written, a
// before-print handler failed. The message says why, for the user.
class ReportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct PrintFacts {
  int pages = 0;
  long long rows = 0;
};

// Prints the report into the PDF file at path (made or replaced). Throws
// ReportError; a handler's own exception goes on as it was thrown, after the
// file was closed and removed.
PrintFacts printToPdf(TRLReport& report, const std::string& path);

// Prints the report's pages as PNG pictures "<stem>-1.png", "<stem>-2.png",
// ... on white, scale times the page's size in screen pixels (96 per inch),
// for browsers that show no PDF inside a page. Throws as printToPdf does.
PrintFacts printToPngPages(TRLReport& report, const std::string& stem, double scale);

}  // namespace report
