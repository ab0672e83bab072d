// The message family's rules on their own: what each message type shows,
// the alert kind of a type, the toast script, the bare and the safe form of
// HTML texts, the session-end text and the restart word of the No button;
// and the dialog forms as their definitions make them, with the placement
// they give their buttons without the toolkit's layout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GenericModalForm.h"
#include "core/HtmlText.h"
#include "core/InputBoxForm.h"
#include "core/MainModule.h"
#include "core/MessageForm.h"
#include "core/Messages.h"
#include "platform/ui/Controls.h"
#include "platform/ui/FormLoader.h"
#include "platform/ui/SweetAlert.h"
#include "platform/ui/Timer.h"

namespace core {
namespace {

// Session texts that tell every field apart.
void fillTexts(Tmm& m) {
  // Each text is unique, so a layout that takes the wrong field shows in the expected values; the
  // error title "Ops! E..." is built around MSG_ERROR.
  m.MSG_WARNING = "W";
  m.MSG_INFO = "I";
  m.MSG_SUCCESS = "S";
  m.MSG_ERROR = "E";
  m.MSG_CONFIRM = "C";
  m.MSG_OK = "ok";
  m.MSG_YES = "yes";
  m.MSG_NO = "no";
  m.MSG_CANCEL = "cancel";
  m.MSG_CONTINUE = "continue";
  m.MSG_OPEN_TICKET = "ticket";
}

// Expected members in order: title, showNo, showTicket, okCaption, noCaption, ticketCaption,
// okHint, noHint, waits, iconFile. Only "error" and "question" show a No button, the error OK
// button reads MSG_CONTINUE, and "question" alone waits. An unknown type keeps the plain layout
// with an empty title and no icon.
TEST(MessageTypes, EachTypeHasItsTitleButtonsHintsAndIcon) {
  struct Case {
    const char* type;
    MessageTypeLayout expected;
  };
  // The OK hint of warning, info, success and every unknown type.
  const std::string okCentred = "[[cls:ButtonGreen|center:parent x]]";
  const Case cases[] = {
      {"warning", {"W", false, false, "ok", "", "ticket", okCentred, "", false, "warning.png"}},
      {"info", {"I", false, false, "ok", "", "ticket", okCentred, "", false, "info.png"}},
      {"success", {"S", false, false, "ok", "", "ticket", okCentred, "", false, "success.png"}},
      {"error",
       {"Ops! E...", true, true, "continue", "cancel", "ticket", "[[cls:ButtonBlue]]",
        "[[cls:ButtonRed]]", false, "error.png"}},
      {"question",
       {"C", true, false, "yes", "no", "ticket", "[[cls:ButtonGreen|align:btnNo r:10]]",
        "[[cls:ButtonRed|center:parent x:-95]]", true, "question.png"}},
      // Compared exactly: anything else is a plain message without a picture,
      // and no caller's text becomes a file name.
      {"Error", {"", false, false, "ok", "", "ticket", okCentred, "", false, ""}},
      {"../../secret", {"", false, false, "ok", "", "ticket", okCentred, "", false, ""}},
      {"", {"", false, false, "ok", "", "ticket", okCentred, "", false, ""}},
  };
  Tmm m(nullptr);
  fillTexts(m);
  // Members are checked one at a time so a failure names both the member and the type.
  for (const Case& c : cases) {
    MessageTypeLayout got = messageTypeLayout(m, c.type);
    const MessageTypeLayout& e = c.expected;
    EXPECT_EQ(got.title, e.title) << c.type;
    EXPECT_EQ(got.showNo, e.showNo) << c.type;
    EXPECT_EQ(got.showTicket, e.showTicket) << c.type;
    EXPECT_EQ(got.okCaption, e.okCaption) << c.type;
    EXPECT_EQ(got.noCaption, e.noCaption) << c.type;
    EXPECT_EQ(got.ticketCaption, e.ticketCaption) << c.type;
    EXPECT_EQ(got.okHint, e.okHint) << c.type;
    EXPECT_EQ(got.noHint, e.noHint) << c.type;
    EXPECT_EQ(got.waits, e.waits) << c.type;
    EXPECT_EQ(got.iconFile, e.iconFile) << c.type;
  }
}

TEST(MessageTypes, AlertKindOfEachType) {
  using ui::TAlertType;
  // Only the five exact lowercase names map to their kinds; "danger", "INFO" and the empty text
  // all fall to atSuccess.
  const std::vector<std::pair<const char*, TAlertType>> cases = {
      {"success", TAlertType::atSuccess},   {"info", TAlertType::atInfo},
      {"warning", TAlertType::atWarning},   {"error", TAlertType::atError},
      {"question", TAlertType::atQuestion}, {"danger", TAlertType::atSuccess},
      {"INFO", TAlertType::atSuccess},      {"", TAlertType::atSuccess},
  };
  for (const auto& [type, kind] : cases) EXPECT_EQ(alertTypeOf(type), kind) << type;
}

TEST(MessageText, LineBreaksAndTheFrameStyle) {
  // Only the "\r\n" pair becomes "<br>"; a lone "\n" or a lone "\r" stays as it is.
  EXPECT_EQ(crlfToBr("a\r\nb\nc\rd\r\n"), "a<br>b\nc\rd<br>");
  const std::string centred = messageFrameHtml("one\r\ntwo", false);
  EXPECT_EQ(centred,
            "<style>\r\n.centerTxt{\r\n  text-align: center;\r\n  font-size: 18px;\r\n"
            "  color: black;\r\n}\r\n</style>\r\n<div class=\"centerTxt\">one<br>two</div>");
  // The second argument switches the frame's text alignment from center to right.
  EXPECT_NE(messageFrameHtml("x", true).find("  text-align: right;\r\n"), std::string::npos);
  // The caller's markup stays; a script shows as text.
  const std::string style = centred.substr(0, centred.find("<div"));
  // Only the "<" of a tag that is not kept turns into "&lt;"; "<b>" passes through unchanged.
  EXPECT_EQ(messageFrameHtml("<b>x</b><script>y</script>", false),
            style + "<div class=\"centerTxt\"><b>x</b>&lt;script>y&lt;/script></div>");
}

TEST(Toaster, ScriptPiecesInOrder) {
  // The common start of every script; the duration follows it as a number.
  const std::string head = "var toast = new Toasty({     progressBar: true,     duration: ";
  struct Case {
    const char* type;
    const char* message;
    bool sound;
    const char* transition;
    int duration;
    std::string expected;
  };
  const Case cases[] = {
      {"success", "Registro salvo", true, "slideLeftRightFade", 2000,
       head + "2000" + ", " + "    enableSounds: true, " + "    sounds: { " + "         " +
           "success" + ": \"" + "files/js/toasty/dist/sounds/" + "success" + "/1.mp3\", " +
           "     } " + "   }); " + "toast.transition(\"" + "slideLeftRightFade" + "\");" +
           "toast." + "success" + "(\"" + "Registro salvo" + "\");"},
      {"info", "Copied", false, "pinItUp", 2000,
       head + "2000" + ", " + "    enableSounds: false " + "   }); " + "toast.transition(\"" +
           "pinItUp" + "\");" + "toast." + "info" + "(\"" + "Copied" + "\");"},
      // Quotes, line breaks and tags in a message stay inside its string.
      {"warning", "Say \"hi\"\nnow</script>", false, "pinItUp", 1500,
       head + "1500" + ", " + "    enableSounds: false " + "   }); " +
           "toast.transition(\"pinItUp\");" +
           "toast.warning(\"Say \\\"hi\\\"\\nnow\\u003c/script\\u003e\");"},
      {"error", "x", false, "a\"b", 2000,
       head + "2000, " + "    enableSounds: false " + "   }); " + "toast.transition(\"a\\\"b\");" +
           "toast.error(\"x\");"},
      // Only the library's calls are types; anything else sends nothing.
      {"danger", "x", true, "pinItUp", 2000, ""},
      {"success(\"x\");alert", "x", false, "pinItUp", 2000, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ov_ToasterScript(c.type, c.message, c.sound, c.transition, c.duration), c.expected)
        << c.type;
}

// Each "<" followed somewhere by ">" starts a span removed through that ">", then blanks, tabs, CR
// and LF are trimmed at both ends. "<<b>>" loses "<<b>" and keeps ">"; "x<y <b>z</b>" loses "<y
// <b>" and "</b>", giving "xz".
TEST(StripHtmlTags, TagsGoAndTheRestIsTrimmed) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"  <b>word</b>  ", "word"},
      {"plain text  ", "plain text"},
      {"\t line \r\n", "line"},
      {"a > b <i>c</i>", "a > b c"},
      {"<p>Olá <br>mundo</p>", "Olá mundo"},
      {"<br><br>", ""},
      {"", ""},
      // From a "<" to the first ">" after it, whatever stands between.
      {"<<b>>", ">"},
      {"x<y <b>z</b>", "xz"},
      // A "<" that no ">" follows stays with the rest of the text.
      {"<", "<"},
      {"a < b", "a < b"},
      {"<b>x</b> <", "x <"},
      {"1 <b>2</b> < 3", "1 2 < 3"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(ov_StripHtmlTags(in), out) << in;
}

// Kept formatting tags are rebuilt: names lowercased, "<BR/>" written as "<br>", event handlers
// dropped, single quotes turned into double, and inside values ">" and a double quote become
// "&gt;" and "&quot;". A javascript: URL goes even when cased differently, led by a blank or
// spelled with an entity; a link with a target gains rel. Any other tag, a comment, or a tag whose
// attribute text never ends keeps its text with "<" as "&lt;".
TEST(SafeHtml, KeepsFormattingAndShowsEverythingElseAsText) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"<b>bold</b> and <i>it</i><br>", "<b>bold</b> and <i>it</i><br>"},
      {"&amp; &lt; a > b", "&amp; &lt; a > b"},
      {"a < b", "a &lt; b"},
      {"<BR/>", "<br>"},
      {"<p onclick=\"x()\" class=\"c\">", "<p class=\"c\">"},
      {"<script>alert(1)</script>", "&lt;script>alert(1)&lt;/script>"},
      {"<iframe src=\"x\"></iframe>", "&lt;iframe src=\"x\">&lt;/iframe>"},
      {"<svg onload=alert(1)>", "&lt;svg onload=alert(1)>"},
      {"<!-- note -->", "&lt;!-- note -->"},
      {"<img src=x onerror=alert(1)>", "<img src=\"x\">"},
      {"<img src=\"javascript:alert(1)\">", "<img>"},
      {"<a href=\"javascript:alert(1)\">x</a>", "<a>x</a>"},
      {"<a href=\"jav&#97;script:alert(1)\">x</a>", "<a>x</a>"},
      {"<a href=\" JavaScript:alert(1)\">x</a>", "<a>x</a>"},
      {"<a href=\"https://example.com/?a=1&b=2\" target=\"_blank\">x</a>",
       "<a href=\"https://example.com/?a=1&b=2\" target=\"_blank\" rel=\"noopener "
       "noreferrer\">x</a>"},
      {"<a href='mailto:a@b.c'>m</a>", "<a href=\"mailto:a@b.c\">m</a>"},
      {"<div style=\"color:red\">", "<div style=\"color:red\">"},
      {"<div style=\"background:url(javascript:x)\">", "<div>"},
      {"<b title=\"a>b\">", "<b title=\"a&gt;b\">"},
      {"<b title='x\" onclick=\"y'>", "<b title=\"x&quot; onclick=&quot;y\">"},
      // An attribute text that never ends is no tag; a kept tag inside it
      // is still rebuilt without its handler.
      {"<b class=\"x", "&lt;b class=\"x"},
      {"<x title=\"<img src=y onerror=z>\">", "&lt;x title=\"<img src=\"y\">\">"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(ov_SafeHtml(in), out) << in;
}

// Languages without a text of their own, pt_PT and ltUNDEF included, get the English text. The
// Italian text holds a real backslash before its apostrophe, written "\\'" in the source.
TEST(SessionEnd, TextOfEachLanguage) {
  const std::vector<std::pair<TOVLanguagesType, const char*>> cases = {
      {ltpt_BR, "Aplicação foi Encerrada!"},
      {lten_US, "Application has been Terminated!"},
      {lten_GB, "Application has been Terminated!"},
      {ltzn_CH, "Application has been Terminated!"},
      {ltin_ID, "Application has been Terminated!"},
      {ltth_TH, "Application has been Terminated!"},
      {lthi_IN, "Application has been Terminated!"},
      {ltes_ES, "¡La aplicación ha sido cerrada!"},
      {ltfr_FR, "L'application a été terminée !"},
      {ltde_DE, "Anwendung wurde beendet!"},
      {ltit_IT, "L\\'applicazione è stata terminata!"},
      {lttr_TR, "Uygulama sonlandırıldı!"},
      {ltru_RU, "Приложение было закрыто!"},
      {ltar_SA, "تم إنهاء التطبيق!"},
      {ltpt_PT, "Application has been Terminated!"},
      {ltUNDEF, "Application has been Terminated!"},
  };
  for (const auto& [lang, text] : cases) EXPECT_EQ(appTerminatedText(lang), text) << lang;
}

// The restart word is searched for within the caption ignoring case, for Cyrillic and Turkish
// letters too: "ПЕРЕЗАПУСК" holds "перезапуск" and "BAŞLAT" holds "başlat".
TEST(SessionEnd, NoButtonEndsTheSessionOnlyWithTheRestartWord) {
  struct Case {
    const char* caption;
    const char* restart;
    bool ends;
  };
  const Case cases[] = {
      {"Cancel and Restart", "restart", true},
      {"cancel and restart", "RESTART", true},
      {"Reiniciar", "reiniciar", true},
      {"ПЕРЕЗАПУСК", "перезапуск", true},
      {"Yeniden BAŞLAT", "başlat", true},
      {"Cancel", "restart", false},
      // An empty restart text would occur in every caption: it never matches.
      {"Cancel", "", false},
      {"", "", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(noButtonEndsSession(c.caption, c.restart), c.ends) << c.caption << " / " << c.restart;
}

class DialogForms : public ::testing::Test {
 protected:
  // Runs once before the suite's first test, so the platform classes and the core definitions are
  // registered before any test calls ui::create.
  static void SetUpTestSuite() {
    ui::registerPlatformClasses();
    registerCoreDefinitions();
  }
  // Owner of every form the tests in this suite create.
  ui::DataModule owner{nullptr};
};

TEST_F(DialogForms, MessageFormAsDefined) {
  // Every value checked below is read back from the form as created, with no toolkit layout run.
  auto* form = ui::create<TfrmMessage>(&owner);
  EXPECT_EQ(form->Name, "frmMessage");
  EXPECT_EQ(form->Width, 360);
  EXPECT_EQ(form->Height, 360);
  EXPECT_EQ(form->Hint, "[[modal:]]");
  EXPECT_EQ(form->BorderStyle, "bsNone");
  EXPECT_TRUE(form->KeyPreview);
  EXPECT_TRUE(form->NextOnEnter);
  EXPECT_TRUE(form->hasEvent("OnKeyDown"));

  ui::SweetAlert* alert = form->ovSweetAlert();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->Title, "Title");
  EXPECT_EQ(alert->ConfirmButtonText, "OK");
  EXPECT_EQ(alert->CancelButtonText, "Cancel");
  EXPECT_EQ(alert->AlertType, ui::TAlertType::atInfo);
  EXPECT_EQ(alert->Padding, 20);
  EXPECT_TRUE(alert->FocusCancel);

  // The close timer the dialogs start after their slide-out; off until then.
  auto* timer = dynamic_cast<ui::Timer*>(form->FindComponent("timerClose"));
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->Interval, 500);
  EXPECT_FALSE(timer->Enabled);

  // Holds a reference to the form's own button, so the loop reads the created control and not a
  // copy.
  struct ButtonCase {
    ui::Button& button;
    int left, width;
    const char* caption;
    const char* hint;
    int modalResult;
  };
  // Left to right the buttons end at 14+93 = 107, 158+88 = 246 and 257+87 = 344, all inside the
  // form's width of 360.
  const ButtonCase buttons[] = {
      {form->btnTicket(), 14, 93, "Suporte", "[[cls:ButtonDark]]", ui::mrCancel},
      {form->btnNo(), 158, 88, "Cancelar", "[[cls:ButtonRed]]", ui::mrCancel},
      {form->btnOk(), 257, 87, "Ok", "[[cls:ButtonGreen]]", ui::mrOk},
  };
  for (const ButtonCase& b : buttons) {
    EXPECT_EQ(b.button.Left, b.left) << b.button.Name;
    EXPECT_EQ(b.button.Top, 310) << b.button.Name;
    EXPECT_EQ(b.button.Width, b.width) << b.button.Name;
    EXPECT_EQ(b.button.Height, 34) << b.button.Name;
    EXPECT_EQ(b.button.Caption, b.caption) << b.button.Name;
    EXPECT_EQ(b.button.Hint, b.hint) << b.button.Name;
    EXPECT_EQ(b.button.ModalResult, b.modalResult) << b.button.Name;
    EXPECT_EQ(b.button.Parent()->Name, "UniScrollBox1") << b.button.Name;
  }
  EXPECT_TRUE(form->labTitleForm().TextConversionHTML);
  EXPECT_EQ(form->imgTipo().Hint, "[[scale:parent w:100% | center:parent x ]]");
  // Each of the three blocks must be found by name and carry Tag 1.
  for (const char* block : {"ovBlock2", "ovBlock4", "ovBlock8"}) {
    auto* panel = dynamic_cast<ui::Control*>(form->FindComponent(block));
    ASSERT_NE(panel, nullptr) << block;
    EXPECT_EQ(panel->Tag, 1) << block;
  }
}

// Only what the input box adds or sets apart from the message form is checked; its second field
// starts hidden and masks input with "*".
TEST_F(DialogForms, InputBoxAsDefined) {
  auto* form = ui::create<TfrmInputBox>(&owner);
  EXPECT_EQ(form->Name, "frmInputBox");
  EXPECT_EQ(form->Width, 360);
  EXPECT_NE(form->ovSweetAlert(), nullptr);
  EXPECT_EQ(form->lab1().Caption, "Label 1");
  EXPECT_EQ(form->ed1().Height, 34);
  EXPECT_EQ(form->ed1().EmptyText, "usuário");
  EXPECT_EQ(form->lab2().Caption, "Label 2");
  EXPECT_FALSE(form->ed2().Visible);
  EXPECT_EQ(form->ed2().PasswordChar, "*");
  EXPECT_EQ(form->ed2().EmptyText, "senha");
  // Its buttons close through their handlers only.
  EXPECT_EQ(form->btnOk().ModalResult, ui::mrNone);
  EXPECT_EQ(form->btnNo().ModalResult, ui::mrNone);
}

// The box fills the form, so parent centering uses 360 by 360: "x" gives (360 - 60) / 2 = 150 and
// "y" gives (360 - 30) / 2 = 165. An offset is added before the halving: x:-95 gives (300 - 95) /
// 2 = 102, x:20 gives 160 and y:-40 gives (330 - 40) / 2 = 145. A missing reference, a hint
// without double brackets or a hidden control leaves the control at 7, 5.
TEST_F(DialogForms, ButtonsPlacedByTheirHintsWithoutTheToolkit) {
  struct Case {
    const char* hint;
    bool visible;
    int left, top;
  };
  // A 60 by 30 control in a client-aligned box of a 360 by 360 form, with
  // "ref" a 88 by 34 control at 100, 200.
  const Case cases[] = {
      {"[[cls:ButtonGreen|center:parent x]]", true, 150, 5},
      {"[[cls:ButtonRed|center:parent x:-95]]", true, 102, 5},
      {"[[center:parent y]]", true, 7, 165},
      {"[[center:parent xy]]", true, 150, 165},
      {"[[center:parent x:20 y:-40]]", true, 160, 145},
      {"[[center:ref x]]", true, 14, 5},
      {"[[cls:ButtonGreen|align:ref r:10]]", true, 198, 5},
      {"[[align:ref l:-5 t:h+15]]", true, 95, 245},
      {"[[align:ref b:2]]", true, 7, 236},
      {"[[align:missing r:10]]", true, 7, 5},
      {"[[cls:ButtonBlue]]", true, 7, 5},
      {"center:parent x", true, 7, 5},
      {"[[center:parent x]]", false, 7, 5},
  };
  // Each case builds a new form, so no earlier placement carries over into the next one.
  for (const Case& c : cases) {
    ui::Form form(nullptr);
    form.Width = form.Height = 360;
    auto* box = ui::make<ui::ScrollBox>(&form);
    box->setParent(&form);
    box->Align = ui::TAlign::alClient;
    box->Width = box->Height = 100;  // its design size; it fills the form
    auto* ref = ui::make<ui::Button>(&form);
    ref->Name = "ref";
    ref->setParent(box);
    ref->SetBounds(100, 200, 88, 34);
    auto* control = ui::make<ui::Button>(&form);
    control->setParent(box);
    control->SetBounds(7, 5, 60, 30);
    control->Hint = c.hint;
    control->Visible = c.visible;
    // Against "ref" at 100, 200: "center:ref x" gives (88 - 60) / 2 = 14 without the ref's Left,
    // "r:10" puts the left at 100 + 88 + 10 = 198, "l:-5" at 95, "b:2" puts the top at 200 + 34 +
    // 2 = 236, and "t:h+15" at 200 + 30 + 15 = 245 using the control's own height.
    placeByHints(form);
    EXPECT_EQ(control->Left, c.left) << c.hint;
    EXPECT_EQ(control->Top, c.top) << c.hint;
  }
}

}  // namespace
}  // namespace core
