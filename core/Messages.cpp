// Messages, questions, input boxes, alerts and toasts of the service data
// module: the message form for reports and questions once the user is
// logged in, an alert for errors before that and for validation and
// database failures, a toast for short notices.
//
// A question and an input box block their caller until the user answered
// (the session main module runs synchronous dialogs); every other message
// returns at once and stays on screen until the user closes it.
#include "core/Messages.h"

#include <array>
#include <stdexcept>

#include "core/HtmlText.h"
#include "core/InputBoxForm.h"
#include "core/MainModule.h"
#include "core/MessageForm.h"
#include "core/ServiceDataModule.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/Text.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/ScreenMask.h"
#include "platform/ui/ServerModule.h"
#include "platform/ui/Session.h"
#include "platform/ui/SweetAlert.h"

namespace core {

namespace {

// The five message types that have an icon; the file name comes from this
// list, never from the caller's text.
constexpr std::array<std::string_view, 5> kIconTypes = {"warning", "info", "success", "error",
                                                        "question"};
// The toast library's calls.
constexpr std::array<std::string_view, 4> kToastTypes = {"success", "info", "warning", "error"};

// The toast sounds' folder as the page sees it; ov_ToasterScript appends the type's folder and
// "1.mp3", so a success toast plays files/js/toasty/dist/sounds/success/1.mp3.
constexpr const char* kSoundsFolder = "files/js/toasty/dist/sounds/";

// Built from the server module's files folder; with no server module the path is just
// "images/messages/".
std::string messagesPictureFolder() {
  ui::ServerModule* server = ui::serverModule();
  return (server ? server->filesFolderPath() : std::string()) + "images" + "/" + "messages" + "/";
}

// Writes the message type's layout and the icon into the message form.
void applyLayout(TfrmMessage& form, const MessageTypeLayout& layout) {
  form.btnTicket().Caption = layout.ticketCaption;
  form.btnOk().Caption = layout.okCaption;
  form.btnNo().Visible = layout.showNo;
  form.btnTicket().Visible = layout.showTicket;
  // The No caption is written only when the button is shown, so a hidden No button keeps whatever
  // caption it held before.
  if (layout.showNo) form.btnNo().Caption = layout.noCaption;
  // Every type sets okHint, but only error and question set noHint, so for the other types the No
  // button keeps its earlier hint.
  if (!layout.okHint.empty()) form.btnOk().Hint = layout.okHint;
  if (!layout.noHint.empty()) form.btnNo().Hint = layout.noHint;
  // The title passes through ov_SafeHtml because the label shows HTML; the error title, for
  // instance, is built around the session's MSG_ERROR text.
  form.labTitleForm().Caption = ov_SafeHtml(layout.title);
  // A type outside the icon list clears the picture's Url, so the icon of an earlier message does
  // not remain.
  if (layout.iconFile.empty())
    form.imgTipo().Url.clear();
  else
    form.imgTipo().LoadFromFile(messagesPictureFolder() + layout.iconFile);
}

}  // namespace

// ---- the rules ----

MessageTypeLayout messageTypeLayout(const Tmm& m, std::string_view pTipo) {
  // Starts with the defaults every type shares: the ticket caption, an OK caption and a green
  // centred OK hint. The branches below override only what differs, so an unlisted type, "Warning"
  // included since the comparison is exact, keeps these with an empty title.
  MessageTypeLayout layout;
  layout.ticketCaption = m.MSG_OPEN_TICKET;
  layout.okCaption = m.MSG_OK;
  layout.okHint = "[[cls:ButtonGreen|center:parent x]]";
  if (pTipo == "warning") {
    layout.title = m.MSG_WARNING;
  } else if (pTipo == "info") {
    layout.title = m.MSG_INFO;
  } else if (pTipo == "success") {
    layout.title = m.MSG_SUCCESS;
  } else if (pTipo == "error") {
    // Error gets Continue (blue), Cancel (red) and the ticket button, under the title "Ops! " +
    // MSG_ERROR + "...".
    layout.title = "Ops! " + m.MSG_ERROR + "...";
    layout.showNo = layout.showTicket = true;
    layout.okCaption = m.MSG_CONTINUE;
    layout.noCaption = m.MSG_CANCEL;
    layout.okHint = "[[cls:ButtonBlue]]";
    layout.noHint = "[[cls:ButtonRed]]";
  } else if (pTipo == "question") {
    layout.title = m.MSG_CONFIRM;
    layout.showNo = true;
    layout.okCaption = m.MSG_YES;
    layout.noCaption = m.MSG_NO;
    // No is placed from the centre and OK is aligned against btnNo, so the two stay a pair.
    layout.noHint = "[[cls:ButtonRed|center:parent x:-95]]";
    layout.okHint = "[[cls:ButtonGreen|align:btnNo r:10]]";
    // Only a question waits: ov_ShowMessage then calls the blocking ShowModal so the caller can
    // read the answer.
    layout.waits = true;
  }
  // The file name is built from the list entry, so only these five names can reach the picture
  // path; "error" gives error.png.
  for (std::string_view type : kIconTypes)
    if (type == pTipo) layout.iconFile = std::string(type) + ".png";
  return layout;
}

// Maps the type text to an alert kind; anything unmatched, an empty type included, falls to
// atSuccess.
ui::TAlertType alertTypeOf(std::string_view pType) {
  if (pType == "info") return ui::TAlertType::atInfo;
  if (pType == "warning") return ui::TAlertType::atWarning;
  if (pType == "error") return ui::TAlertType::atError;
  if (pType == "question") return ui::TAlertType::atQuestion;
  return ui::TAlertType::atSuccess;
}

std::string crlfToBr(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Only the CR LF pair becomes <br>, and the extra ++i consumes both characters. A lone CR or
    // LF is copied unchanged, so "a\r\nb\nc" gives "a<br>b\nc".
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += "<br>";
      ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

std::string messageFrameHtml(std::string_view pMessage, bool rightAligned) {
  // The message goes through ov_SafeHtml first and through crlfToBr last, so the <br> tags are
  // added after escaping and do not depend on what it keeps.
  std::string message = crlfToBr("<div class=\"centerTxt\">" + ov_SafeHtml(pMessage) + "</div>");
  // The style lines are joined with CR LF after crlfToBr has already run, so these breaks stay
  // plain line breaks in the style.
  const char* lines[] = {"<style>",
                         ".centerTxt{",
                         rightAligned ? "  text-align: right;" : "  text-align: center;",
                         "  font-size: 18px;",
                         "  color: black;",
                         "}",
                         "</style>"};
  std::string html;
  for (const char* line : lines) html += std::string(line) + "\r\n";
  return html + message;
}

std::string ov_ToasterScript(std::string_view pType, std::string_view pMessage, bool pSound,
                             std::string_view pTransition, int pDuration) {
  // Types outside the library's four calls return an empty script, which ov_ShowToaster logs and
  // drops; "question" is one such type.
  bool known = false;
  for (std::string_view type : kToastTypes) known = known || type == pType;
  if (!known) return {};
  const std::string type(pType);
  // The duration goes in as a number. The sound path, transition and message are encoded by
  // base::jsonString, while the type is used as it stands only after it matched the list, since it
  // becomes the method name in toast.<type>(...).
  std::string script =
      "var toast = new Toasty({     progressBar: true,     duration: " + std::to_string(pDuration) +
      ", ";
  // With sound on, only the toast's own type is listed, e.g. success:
  // "files/js/toasty/dist/sounds/success/1.mp3".
  if (pSound)
    script +=
        "    enableSounds: true, "
        "    sounds: { "
        "         " +
        type + ": " + base::jsonString(kSoundsFolder + type + "/1.mp3") +
        ", "
        "     } ";
  else
    script += "    enableSounds: false ";
  script += "   }); ";
  script += "toast.transition(" + base::jsonString(pTransition) + ");";
  script += "toast." + type + "(" + base::jsonString(pMessage) + ");";
  return script;
}

// Each listed language gets a fixed text; ltpt_PT, lten_US, lten_GB and any other value take the
// English default.
std::string appTerminatedText(TOVLanguagesType lang) {
  switch (lang) {
    case ltpt_BR:
      return "Aplicação foi Encerrada!";
    case ltes_ES:
      return "¡La aplicación ha sido cerrada!";
    case ltfr_FR:
      return "L'application a été terminée !";
    case ltde_DE:
      return "Anwendung wurde beendet!";
    case ltit_IT:
      return "L\\'applicazione è stata terminata!";
    case lttr_TR:
      return "Uygulama sonlandırıldı!";
    case ltru_RU:
      return "Приложение было закрыто!";
    case ltar_SA:
      return "تم إنهاء التطبيق!";
    default:
      return "Application has been Terminated!";
  }
}

// Both sides are lower-cased and the restart text is searched inside the caption, so "Cancel and
// Restart" matches "restart". An empty text would match every caption through find, hence the
// early false.
bool noButtonEndsSession(std::string_view noCaption, std::string_view restartText) {
  if (restartText.empty()) return false;
  return ov_LowerText(noCaption).find(ov_LowerText(restartText)) != std::string::npos;
}

// Shows the result as a browser alert, e.g. "callback: 1"; with no current session it does
// nothing, and the sender is not used.
void ov_RecordDeleteCallBack(ui::Component*, int AResult) {
  if (ui::Session* s = ui::Session::current())
    s->addScript("alert(" + base::jsonString("callback: " + std::to_string(AResult)) + ");");
}

// ---- the message form ----

void tdm_ov::ov_ShowMessage(const std::string& pMessage, const std::string& pTipo, int pWidth,
                            int pHeight) {
  // Any mask on the session's form named MainForm (compared case-insensitively) is hidden before
  // the message appears.
  Tmm& m = mainModule();
  if (ui::Session* s = session())
    for (const auto& root : s->roots())
      if (auto* main = dynamic_cast<ui::Form*>(root.get());
          main && base::iequals(main->Name, "MainForm"))
        ui::HideMask(*main);

  MessageTypeLayout layout = messageTypeLayout(m, pTipo);
  // Before login an error goes to an alert instead of the message form; with no sender the alert
  // uses the module's own UniSweetAlert and focuses nothing.
  if (pTipo == "error" && !m.varB_LoginProcessed) {
    ov_ShowSweetAlert(layout.title, pMessage, pTipo, nullptr, "", "");
    return;
  }

  // The form takes the caller's width and height, and the layout is applied before the HTML is
  // set.
  TfrmMessage& form = *frmMessage();
  form.Width = pWidth;
  form.Height = pHeight;
  applyLayout(form, layout);
  ui::HTMLFrame& memo = form.memoMensagem();
  std::string alignment;
  // The text is right-aligned only when the frame has an Alignment property that reads as
  // taRightJustify; a missing or unreadable property centres it.
  bool rightAligned = memo.hasProperty("Alignment") &&
                      ui::propToString(memo.getProperty("Alignment"), alignment) &&
                      alignment == "taRightJustify";
  memo.HTML = messageFrameHtml(pMessage, rightAligned);

  // A question blocks in ShowModal until the user answers; every other type passes an empty
  // callback, so the call returns at once and the form stays until it is closed.
  if (layout.waits)
    form.ShowModal();
  else
    form.ShowModal([](int) {});
}

// Each wrapper passes its fixed type to ov_ShowMessage; only ov_ShowYesNo waits for the answer.
void tdm_ov::ov_ShowYesNo(const std::string& pMessage, int pWidth, int pHeight) {
  ov_ShowMessage(pMessage, "question", pWidth, pHeight);
}
void tdm_ov::ov_ShowSuccess(const std::string& pMessage, int pWidth, int pHeight) {
  ov_ShowMessage(pMessage, "success", pWidth, pHeight);
}
void tdm_ov::ov_ShowInfo(const std::string& pMessage, int pWidth, int pHeight) {
  ov_ShowMessage(pMessage, "info", pWidth, pHeight);
}
void tdm_ov::ov_ShowWarning(const std::string& pMessage, int pWidth, int pHeight) {
  ov_ShowMessage(pMessage, "warning", pWidth, pHeight);
}
void tdm_ov::ov_ShowError(const std::string& pMessage, int pWidth, int pHeight) {
  ov_ShowMessage(pMessage, "error", pWidth, pHeight);
}

// ---- the input box ----

void tdm_ov::ov_ShowInputBox(const std::string& pTitle, const std::string& pLab1,
                             const std::string& pEd1, const std::string& pLab2,
                             const std::string& pEd2, bool bIsPassword) {
  Tmm& m = mainModule();
  // The three results are cleared before the form is shown, so nothing from an earlier box remains
  // in them.
  m.varC_InputBox_Result1.clear();
  m.varC_InputBox_Result2.clear();
  m.varC_InputBox_Result3.clear();

  TfrmInputBox& form = *frmInputBox();
  form.imgTipo().LoadFromFile(messagesPictureFolder() + "question.png");
  form.labTitleForm().Caption = ov_SafeHtml(pTitle);
  form.lab1().Caption = pLab1;
  form.ed1().EmptyText = pEd1;
  // The second label and edit appear only when pLab2 is not empty; the edit follows the label's
  // visibility.
  form.lab2().Visible = !pLab2.empty();
  form.lab2().Caption = pLab2;
  form.ed2().EmptyText = pEd2;
  form.ed2().Visible = form.lab2().Visible;
  // The last edit shown is the one that may be masked.
  ui::Edit& masked = form.ed2().Visible ? form.ed2() : form.ed1();
  // With one edit the mask goes on ed1, with two only on ed2; an empty PasswordChar shows the text
  // plainly.
  masked.PasswordChar = bIsPassword ? "*" : "";
  form.btnOk().Caption = m.MSG_OK;
  form.btnNo().Caption = m.MSG_NO;
  form.btnNo().Hint = "[[cls:ButtonRed|center:parent x:-95]]";
  form.btnOk().Hint = "[[cls:ButtonGreen|align:btnNo r:10]]";
  // Called without a callback, as a question is, so it blocks until the box is closed.
  form.ShowModal();
}

// ---- alerts ----

bool tdm_ov::ov_ShowSweetAlert(const std::string& pTitle, const std::string& pText,
                               const std::string& pType, ui::Component* pFormSender,
                               const std::string& pControlFocusConfirm,
                               const std::string& pControlFocusDismiss) {
  // With a sender, the focus targets and the alert component are found by name on the sender's
  // form; without one, the module's UniSweetAlert is used and no control gets the focus.
  if (pFormSender) {
    auto control = [&](const std::string& name) {
      // An empty name means no target, and a name that finds nothing or finds a non-control also
      // gives null.
      return name.empty() ? nullptr : dynamic_cast<ui::Control*>(pFormSender->FindComponent(name));
    };
    oSweetAlertFocus_Confirm = control(pControlFocusConfirm);
    // The alert has no cancel button: Escape or its close mark acknowledge
    // it as Ok does, and lead to the same control unless told otherwise.
    oSweetAlertFocus_Dismiss =
        control(pControlFocusDismiss.empty() ? pControlFocusConfirm : pControlFocusDismiss);
    // The sender's form must carry a SweetAlert named ovSweetAlert; otherwise an error message
    // names the form (its name cut at the first "__") and EAbort stops the caller.
    oSweetAlert = dynamic_cast<ui::SweetAlert*>(pFormSender->FindComponent("ovSweetAlert"));
    if (!oSweetAlert) {
      const std::string& name = pFormSender->Name;
      ov_ShowError(
          "ov_ShowSweetAlert Param Error:<br> Put one uniSweetAlert component( named "
          "ovSweetAlert ) on " +
              name.substr(0, name.find("__")),
          360, 360);
      throw ui::EAbort();
    }
    // Each alert focuses its own target, found again by its id when the
    // answer comes: another alert may have been shown meanwhile, and the
    // target's form may be gone.
    auto target = [this](int id) {
      ui::Session* s = session();
      return s && id ? dynamic_cast<ui::Control*>(s->findById(id)) : nullptr;
    };
    // Only ids are captured, with 0 for no target, which target() turns back into null.
    int confirmId = oSweetAlertFocus_Confirm ? oSweetAlertFocus_Confirm->id() : 0;
    // Assigning the event replaces the handler an earlier alert set on the same component, so the
    // handlers always carry this alert's ids.
    oSweetAlert->event("OnConfirm") = [this, target, confirmId](ui::Component& sender,
                                                                ui::EventArgs&) {
      oSweetAlertFocus_Confirm = target(confirmId);
      UniSweetAlertConfirm(&sender);
    };
    // Dismissing moves the focus to this alert's dismiss target, when it
    // has one, as confirming does to its confirm target.
    int dismissId = oSweetAlertFocus_Dismiss ? oSweetAlertFocus_Dismiss->id() : 0;
    oSweetAlert->event("OnDismiss") = [this, target, dismissId](ui::Component& sender,
                                                                ui::EventArgs& args) {
      oSweetAlertFocus_Dismiss = target(dismissId);
      UniSweetAlertDismiss(&sender, args);
    };
  } else {
    oSweetAlertFocus_Confirm = nullptr;
    oSweetAlertFocus_Dismiss = nullptr;
    oSweetAlert = UniSweetAlert;
  }
  // Reached when the module itself has no UniSweetAlert.
  if (!oSweetAlert) throw std::logic_error("the service data module has no alert component");

  std::string text = pText;
  // Every apostrophe is removed from the text before escaping, so "don't" shows as "dont"; the
  // title keeps its apostrophes.
  std::erase(text, '\'');
  Tmm& m = mainModule();
  ui::SweetAlert& alert = *oSweetAlert;
  alert.Title = pTitle;
  alert.Text = ov_SafeHtml(text);
  // Fixed at 360 wide. Escape closes it but an outside click does not, and only the confirm and
  // close buttons show, so the cancel caption is set but not displayed.
  alert.Width = 360;
  alert.AlertType = alertTypeOf(pType);
  alert.AllowEscapeKey = true;
  alert.AllowOutsideClick = false;
  alert.ConfirmButtonText = m.MSG_OK;
  alert.CancelButtonText = m.MSG_CANCEL;
  alert.ShowCancelButton = false;
  alert.ShowCloseButton = true;
  // The focus targets are passed by id, with 0 for none.
  alert.FocusOnConfirm = oSweetAlertFocus_Confirm ? oSweetAlertFocus_Confirm->id() : 0;
  alert.FocusOnDismiss = oSweetAlertFocus_Dismiss ? oSweetAlertFocus_Dismiss->id() : 0;
  alert.Show();
  return true;
}

void tdm_ov::ov_ShowSweetAlertSuccess(const std::string& pMessage) {
  ov_ShowSweetAlert(mainModule().MSG_SUCCESS, pMessage, "success", nullptr, "", "");
}
void tdm_ov::ov_ShowSweetAlertWarning(const std::string& pMessage) {
  ov_ShowSweetAlert(mainModule().MSG_WARNING, pMessage, "warning", nullptr, "", "");
}
void tdm_ov::ov_ShowSweetAlertError(const std::string& pMessage) {
  ov_ShowSweetAlert(mainModule().MSG_ERROR, pMessage, "error", nullptr, "", "");
}
void tdm_ov::ov_ShowSweetAlertInfo(const std::string& pMessage) {
  ov_ShowSweetAlert(mainModule().MSG_INFO, pMessage, "info", nullptr, "", "");
}
void tdm_ov::ov_ShowSweetAlertSimple(const std::string& pMessage) {
  // CR LF pairs become <br> before the info alert, and the text still passes ov_SafeHtml in
  // ov_ShowSweetAlert.
  ov_ShowSweetAlertInfo(crlfToBr(pMessage));
}

bool tdm_ov::ov_ShowSweetAlertQuestion(const std::string&, const std::string&, const std::string&) {
  // Nothing calls it: alerts do not wait, so a question that needs its
  // answer is ov_ShowYesNo. It answers yes without asking.
  return true;
}

// ---- toasts ----

void tdm_ov::ov_ShowToaster(const std::string& pType, const std::string& pMessage, bool pSound,
                            const std::string& pTransition, int pDuration) {
  std::string script = ov_ToasterScript(pType, pMessage, pSound, pTransition, pDuration);
  // An unknown type only writes a log line; no toast and no error reaches the user.
  if (script.empty()) {
    base::logLine(">>> ov_ShowToaster: no toast of type " + pType);
    return;
  }
  // The script is sent to the page only when there is a session.
  if (ui::Session* s = session()) s->addScript(std::move(script));
}

}  // namespace core
