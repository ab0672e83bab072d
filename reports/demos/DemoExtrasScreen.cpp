/*
 * Drives the extras demo frame, which has three parts. Typed text is drawn as a QR code into both
 * an image and a panel. A carousel slides numbered picture panels in and out, with iSlides
 * stepping one place between 1 and iSlideCount after each animation. A chat appends messages as
 * HTML to a frame, each message carrying escaped text and a timestamp in the session's date
 * format.
 */
#include "reports/demos/DemoExtrasScreen.h"

#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/base/Log.h"
#include "platform/base/Text.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Pickers.h"
#include "toolkit/AnimationScripts.h"
#include "toolkit/QrImage.h"

namespace reports {

namespace {

// The look of the chat's messages: bubbles with the picture beside them.
constexpr const char* kChatStyle =
    "<style>"
    ".direct-chat-msg{margin:0 6px "
    "10px}.direct-chat-msg::after{content:'';display:block;clear:both}"
    ".direct-chat-infos{font-size:12px;color:#777}.float-left{float:left}.float-right{float:right}"
    ".direct-chat-img{width:36px;height:36px;border-radius:50%;float:left}"
    ".direct-chat-msg.right .direct-chat-img{float:right}"
    ".direct-chat-text{margin:4px 0 0 46px;padding:6px 10px;border-radius:6px;background:#d2d6de;"
    "color:#444;white-space:pre-wrap;word-wrap:break-word}"
    ".direct-chat-msg.right .direct-chat-text{margin:4px 46px 0 0;background:#3c8dbc;color:#fff}"
    "</style>";

}  // namespace

const ui::ClassInfo& TfrmDEMO_EXTRAS::staticClassInfo() {
  using T = TfrmDEMO_EXTRAS;
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmDEMO_EXTRAS", &TfrmDemoFrame::staticClassInfo())
          .definition("reports/demos/DemoExtrasScreen.form")
          .handler("btnQrCodeClick", &T::btnQrCodeClick)
          .handler("btnNextClick", &T::btnNextClick)
          .handler("btnPriorClick", &T::btnPriorClick)
          .handler("btnAskClick", &T::btnAskClick)
          .handler("btnAnswerClick", &T::btnAnswerClick)
          .build();
  return info;
}

void TfrmDEMO_EXTRAS::btnQrCodeClick(ui::Component*) {
  const std::string text = part<ui::Edit>("edQrCodeLink").Text;
  // Text of whitespace alone counts as empty, so no code is drawn and a warning is shown instead.
  if (base::trim(text).empty()) {
    if (core::tdm_ov* dm = core::dm_ov())
      dm->ov_ShowWarning("Type the text of the QR code.", 360, 360);
    return;
  }
  // The same text goes to the image and to the panel. A throw from either call is logged under the
  // frame's name and reported as an error alert.
  try {
    toolkit::ov_QRCode(&part<ui::Image>("imgQrCode"), text, this);
    toolkit::ov_QRCode(&part<ui::Control>("paQrCode"), text, this);
  } catch (const std::exception& e) {
    base::logLine(">>> TfrmDEMO_EXTRAS: " + std::string(e.what()));
    if (core::tdm_ov* dm = core::dm_ov())
      dm->ov_ShowSweetAlertError("The text is too long for a QR code.");
  }
}

// Slides panel `from` out (to the left going forward, to the right going
// back) and panel `to` in at left 3, 350 ms each.
void TfrmDEMO_EXTRAS::slide(int from, int to, bool forward) {
  auto& out = part<ui::Control>(("paImg" + std::to_string(from)).c_str());
  auto& in = part<ui::Control>(("paImg" + std::to_string(to)).c_str());
  // Going forward, a panel 300 wide moves to left -303, just past the left edge; going back, it
  // moves to 303, off to the right.
  const int away = forward ? -out.Width - 3 : out.Width + 3;
  toolkit::ov_jQueryAnimate(&out, "left", std::to_string(away), "350", "", "", "", "", "", "");
  toolkit::ov_jQueryAnimate(&in, "left", "3", "350", "", "", "", "", "", "");
}

void TfrmDEMO_EXTRAS::btnNextClick(ui::Component*) {
  // At the last slide Next does nothing. The index is raised only after slide has used the old
  // value.
  if (iSlides >= iSlideCount) return;
  slide(iSlides, iSlides + 1, true);
  ++iSlides;
}

void TfrmDEMO_EXTRAS::btnPriorClick(ui::Component*) {
  // Slide 1 is the first one, so Prior stops there.
  if (iSlides <= 1) return;
  slide(iSlides, iSlides - 1, false);
  --iSlides;
}

std::string TfrmDEMO_EXTRAS::chatMessage(bool right, const std::string& name,
                                         const std::string& when, const std::string& picture,
                                         const std::string& alt, const std::string& text) {
  // A right-hand message puts the name on the right and the time on the left, and a left-hand
  // message does the reverse. Every text part is HTML-escaped.
  const char* nameSide = right ? "float-right" : "float-left";
  const char* timeSide = right ? "float-left" : "float-right";
  return std::string("<div class=\"direct-chat-msg") + (right ? " right" : "") + "\">" +
         "<div class=\"direct-chat-infos clearfix\">" + "<span class=\"direct-chat-name " +
         nameSide + "\">" + base::htmlEscape(name) + "</span>" +
         "<span class=\"direct-chat-timestamp " + timeSide + "\">" + base::htmlEscape(when) +
         "</span></div>" + "<img class=\"direct-chat-img\" src=\"" + base::htmlEscape(picture) +
         "\" alt=\"" + base::htmlEscape(alt) + "\">" + "<div class=\"direct-chat-text\">" +
         base::htmlEscape(text) + "</div></div>";
}

void TfrmDEMO_EXTRAS::addChat(bool right) {
  auto& edit = part<ui::Edit>("edMsg");
  auto& chat = part<ui::HTMLFrame>("hfChat");
  std::string format = "dd/MM/yyyy";
  if (const core::Tmm* m = core::mm()) format = m->FormatSettings.ShortDateFormat;
  // The timestamp uses the session's short date format, or dd/MM/yyyy when there is no main
  // module, followed by HH:mm:ss.
  const std::string when = ui::formatDateTime(ui::nowDateTime(), format + " HH:mm:ss");
  std::string html = chat.HTML;
  // The style block goes in only while the frame is empty, so it appears once, ahead of all
  // messages.
  if (html.empty()) html = kChatStyle;
  html += "\r\n";
  html += right ? chatMessage(true, "Orventa", when, "files/images/avatar_12.png", "func image",
                              edit.Text)
                : chatMessage(false, "Tomas Vereck", when, "files/images/avatar_8.png", "cli image",
                              edit.Text);
  chat.HTML = html;
  // The edit is cleared after each message, even when it was empty.
  edit.Text = "";
}

// Ask adds a right-hand message and Answer a left-hand one, both taken from the same edit.
void TfrmDEMO_EXTRAS::btnAskClick(ui::Component*) {
  addChat(true);
}

void TfrmDEMO_EXTRAS::btnAnswerClick(ui::Component*) {
  addChat(false);
}

}  // namespace reports
