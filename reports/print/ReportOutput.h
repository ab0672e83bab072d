// What the screens do with report forms: prepare one for the calling screen
// (title, company block or none, green bar), print it into a PDF file of the
// session's cache, show that PDF in a URL frame, or send it as a download.
//
// A report form is any component that owns a TRLReport named RLReport; the
// form's data source dsMaster reads the form's query sqlMaster.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/report/ReportRenderer.h"

namespace ui {
class Component;
class URLFrame;
}  // namespace ui

namespace report {
class TRLReport;
}

namespace reports {

// The report form's RLReport; throws report::ReportError when it has none.
report::TRLReport& reportOf(ui::Component& reportForm);

// No progress display, no print dialog and the report hidden: it is only
// ever printed into files. filterName names the form's PDF filter.
report::TRLReport& ov_fortesReportQuiet(ui::Component& reportForm, const char* filterName);

// Prepares a report form for the calling screen: product name and site in
// the footer, the chosen model's caption as title, the session's company
// with its legal name, CNPJ, address, e-mail, site and phone,
// the company block shrunk away when the screen's "Sem Cabeçalho" is
// ticked, alternate-row shading of the detail bands as its "Zebrado" says.
void ov_fortesReportHeader(ui::Component* pFrame, ui::Component* pReportForm);

// Prints the report form into the file at path with the session's number
// and date formats (report::printToPdf's errors go on).
report::PrintFacts ov_fortesReportPrint(ui::Component& reportForm, const std::string& path);

// Prints the report form into a new PDF file of the session's cache and
// shows it in the URL frame; returns the file's address.
std::string ov_fortesReportShowPDF(ui::Component& reportForm, ui::URLFrame& frame);

// Sends the report form's PDF to the browser as a download named after the
// form and the moment: "<name>_yyyymmdd_hhmmss.pdf". Each download is a file
// of its own, so two in the same second never overwrite each other.
void ov_fortesReportSavePDF(ui::Component* pFrame, ui::Component* pReportForm);

// Runs making under the page's wait mask with message; the mask goes
// when making ends, also when it fails. A failure is shown to the user and
// logged; false then.
bool ov_fortesReportUnderMask(std::string_view message, const std::function<void()>& making);

// The download's name for a form name at a moment (a date-time number).
std::string reportDownloadName(const std::string& formName, double moment);

}  // namespace reports
