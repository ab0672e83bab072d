// Test forms of the service components: alerts, wait masks, uploads, cache
// files and downloads (TfrmTestServices), and a form that cannot be made, for
// the error page (TfrmTestServicesBroken). Registered by the test application.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/ui/CacheFiles.h"
#include "platform/ui/FileUpload.h"
#include "platform/ui/ScreenMask.h"
#include "platform/ui/ServerModule.h"
#include "platform/ui/Session.h"
#include "platform/ui/SweetAlert.h"
#include "tests/app/TestForms.h"

namespace testapp {

namespace {

using ui::ClassBuilder;

// Opening in binary mode keeps the bytes unchanged. The stream is checked only after the write, so
// this one test covers both a file that could not be opened and a failed write, and either throws.
void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path);
}

// The smallest valid PDF: one blank page, with its cross-reference table.
std::string tinyPdf() {
  // Each object's cross-reference entry is the current pdf.size() taken just before that object is
  // appended. The header "%PDF-1.4\n" is 9 bytes, so object 1's entry reads "0000000009 00000 n
  // \n".
  std::string pdf = "%PDF-1.4\n";
  const char* objects[] = {
      "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n",
      "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n",
      "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] >>\nendobj\n",
  };
  // The "0 4" subsection holds four entries: the free entry for object 0, then one entry per
  // object in the array.
  std::string xref = "xref\n0 4\n0000000000 65535 f \n";
  for (const char* object : objects) {
    // An entry is 20 characters (ten digits, space, five digits, space, "n", space, newline), so
    // 24 bytes leave room for the terminating NUL.
    char entry[24];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", pdf.size());
    xref += entry;
    pdf += object;
  }
  // Taken after all objects are appended, this offset is where the xref table starts, and
  // startxref must give it.
  size_t start = pdf.size();
  return pdf + xref + "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n" + std::to_string(start) +
         "\n%%EOF\n";
}

// Every handler here is bound by its string name in staticClassInfo. The components it touches are
// looked up by name on each use.
class TfrmTestServices : public ui::Form {
 public:
  using ui::Form::Form;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  // Without a server module, the texts are simply not set.
  void FormCreate(ui::Component*) {
    // What the runtime's connection bar says, sent with this very page.
    if (ui::ServerModule* sm = ui::serverModule())
      sm->setConnectionFailureRecovery({"Lost the server", "Trying again"});
  }
  void btnAlertInfoClick(ui::Component*) {
    // The alert component is shared with btnAlertAskClick, which turns the cancel button on, so
    // each handler sets it before Show.
    alert()->ShowCancelButton = false;
    alert()->Show("Saved", "<b>It</b> worked", ui::TAlertType::atSuccess);
  }
  void btnAlertAskClick(ui::Component*) {
    alert()->ShowCancelButton = true;
    alert()->Show("Proceed?", "Really <i>proceed</i>?", ui::TAlertType::atQuestion);
  }
  // An alert, and the focus asked for the edit to put right.
  void btnAlertFocusClick(ui::Component*) {
    alert()->ShowCancelButton = false;
    alert()->Show("Check", "The first field is wrong", ui::TAlertType::atWarning);
    // The focus is requested after Show, on the control named "edFirst".
    session()->setFocus(dynamic_cast<ui::Control*>(FindComponent("edFirst")));
  }
  void ovSweetAlertConfirm(ui::Component* sender) { result("confirmed by " + sender->Name); }
  // The dismiss reason comes from the event's "reason" parameter.
  void ovSweetAlertDismiss(ui::Component*, ui::EventArgs& args) {
    result("dismissed: " + args.param("reason"));
  }

  void btnSlowClick(ui::Component*) {
    // The sleep holds this request for a second before the result label changes.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    result("slow done");
  }
  void btnScreenMaskClick(ui::Component*) {
    ui::ShowScreenMask("Screen busy");
    // The flush sits between showing the mask and sleeping, so the mask is sent while the handler
    // still waits.
    session()->flush();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ui::HideScreenMask();
    result("screen done");
  }
  void btnFormMaskClick(ui::Component*) {
    // Same sequence as the screen mask, but it covers only this form.
    ui::ShowMask(*this, "Form busy");
    session()->flush();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ui::HideMask(*this);
    result("form done");
  }
  // The counter is pre-incremented, so the first click shows "pong 1".
  void btnPingClick(ui::Component*) { result("pong " + std::to_string(++pings_)); }

  void btnUploadClick(ui::Component*) {
    auto* upload = dynamic_cast<ui::FileUpload*>(FindComponent("upFile"));
    // The target folder must be set before Execute; it is rebuilt on every click from the module's
    // start path.
    upload->TargetFolder = ui::serverModule()->startPath() + "uploads/";
    upload->Execute();
  }
  void upFileCompleted(ui::Component*, ui::EventArgs& args) {
    // The completion event gives the stored path and the file's own name.
    result("stored " + args.param("path") + " from " + args.param("name"));
  }
  void btnDownloadClick(ui::Component*) {
    std::string path = ui::NewCacheFileName(".txt");
    writeFile(path, "downloaded text");
    // The name offered to the browser differs from the cache file's name and has non-ASCII
    // letters, sent with a UTF-8 charset.
    ui::SendFile(path, "Relatório de março.txt", "text/plain; charset=utf-8");
  }
  void btnPdfClick(ui::Component*) {
    std::string path = ui::NewCacheFileName("pdf");
    writeFile(path, tinyPdf());
    // The cache file's URL goes both to the frame and to the result label.
    std::string url = ui::CacheFileUrl(path);
    dynamic_cast<ui::URLFrame*>(FindComponent("urlPdf"))->URL = url;
    result(url);
  }

 private:
  ui::SweetAlert* alert() { return dynamic_cast<ui::SweetAlert*>(FindComponent("ovSweetAlert")); }
  void result(const std::string& text) {
    dynamic_cast<ui::Label*>(FindComponent("labResult"))->Caption = text;
  }
  // This counts clicks per form instance, starting at 0.
  int pings_ = 0;
};

const ui::ClassInfo& TfrmTestServices::staticClassInfo() {
  using T = TfrmTestServices;
  // The function-local static builds the class info once, on first call. Each handler string maps
  // to a member function.
  static const ui::ClassInfo info =
      ClassBuilder<T>("TfrmTestServices", &ui::Form::staticClassInfo())
          .definition("tests/app/untTestServices.form")
          .handler("FormCreate", &T::FormCreate)
          .handler("btnAlertInfoClick", &T::btnAlertInfoClick)
          .handler("btnAlertAskClick", &T::btnAlertAskClick)
          .handler("btnAlertFocusClick", &T::btnAlertFocusClick)
          .handler("ovSweetAlertConfirm", &T::ovSweetAlertConfirm)
          .handler("ovSweetAlertDismiss", &T::ovSweetAlertDismiss)
          .handler("btnSlowClick", &T::btnSlowClick)
          .handler("btnScreenMaskClick", &T::btnScreenMaskClick)
          .handler("btnFormMaskClick", &T::btnFormMaskClick)
          .handler("btnPingClick", &T::btnPingClick)
          .handler("btnUploadClick", &T::btnUploadClick)
          .handler("upFileCompleted", &T::upFileCompleted)
          .handler("btnDownloadClick", &T::btnDownloadClick)
          .handler("btnPdfClick", &T::btnPdfClick)
          .build();
  return info;
}

// Its creation fails, so the first page of the session is the error page.
class TfrmTestServicesBroken : public ui::Form {
 public:
  using ui::Form::Form;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  void FormCreate(ui::Component*) {
    ui::ServerModule* sm = ui::serverModule();
    // The messages are copied, changed and set back, so only the exception template changes.
    ui::ServerMessages messages = sm->serverMessages();
    messages.exceptionTemplate =
        "<!DOCTYPE html><html><body><p id=\"message\">[###message###]</p>"
        "<a id=\"restart\" href=\"[###url###]\">Restart</a></body></html>";
    sm->setServerMessages(messages);
    // The thrown message holds markup, an ampersand and quotes, for the error page to show.
    throw std::runtime_error("broken <b>form</b> & \"quotes\"");
  }
};

const ui::ClassInfo& TfrmTestServicesBroken::staticClassInfo() {
  using T = TfrmTestServicesBroken;
  static const ui::ClassInfo info =
      ClassBuilder<T>("TfrmTestServicesBroken", &ui::Form::staticClassInfo())
          .definition("tests/app/untTestServicesBroken.form")
          .handler("FormCreate", &T::FormCreate)
          .build();
  return info;
}

}  // namespace

// main calls this before it looks up the OV_TEST_MAIN class by name.
void registerTestServices() {
  ui::RegisterClass(TfrmTestServices::staticClassInfo());
  ui::RegisterClass(TfrmTestServicesBroken::staticClassInfo());
}

}  // namespace testapp
