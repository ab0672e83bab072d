/*
 * Turns a JSON object typed into the mmArgs memo into one ov_MailSend call and writes "true" or
 * "false" with a running send count to labResult; the ping button keeps its own count in labPing.
 */
#include "tests/coreapp/MailForm.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/ui/Controls.h"
#include "tests/coreapp/FindControl.h"
#include "toolkit/MailSend.h"

namespace coreapp {

const ui::ClassInfo& TfrmCoreMail::staticClassInfo() {
  using T = TfrmCoreMail;
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmCoreMail", &ui::Form::staticClassInfo())
          .definition("tests/coreapp/untCoreMail.form")
          .handler("btnSendClick", &T::btnSendClick)
          .handler("btnPingClick", &T::btnPingClick)
          .build();
  return info;
}

[[maybe_unused]] const bool registered = (ui::RegisterClass(TfrmCoreMail::staticClassInfo()), true);

void TfrmCoreMail::btnSendClick(ui::Component*) {
  // Invalid JSON makes parse throw before anything is sent, leaving labResult and the send count
  // unchanged.
  const auto args = nlohmann::json::parse(findControl<ui::Memo>(*this, "mmArgs").Text);
  // value() falls back to an empty string or false for a missing key, but throws when the key
  // holds another type.
  auto text = [&](const char* name) { return args.value(name, std::string()); };
  auto flag = [&](const char* name) { return args.value(name, false); };
  const bool sent =
      toolkit::ov_MailSend(text("user"), text("password"), text("host"), text("port"),
                           text("fromName"), text("fromEmail"), text("to"), text("bcc"),
                           text("subject"), args.value("body", std::vector<std::string>()),
                           flag("tls"), flag("ssl"), flag("html"), text("attach"));
  // Counts only calls that returned: a failed second send after a good first shows "false 2".
  findControl<ui::Label>(*this, "labResult").Caption =
      std::string(sent ? "true" : "false") + " " + std::to_string(++sends_);
}

void TfrmCoreMail::btnPingClick(ui::Component*) {
  findControl<ui::Label>(*this, "labPing").Caption = "pong " + std::to_string(++pings_);
}

}  // namespace coreapp
