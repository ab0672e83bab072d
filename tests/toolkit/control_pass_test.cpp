// The control pass, the edit pass and the QR picture on forms of a session
// without a browser: what they make, that a second run changes nothing, and
// the checks on addresses that come from edits.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>
#include <png.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/base/Random.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ServerModule.h"
#include "platform/ui/Session.h"
#include "platform/ui/SessionManager.h"
#include "toolkit/ControlPassParts.h"
#include "toolkit/EditButtons.h"
#include "toolkit/EditDecoration.h"
#include "toolkit/LayoutPasses.h"
#include "toolkit/QrImage.h"

namespace {

TEST(EditButtonAddresses, LinksOpenOnlyHttpAndHttps) {
  struct Case {
    std::string typed, opened;
  } cases[] = {
      {"example.com", "http://example.com"},
      {"  example.com/a b  ", "http://example.com/a b"},
      {"http://example.com", "http://example.com"},
      {"HTTPS://example.com/x", "HTTPS://example.com/x"},
      {"example.com:8080/x", "http://example.com:8080/x"},  // a port, not a scheme
      {"javascript:window.pwned=1//http", ""},
      {"\t JavaScript:alert(1)", ""},
      {"data:text/html,x", ""},
      {"file:///etc/passwd", ""},
      {"vbscript:x", ""},
      {"", ""},
      {"   ", ""},
  };
  // A failing case prints the text that was typed, so it is easy to find.
  for (const Case& c : cases) EXPECT_EQ(toolkit::ov_LinkAddress(c.typed), c.opened) << c.typed;
}

// ov_DialNumber keeps only digits, plus, star and hash. "*123#\";alert(1)//" therefore keeps
// "*123#1", and text with none of these gives empty.
TEST(EditButtonAddresses, DialKeepsDigitsPlusStarAndHash) {
  EXPECT_EQ(toolkit::ov_DialNumber("+55 (11) 9876-5432"), "+551198765432");
  EXPECT_EQ(toolkit::ov_DialNumber("*123#\";alert(1)//"), "*123#1");
  EXPECT_EQ(toolkit::ov_DialNumber("abc"), "");
}

// info-light and gray-light each expand to three classes, gray to one, and danger gains a
// black-text class. Words with no entry, the empty one included, pass through unchanged.
TEST(ToolTipClasses, ColourWordsGiveTheirClassLists) {
  using toolkit::controlpass::toolTipClasses;
  EXPECT_EQ(toolTipClasses("info-light"),
            "ov-tip-info-light ov-tip-title-info-light ov-tip-text-info-light");
  EXPECT_EQ(toolTipClasses("gray-light"),
            "ov-tip-gray-light ov-tip-title-gray-light ov-tip-text-gray-light");
  EXPECT_EQ(toolTipClasses("gray"), "ov-tip-gray");
  EXPECT_EQ(toolTipClasses("danger"), "ov-tip-danger ov-tip-text-black");
  EXPECT_EQ(toolTipClasses("purple"), "purple");
  EXPECT_EQ(toolTipClasses("default-light"), "default-light");
  EXPECT_EQ(toolTipClasses(""), "");
}

// A PNG as 8-bit grey rows: width, height and pixels.
struct Grey {
  // pixels holds one byte per pixel; rows are packed because finish_read is given a row stride of
  // 0.
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
};

// Decodes PNG bytes with libpng's simplified API into grey pixels. A failed read shows as a test
// failure, not as a thrown error.
Grey readPng(const std::string& bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  EXPECT_TRUE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()));
  image.format = PNG_FORMAT_GRAY;
  Grey g{static_cast<int>(image.width), static_cast<int>(image.height), {}};
  // PNG_IMAGE_SIZE uses the width, height and format, so the grey format must be set before the
  // buffer is sized and before finish_read converts into it.
  g.pixels.resize(PNG_IMAGE_SIZE(image));
  EXPECT_TRUE(png_image_finish_read(&image, nullptr, g.pixels.data(), 0, nullptr));
  return g;
}

// Reads the symbol back with ZXing from the luminance buffer and returns its text; the view shares
// g's pixels, so g must outlive the call.
std::string decode(const Grey& g) {
  const ZXing::ImageView view(g.pixels.data(), g.width, g.height, ZXing::ImageFormat::Lum);
  return ZXing::ReadBarcode(view).text();
}

TEST(QrImage, FivePixelsAModuleWithAFourModuleQuietZoneAndExactText) {
  // The text has non-ASCII letters, which must come back unchanged from the decoded symbol.
  const Grey small = readPng(toolkit::ov_QRCodePng("ação"));
  EXPECT_EQ(small.width, 145);  // 21 modules and 8 of quiet zone, 5 pixels each
  EXPECT_EQ(small.height, 145);
  EXPECT_EQ(decode(small), "ação");
  // The quiet zone is white, the finder's corner black.
  EXPECT_EQ(small.pixels[0], 255);
  // The quiet zone is 4 modules of 5 pixels, covering rows and columns 0 to 19. Pixel (19,19) is
  // therefore still white, while (20,20) is the first pixel of the top-left finder module.
  EXPECT_EQ(small.pixels[19 * 145 + 19], 255);
  EXPECT_EQ(small.pixels[20 * 145 + 20], 0);

  const std::string longer = "https://example.com/" + std::string(200, 'x');
  const Grey big = readPng(toolkit::ov_QRCodePng(longer));
  // A longer text needs a bigger symbol, and its size stays a whole number of 5-pixel modules.
  EXPECT_EQ(big.width % 5, 0);
  EXPECT_GT(big.width, 145);
  EXPECT_EQ(decode(big), longer);
}

// 5000 bytes exceed what even the largest QR symbol can hold, so ov_QRCodePng must throw a
// runtime_error with this message instead of drawing.
TEST(QrImage, TextTooLongForAnySymbolIsAClearError) {
  try {
    toolkit::ov_QRCodePng(std::string(5000, 'x'));
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("QR code cannot hold this text"), std::string::npos);
  }
}

// Fixture for passes that need a current session. Members are built in declaration order: module,
// manager, session with random ids, the scope making it current, then the form. Each member
// therefore exists before the next one uses it.
class PassSession : public ::testing::Test {
 protected:
  // scope_ is declared after session_, so the session already exists when its pointer is taken
  // here.
  PassSession() : scope_(session_.get()) {}
  // The session is destroyed in the body, before scope_ and the other members end.
  ~PassSession() override { session_.reset(); }

  // Makes a component owned by owner and sets its name and hint. A control gets the given parent,
  // or the form when none is given.
  template <class T>
  T* make(ui::Component* owner, const char* name, const char* hint = "",
          ui::Control* parent = nullptr) {
    T* c = ui::make<T>(owner);
    c->Name = name;
    c->Hint = hint;
    if (auto* control = dynamic_cast<ui::Control*>(c)) control->setParent(parent ? parent : form_);
    return c;
  }

  // An edit aligned to the top of a 300-pixel block, which it fills.
  ui::Edit* editFillingABlock(const char* name, const char* hint) {
    auto* block = make<ui::ContainerPanel>(form_, "ovBlock1");
    block->SetBounds(0, 0, 300, 56);
    auto* edit = make<ui::Edit>(form_, name, hint, block);
    edit->SetBounds(0, 20, 290, 28);
    // Aligned to the top, the edit's width follows the block's, which the tests that widen the
    // block depend on.
    edit->Align = ui::TAlign::alTop;
    return edit;
  }

  // Runs the control pass on the whole form, or only on the given component when one is passed.
  void pass(ui::Component* only = nullptr) { toolkit::ov_RenderControlsExecute(form_, "", only); }
  // The tests expect the colours $00EEEEEE and $00CCFFFF, read as $00BBGGRR, to show as 0xEEEEEE
  // on a read-only edit and as #FFFFCC on focus.
  void editPass() {
    toolkit::ov_AdjustEditColorsExecute(form_, "Arial", "clSilver", "clBlack", "clWhite", "clBlack",
                                        "$00EEEEEE", "clGray", "$00CCFFFF");
  }
  std::string scripts() {
    auto batch = nlohmann::json::parse(session_->resetBatch());
    std::string all;
    if (batch.contains("scripts"))
      for (const auto& s : batch["scripts"]) all += s.get<std::string>() + "\n";
    return all;
  }

  ui::ServerModule module_;
  ui::SessionManager manager_{module_, 1};
  std::unique_ptr<ui::Session> session_ =
      std::make_unique<ui::Session>(manager_, base::randomHex(16), base::randomHex(16));
  ui::CurrentSessionScope scope_;
  ui::Form* form_ = [] {
    auto* f = ui::make<ui::Form>(nullptr);
    f->Name = "frmPass";
    return f;
  }();
};

// Each thing the passes make must exist once and look as after a single run.
TEST_F(PassSession, RunsAgainWithoutDoublingAnything) {
  auto* label =
      make<ui::Label>(form_, "labMail", "[[ico:fas-envelope 2x|append|cls:text-primary]]");
  label->Caption = "Mail";
  auto* edit = make<ui::Edit>(form_, "edSite", "[[link:|valid-required:]]");
  edit->SetBounds(10, 20, 200, 22);
  auto* panel = make<ui::ContainerPanel>(form_, "paQr", "[[qrcode:abc|round:b r|cls:card]]");
  panel->SetBounds(0, 0, 80, 90);
  // Three rounds of both passes; every check below must match what one round gives.
  for (int run = 0; run < 3; ++run) {
    editPass();
    pass();
  }
  EXPECT_EQ(label->Caption,
            "<i class=\"text-primary fas fa-envelope fa-2x\"></i><span "
            "class=\"text-primary\">Mail</span>");
  // The original text is kept in the hint as caption:Mail, and the caption is still wrapped only
  // once after three runs.
  EXPECT_EQ(label->Hint, "[[ico:fas-envelope 2x|append|cls:text-primary|caption:Mail]]");
  // The link button takes 25 pixels and a 2-pixel gap, so 200 − 25 − 2 = 173; the edit is narrowed
  // only once over three runs.
  EXPECT_EQ(edit->Width, 173);
  auto* button = dynamic_cast<ui::SpeedButton*>(form_->FindComponent("ovBtnLink_edSite"));
  ASSERT_NE(button, nullptr);
  // The button stands 2 pixels right of the narrowed edit: 10 + 173 + 2 = 185.
  EXPECT_EQ(button->Left, 10 + 173 + 2);
  EXPECT_EQ(button->Width, 25);
  EXPECT_EQ(button->Caption, "<i class=\"fas fa-link fa-1x\"></i>");
  EXPECT_EQ(button->CssClasses, std::vector<std::string>{"ButtonThemeCrud"});
  EXPECT_TRUE(button->hasEvent("OnClick"));
  auto* mark = dynamic_cast<ui::Control*>(form_->FindComponent("ov__RequirededSite"));
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->Left, 10 + 173 - 6);  // placed again beside the narrowed edit
  auto* qr = dynamic_cast<ui::Image*>(form_->FindComponent("ovQrCode_paQr"));
  ASSERT_NE(qr, nullptr);
  EXPECT_EQ(qr->Width, 80);
  EXPECT_EQ(qr->Height, 90);
  // "round:b r" becomes the single class clsRoundPanelbottomright, placed before the hint's own
  // card class.
  EXPECT_EQ(panel->CssClasses, (std::vector<std::string>{"clsRoundPanelbottomright", "card"}));
  // Three children made once: button, mark and QR picture.
  EXPECT_EQ(form_->ComponentCount(), 6);
  const std::string url = qr->Url;
  pass();
  EXPECT_EQ(qr->Url, url);  // the same picture is not published again
}

// An edit that fills its block's width keeps the button's room as its right
// margin; the button stands at its right edge, also once the block is wider.
TEST_F(PassSession, TheButtonOfAnEditFillingItsBlockFollowsTheBlocksWidth) {
  // The hint asks for two buttons, a link button and a phone button.
  auto* edit = editFillingABlock("edPhone", "[[link: | dial:]]");
  ui::Control* block = edit->Parent();
  // The pass runs before the lookup because the pass is what makes the buttons.
  auto* link = [&] {
    pass();
    return dynamic_cast<ui::Control*>(form_->FindComponent("ovBtnLink_edPhone"));
  }();
  auto* dial = dynamic_cast<ui::Control*>(form_->FindComponent("ovBtnPhone_edPhone"));
  ASSERT_NE(link, nullptr);
  ASSERT_NE(dial, nullptr);
  auto rightEdges = [&] { return std::pair{link->Left + link->Width, dial->Left + dial->Width}; };
  // The block is 300 wide: the link button ends at the block's right edge, and the phone button
  // ends 27 pixels before it.
  EXPECT_EQ(rightEdges(), std::pair(300, 273));
  pass();  // again: nothing moves
  EXPECT_TRUE(edit->AlignWithMargins);
  // The right margin of 54 keeps room for both buttons, 27 each.
  EXPECT_EQ(edit->Margins, ui::TMargins(0, 0, 54, 0));
  EXPECT_EQ(rightEdges(), std::pair(300, 273));
  block->Width = 520;
  // Placing the buttons alone follows the wider block, with no new control pass: 520 and 493.
  toolkit::ov_PlaceEditButtons(*form_);
  EXPECT_EQ(rightEdges(), std::pair(520, 493));
  // The phone button keeps the edit's top of 20.
  EXPECT_EQ(dial->Top, 20);
}

// An edit's buttons are stops, pressed by keys as by the mouse: right after
// their edit, before the controls that came after it.
TEST_F(PassSession, TheButtonsOfAnEditAreStopsRightAfterIt) {
  auto* edit = editFillingABlock("edPhone", "[[link: | dial:]]");
  auto* after = make<ui::Edit>(form_, "edAfter", "", edit->Parent());
  pass();
  auto* link = dynamic_cast<ui::Control*>(form_->FindComponent("ovBtnLink_edPhone"));
  auto* dial = dynamic_cast<ui::Control*>(form_->FindComponent("ovBtnPhone_edPhone"));
  ASSERT_NE(link, nullptr);
  ASSERT_NE(dial, nullptr);
  EXPECT_TRUE(link->TabStop);
  EXPECT_TRUE(dial->TabStop);
  // The two buttons take the two tab positions right after the edit, in either order, which moves
  // edAfter to at + 3.
  const int at = edit->TabOrder();
  EXPECT_EQ(std::set({link->TabOrder(), dial->TabOrder()}), std::set({at + 1, at + 2}));
  EXPECT_EQ(after->TabOrder(), at + 3);
  pass();  // again: nothing moves
  EXPECT_EQ(after->TabOrder(), at + 3);
}

// The required mark of an edit that fills its block stands at the edit's
// right edge, left of its button, also once the block is wider and after
// the edit pass runs again.
TEST_F(PassSession, TheRequiredMarkOfAnEditFillingItsBlockFollowsTheBlocksWidth) {
  ui::Control* block = editFillingABlock("edSite", "[[link: | valid-required:top-in]]")->Parent();
  editPass();
  pass();
  auto* mark = dynamic_cast<ui::Control*>(form_->FindComponent("ov__RequirededSite"));
  ASSERT_NE(mark, nullptr);
  // The mark stands 8 pixels left of the button's 27-pixel room at the block's right edge: 300 −
  // 27 − 8 = 265.
  EXPECT_EQ(mark->Left, 300 - 27 - 8);
  block->Width = 520;
  // Placing the marks alone follows the wider block: 520 − 27 − 8 = 485.
  toolkit::ov_PlaceRequiredMarks(*form_);
  EXPECT_EQ(mark->Left, 520 - 27 - 8);
  // Another edit pass must not move the mark back to where it was first placed.
  editPass();
  EXPECT_EQ(mark->Left, 520 - 27 - 8);
  // top-in puts the mark 3 pixels below the edit's top of 20.
  EXPECT_EQ(mark->Top, 20 + 3);
}

TEST_F(PassSession, AnEmptyQrTextDrawsNoCodeAndTheRestOfTheFormIsLaidOut) {
  auto* panel = make<ui::ContainerPanel>(form_, "paQr", "[[qrcode:|cls:card]]");
  auto* label = make<ui::Label>(form_, "labAfter", "[[ico:fas-bell]]");
  pass();
  auto* qr = dynamic_cast<ui::Image*>(form_->FindComponent("ovQrCode_paQr"));
  ASSERT_NE(qr, nullptr);
  // The picture control is still made, with no address, and the panel gets only its own card
  // class.
  EXPECT_EQ(qr->Url, "");
  EXPECT_EQ(panel->CssClasses, std::vector<std::string>{"card"});
  // The label after the panel is still rendered, so an empty QR text does not stop the pass.
  EXPECT_EQ(label->Caption, "<i class=\"fas fa-bell fa-1x\"></i>");
}

TEST_F(PassSession, AppendFirstHasNoEffectAndButtonsPlaceTheirIcon) {
  auto* first = make<ui::Label>(form_, "labFirst", "[[append|ico:far-bell]]");
  first->Caption = "Bell";
  auto* down = make<ui::Button>(form_, "btnDown", "[[ico:fas-save 3x|append|ico-pos:down]]");
  down->Caption = "Save";
  auto* right =
      make<ui::BitBtn>(form_, "btnRight", "[[ico:fas-save|append|ico-pos:right|cls-caption:big]]");
  right->Caption = "Go";
  auto* alone = make<ui::Button>(form_, "btnAlone", "[[ico:fas-times extra]]");
  alone->Caption = "Close";
  auto* shortForm = make<ui::Button>(form_, "btnShort");
  shortForm->Caption = "Ok__btn-green btn-lg";
  shortForm->Enabled = false;
  pass();
  // With append before the ico word there is nothing to append to, and the icon replaces the
  // caption.
  EXPECT_EQ(first->Caption, "<i class=\"far fa-bell fa-1x\"></i>");
  // ico-pos:down puts the caption span first, then a line break, then the 3x icon.
  EXPECT_EQ(down->Caption,
            "<span class=\"align-btn-caption\">Save</span><br><i class=\"fas fa-save fa-3x\"></i>");
  // ico-pos:right puts the caption in the cls-caption class first, then two spaces, then the icon.
  EXPECT_EQ(right->Caption, "<span class=\"big\">Go</span>  <i class=\"fas fa-save fa-1x\"></i>");
  EXPECT_EQ(alone->Caption, "<i class=\"fas fa-times fa-1x\"></i>");  // the extra word is dropped
  // With no hint, the caption splits at the double underscore: the text before it stays, and the
  // words after it become classes. A disabled button also gets "disabled".
  EXPECT_EQ(shortForm->Caption, "Ok");
  EXPECT_EQ(shortForm->CssClasses, (std::vector<std::string>{"btn-green", "btn-lg", "disabled"}));
}

TEST_F(PassSession, LabelsLinksStacksSwitchesAndEscapedCaptions) {
  auto* link = make<ui::Label>(form_, "labLink", "[[label-link:https://example.com/?a=1&b=\"2\"]]");
  link->Caption = "<Site>";
  auto* stacked = make<ui::Label>(form_, "labStack", "[[ico-stack:fas-flag type:square|size:3x]]");
  auto* on = make<ui::Label>(form_, "labOn", "[[bsswt:1]]");
  auto* off = make<ui::Label>(form_, "labOff", "[[bsswt:0]]");
  off->Tag = 5;
  auto* sized = make<ui::Label>(form_, "labBig", "[[ico:fas-cog 5x]]");
  pass();
  pass();
  // Both the address in the href and the caption are HTML-escaped: ampersands, quotes and angle
  // brackets.
  EXPECT_NE(link->Caption.find("href=\"https://example.com/?a=1&amp;b=&quot;2&quot;\""),
            std::string::npos);
  EXPECT_NE(link->Caption.find(">&lt;Site&gt;</a>"), std::string::npos);
  // No "<a" is found after the first character, so the second run did not wrap the link again.
  EXPECT_EQ(link->Caption.find("<a", 1), std::string::npos);  // one link after two runs
  // The square from type: becomes the 2x text-primary background, and the flag becomes the inverse
  // 1x icon, inside a fa-stack span sized by size:3x.
  EXPECT_EQ(
      stacked->Caption,
      "<span class=\"fa-stack fa-3x\">  <i class=\"fas fa-square fa-stack-2x text-primary\"></i>"
      "  <i class=\"fas fa-flag fa-stack-1x fa-inverse\"></i></span>");
  // bsswt:1 sets Tag to 1, while bsswt:0 leaves the existing Tag of 5 as it was.
  EXPECT_EQ(on->Tag, 1);
  EXPECT_EQ(off->Tag, 5);
  EXPECT_EQ(sized->Caption,
            "<i class=\"fas fa-cog 5x fa-1x\"></i>");  // above 4x is no size on labels
}

TEST_F(PassSession, TipTextsAreEncodedForTheScript) {
  auto* button =
      make<ui::Button>(form_, "btnTip", "[[hint:Say \"hi\" '</script> t:it's w:abc c:purple]]");
  pass();
  // The tooltip set-up is written into the afterrender client event.
  const std::string script = button->ClientEvents["afterrender"];
  EXPECT_NE(script.find("title: \"it's\","), std::string::npos) << script;
  EXPECT_NE(script.find("cls: \"purple\","), std::string::npos);
  EXPECT_EQ(script.find("width:"), std::string::npos);  // w: is not a number
  // Double quotes in the hint text are escaped with a backslash inside the script string.
  EXPECT_NE(script.find(R"(html: "Say \"hi\" ')"), std::string::npos) << script;
  EXPECT_EQ(script.find("</script>"), std::string::npos) << script;
}

TEST_F(PassSession, PanelsRoundBorderAnimateAndCarousel) {
  struct Case {
    const char* hint;
    std::vector<std::string> classes;
  } cases[] = {
      {"[[round:no|cls:card-light]]", {"card-light"}},
      {"[[round:odd]]", {"clsRoundPanelodd"}},
      {"[[round:all]]", {"clsRoundPanel"}},
      {"[[border:no red]]", {"red"}},
      {"[[border:tl|cls:x]]", {"x", "ov-border-topleft"}},
  };
  // round:no gives no round class, odd and all give their own classes, border:no gives none, and
  // tl adds ov-border-topleft after the cls.
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "pa" + std::to_string(n++);
    auto* panel = make<ui::Panel>(form_, name.c_str(), c.hint);
    // Each panel is passed alone, so only that panel is rendered in its round.
    pass(panel);
    EXPECT_EQ(panel->CssClasses, c.classes) << c.hint;
  }

  // A random folder name keeps runs apart; the folder holds two pictures named in different letter
  // cases and a text file.
  const auto folder = std::filesystem::path("ov-carousel-test-" + base::randomHex(4));
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "a.png") << "x";
  std::ofstream(folder / "B.JPG") << "x";
  std::ofstream(folder / "notes.txt") << "x";
  const std::string hint = "[[carousel:" + folder.string() + "]]";
  auto* slides = make<ui::Panel>(form_, "paSlides", hint.c_str());
  auto* absolute = make<ui::Panel>(form_, "paAbs", "[[carousel:/etc]]");
  pass();
  // The folder is removed right after the pass; the checks below read only hints already set.
  std::filesystem::remove_all(folder);
  // The viewer's hint names a.png from the folder and adds centring; the absolute path /etc gives
  // only the centring.
  EXPECT_EQ(form_->FindComponent("ovCarouselViewer_paSlides")->Hint,
            "[[bscarousel:" + folder.string() + "/a.png|center:parent xy]]");
  EXPECT_EQ(form_->FindComponent("ovCarouselViewer_paAbs")->Hint, "[[center:parent xy]]");
  (void)slides;
  (void)absolute;
}

TEST_F(PassSession, EditPassColoursFocusMarksAndKeyboard) {
  auto* edit = make<ui::Edit>(form_, "edName", "[[keyboard:off|valid-required:bottom]]");
  edit->SetBounds(10, 20, 100, 22);
  auto* locked = make<ui::Edit>(form_, "edLocked");
  locked->ReadOnly = true;
  auto* lookup = make<ui::Edit>(form_, "edLkpCity_codid");
  auto* memo = make<ui::Memo>(form_, "memNote", "[[keyboard:off]]");
  // Two runs, so that anything made twice would show.
  editPass();
  editPass();
  // An editable edit is white; a read-only one is 0xEEEEEE and gets no client events.
  EXPECT_EQ(edit->Color, 0xFFFFFF);
  EXPECT_EQ(locked->Color, 0xEEEEEE);
  EXPECT_TRUE(locked->ClientEvents.empty());
  EXPECT_EQ(lookup->Color, 0xFFFFFF);  // "_codid": an ordinary edit
  const std::string focus = edit->ClientEvents["focus"];
  // The focus script sets the #FFFFCC background and sends an _onFocus event naming the edit
  // through pobj.
  EXPECT_NE(focus.find("backgroundColor = \"#FFFFCC\""), std::string::npos) << focus;
  EXPECT_NE(focus.find("\"_onFocus\""), std::string::npos);
  EXPECT_NE(focus.find("\"pobj=\" + \"edName\""), std::string::npos);
  EXPECT_NE(edit->ClientEvents["blur"].find("\"_onBlur\""), std::string::npos);
  // keyboard:off sets inputmode to none, which keeps the browser's on-screen keyboard closed.
  EXPECT_NE(edit->ClientEvents["afterrender"].find("inputmode: \"none\""), std::string::npos);
  EXPECT_NE(memo->ClientEvents["afterrender"].find("'Enter'"), std::string::npos);  // Enter only
  auto* mark = dynamic_cast<ui::Control*>(form_->FindComponent("ov__RequirededName"));
  ASSERT_NE(mark, nullptr);
  // bottom puts the mark 4 pixels inside the right edge, 10 + 100 − 4 = 106, and 1 pixel above the
  // bottom, 20 + 22 − 1 = 41, mirrored horizontally.
  EXPECT_EQ(mark->Left, 10 + 100 - 4);
  EXPECT_EQ(mark->Top, 20 + 22 - 1);
  EXPECT_TRUE(mark->HasCls("ov-mirror-h"));
  // The three edits and the memo made here, plus the one mark, make five.
  EXPECT_EQ(form_->ComponentCount(), 5);  // one mark after two runs
}

}  // namespace
