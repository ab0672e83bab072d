// Form sizing, the layout pass, the alignment pass and the animation and
// callout scripts, in a session made as the server makes one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Constants.h"
#include "platform/base/Json.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "tests/core/core_session_fixture.h"
#include "toolkit/AlignmentPass.h"
#include "toolkit/AnimationScripts.h"
#include "toolkit/LayoutEntry.h"

namespace {

using core::CoreSessionTest;

// A desktop browser, a phone held upright, or a phone held sideways.
enum class Screen { Desktop, Portrait, Landscape };

class LayoutTest : public CoreSessionTest {
 protected:
  // Sets the screen size and the device flags together; a desktop clears the three phone flags,
  // and a phone sets exactly one of portrait or landscape.
  void screen(Screen kind, int width, int height) {
    m_->varI_ScreenWidth = width;
    m_->varI_ScreenHeight = height;
    m_->varB_Mobile_Screen = kind != Screen::Desktop;
    m_->varB_Desktop = kind == Screen::Desktop;
    m_->varB_Mobile_Screen_Portrait = kind == Screen::Portrait;
    m_->varB_Mobile_Screen_Landscape = kind == Screen::Landscape;
    m_->CONFIG_LAYOUT_MENU_TYPE = "1";
  }
  // The form starts at 5,5 so a test can tell whether sizing moved it: only the
  // "width:max|height:max" case keeps 5,5.
  ui::Form* form(const std::string& hint, int width = 800, int height = 600) {
    auto* f = make<ui::Form>(nullptr, "frmSized");
    f->Hint = hint;
    f->Width = width;
    f->Height = height;
    f->Left = 5;
    f->Top = 5;
    return f;
  }
};

struct SizingCase {
  Screen kind;
  int screenWidth, screenHeight;
  std::string hint;
  int left, top, width, height;
};

// Worked numbers: a 600 by 400 modal on 1280 by 800 goes to ((1280-600)/2, (800-400)/2) = (340,
// 200). Right-aligned at width 420 gives left 1280-420 = 860, and the height stays at 600.
// Bottom-aligned at height 300 gives top 800-300 = 500. On an 844 by 390 landscape screen, width
// 800 without "fix" shrinks to 500 at left 172; with "fix" it stays 800 wide at left (844-800)/2 =
// 22 and top (390-300)/2 = 45.
TEST_F(LayoutTest, FormsTakeSizeAndPlaceFromHintDeviceAndScreen) {
  const std::vector<SizingCase> cases = {
      {Screen::Desktop, 1280, 800, "[[modal:|width:600|height:400]]", 340, 200, 600, 400},
      {Screen::Desktop, 1280, 800, "[[frm-align:right|width:420]]", 860, 0, 420, 600},
      {Screen::Desktop, 1280, 800, "[[frm-align:left|width:420]]", 0, 0, 420, 600},
      {Screen::Desktop, 1280, 800, "[[frm-align:top|width:400|height:300]]", 440, 0, 400, 300},
      {Screen::Desktop, 1280, 800, "[[frm-align:bottom|width:400|height:300]]", 440, 500, 400, 300},
      {Screen::Desktop, 1280, 800, "[[height:500]]", 0, 0, 1280, 500},
      // Both max: neither resized by the device rules nor moved.
      {Screen::Desktop, 1280, 800, "[[width:max|height:max]]", 5, 5, 1280, 800},
      // "min-width:" counts as a width: none is recorded and W is 0.
      {Screen::Desktop, 1280, 800, "[[modal:|min-width:300]]", 240, 100, 800, 600},
      {Screen::Landscape, 844, 390, "[[modal:|width:800]]", 172, 0, 500, 390},
      {Screen::Landscape, 844, 390, "[[modal:|width:800 fix|height:300 fix]]", 22, 45, 800, 300},
      {Screen::Landscape, 844, 390, "[[height:300]]", 0, 0, 844, 300},
      {Screen::Portrait, 390, 844, "[[modal:|width:300 fix|height:200]]", 45, 0, 300, 844},
      {Screen::Portrait, 390, 844, "[[modal:|width:300]]", 0, 0, 390, 844},
      {Screen::Portrait, 390, 844, "[[height:200]]", 0, 0, 390, 844},
  };
  for (const auto& c : cases) {
    screen(c.kind, c.screenWidth, c.screenHeight);
    ui::Form* f = form(c.hint);
    // Called with no form, this still reaches the form just made and sizes it.
    toolkit::ov_AdjustFormsSize(nullptr, false);
    EXPECT_EQ((std::vector<int>{f->Left, f->Top, f->Width, f->Height}),
              (std::vector<int>{c.left, c.top, c.width, c.height}))
        << c.hint << " at " << c.screenWidth;
    // Freeing the form keeps the next case's sizing call from finding it.
    f->Free();
  }
}

TEST_F(LayoutTest, TheDesignSizeIsRecordedOnceAndReadFromThenOn) {
  screen(Screen::Desktop, 1280, 800);
  ui::Form* f = form("[[modal:]]");
  toolkit::ov_AdjustFormsSize(nullptr, false);
  // The first pass writes the design size (600 by 800) and the "ov_hupd" and "ov_wupd" marks in
  // front of the existing "modal:".
  EXPECT_EQ(f->Hint, "[[height:600|ov_hupd|width:800|ov_wupd|modal:]]");
  // A narrow phone sizing then a desktop one start from the design size.
  screen(Screen::Landscape, 844, 390);
  toolkit::ov_AdjustFormsSize(nullptr, false);
  // On a phone the form shrinks to 500 wide; the desktop pass that follows starts again from the
  // recorded 800, and the hint is not written a second time.
  EXPECT_EQ(f->Width, 500);
  screen(Screen::Desktop, 1280, 800);
  toolkit::ov_AdjustFormsSize(nullptr, false);
  EXPECT_EQ(f->Hint, "[[height:600|ov_hupd|width:800|ov_wupd|modal:]]");
  EXPECT_EQ(f->Width, 800);
  // Without a screen size nothing is sized.
  screen(Screen::Desktop, 0, 0);
  // With a width and height of 0 the call sizes nothing, so the width of 10 set here stays.
  f->Width = 10;
  toolkit::ov_AdjustFormsSize(nullptr, false);
  EXPECT_EQ(f->Width, 10);
}

TEST_F(LayoutTest, RecordedFormsAreNeverFollowedAfterTheyAreFreed) {
  ui::Form* modal = form("[[modal:]]");
  ui::Form* detail = form("[[modal:]]");
  m_->varC_Form_Modal = modal;
  m_->varC_Form_Detail = detail;
  // Freeing either form makes both its accessor and its field in m_ read null.
  EXPECT_EQ(toolkit::recordedModalForm(), modal);
  EXPECT_EQ(toolkit::recordedDetailForm(), detail);
  modal->Free();
  detail->Free();
  EXPECT_EQ(toolkit::recordedModalForm(), nullptr);
  EXPECT_EQ(toolkit::recordedDetailForm(), nullptr);
  EXPECT_EQ(m_->varC_Form_Modal, nullptr);
  EXPECT_EQ(m_->varC_Form_Detail, nullptr);
  // Sizing with a freed detail form recorded goes on with the other forms.
  screen(Screen::Desktop, 1280, 800);
  // A 600 by 400 modal is placed at (1280-600)/2 = 340 even though a detail form has been
  // recorded.
  ui::Form* other = form("[[modal:|width:600|height:400]]");
  m_->varC_Form_Detail = detail;
  toolkit::ov_AdjustFormsSize(nullptr, false);
  EXPECT_EQ(other->Left, 340);
}

TEST_F(LayoutTest, TheLayoutPassWithoutFormOrMainScreenDoesNothing) {
  // Even with nothing to lay out, the pass clears the resizing flag.
  m_->varB_Resizing = true;
  dm_->ov_ResizeBlocks(nullptr, true, true, true);
  EXPECT_FALSE(m_->varB_Resizing);
}

TEST_F(LayoutTest, NarrowDesktopBrowsersGetTheMobileLayout) {
  m_->CONFIG_LAYOUT_MENU_TYPE = "1";
  // Only the width decides: 740 pixels or less gives the phone-portrait layout, 741 gives the
  // desktop one; landscape is never set at a height of 900.
  for (auto [width, mobile] : {std::pair{740, true}, std::pair{741, false}}) {
    m_->varI_ScreenWidth = width;
    m_->varI_ScreenHeight = 900;
    EXPECT_EQ(dm_->ov_ScreenUpdate(false), nullptr);
    EXPECT_EQ(m_->varB_Mobile_Screen, mobile) << width;
    EXPECT_EQ(m_->varB_Desktop, !mobile) << width;
    EXPECT_EQ(m_->varB_Mobile_Screen_Portrait, mobile) << width;
    EXPECT_FALSE(m_->varB_Mobile_Screen_Landscape);
  }
}

// ---- the alignment pass ----

class AlignmentTest : public LayoutTest {
 protected:
  // Every test control is 80 by 20 at 0,0 inside a 300 by 200 panel, and is owned by the form that
  // the pass is run on.
  void SetUp() override {
    LayoutTest::SetUp();
    frame_ = make<ui::Form>(nullptr, "frmAligned");
    panel_ = make<ui::Panel>(frame_, "paBox");
    panel_->setParent(frame_);
    panel_->SetBounds(10, 10, 300, 200);
  }
  template <class T>
  T* child(const char* name, const std::string& hint) {
    T* c = make<T>(frame_, name);
    c->setParent(panel_);
    c->SetBounds(0, 0, 80, 20);
    c->Hint = hint;
    return c;
  }
  ui::Form* frame_ = nullptr;
  ui::Panel* panel_ = nullptr;
};

TEST_F(AlignmentTest, HidingFollowsTheDevice) {
  auto* mobile = child<ui::Label>("labMobile", "[[hide:mobile]]");
  auto* desktop = child<ui::Label>("labDesktop", "[[hide:desktop]]");
  auto* portrait = child<ui::Label>("labPortrait", "[[hide:mobile-v]]");
  auto* button = child<ui::Button>("btnCaption", "[[caption-hide:mobile]]");
  button->Visible = false;
  // Each tuple gives, for one device, whether the labels hidden on phones, on desktops, and on
  // upright phones stay visible.
  for (auto [kind, m, d, p] : {std::tuple{Screen::Desktop, true, false, true},
                               std::tuple{Screen::Portrait, false, true, false},
                               std::tuple{Screen::Landscape, false, true, true}}) {
    screen(kind, 800, 600);
    toolkit::ov_DynamicAlignment(frame_);
    EXPECT_EQ(mobile->Visible, m);
    EXPECT_EQ(desktop->Visible, d);
    EXPECT_EQ(portrait->Visible, p);
  }
  // "caption-hide:" is no "hide:": a button hidden by other code stays so.
  EXPECT_FALSE(button->Visible);
}

TEST_F(AlignmentTest, CaptionsAreCutOnPhonesAndRestoredWhenWider) {
  auto* label = child<ui::Label>("labDots", "[[caption-dots:mobile-10]]");
  label->Caption = "A caption long enough to cut";
  screen(Screen::Portrait, 390, 844);
  toolkit::ov_DynamicAlignment(frame_);
  // "A caption " is the first 10 characters, then "..." is added; a second pass does not cut
  // again, and a desktop pass gives back the whole caption.
  EXPECT_EQ(label->Caption, "A caption ...");
  toolkit::ov_DynamicAlignment(frame_);
  EXPECT_EQ(label->Caption, "A caption ...");
  screen(Screen::Desktop, 1280, 800);
  toolkit::ov_DynamicAlignment(frame_);
  EXPECT_EQ(label->Caption, "A caption long enough to cut");
}

TEST_F(AlignmentTest, PositionsSizesAndReferences) {
  screen(Screen::Desktop, 1280, 800);
  auto* right = child<ui::Label>("labRight", "[[pos-r:0|pos-b:50%]]");
  auto* sized = child<ui::Label>("labSized", "[[width:36 mobile-50|max-height:10]]");
  auto* mobileOnly = child<ui::Label>("labMobileOnly", "[[width:mobile-50]]");
  auto* scaled = child<ui::Label>("labScaled", "[[scale:parent w:100% off:4 mobile-off]]");
  auto* beside = child<ui::Label>("labBeside", "[[align:labRef t:h+15 r:0]]");
  auto* ref = child<ui::Label>("labRef", "");
  ref->SetBounds(50, 60, 100, 30);
  auto* centred = child<ui::Label>("labCentre", "[[center:parent xy]]");
  auto* offset = child<ui::Label>("labOffset", "[[center:parent x:20]]");
  toolkit::ov_DynamicAlignment(frame_);
  EXPECT_EQ(right->Left, 300);
  EXPECT_EQ(right->Top, 100);
  // "width:36 mobile-50" gives 36 on a desktop and 50 on a phone; "max-height:10" caps the height
  // of 20 at 10; "width:mobile-50" leaves a desktop width of 80.
  EXPECT_EQ(sized->Width, 36);
  EXPECT_EQ(sized->Height, 10);
  EXPECT_EQ(mobileOnly->Width, 80);
  // 100% of the panel's 300 less the offset of 4 gives 296; with "mobile-off" a phone leaves the
  // width at 80.
  EXPECT_EQ(scaled->Width, 296);
  // "r:0" puts it at the reference's right edge, 50 + 100 = 150.
  EXPECT_EQ(beside->Left, 150);
  EXPECT_EQ(beside->Top, 60 + 20 + 15);
  // Centred in the panel: (300-80)/2 = 110 and (200-20)/2 = 90.
  EXPECT_EQ(centred->Left, 110);
  EXPECT_EQ(centred->Top, 90);
  EXPECT_EQ(offset->Left, 120);

  screen(Screen::Landscape, 844, 390);
  scaled->Width = 80;
  toolkit::ov_DynamicAlignment(frame_);
  EXPECT_EQ(sized->Width, 50);
  EXPECT_EQ(mobileOnly->Width, 50);
  EXPECT_EQ(scaled->Width, 80);  // mobile-off
}

// A panel a data state shows later is centred while still hidden; a control
// hidden for good is left where it is.
TEST_F(AlignmentTest, APanelShownLaterByItsDataStateIsCentredWhileHidden) {
  screen(Screen::Portrait, 390, 844);
  auto* later =
      child<ui::Panel>("paLater", "[[center:parent xy | state-visible:empty-true ds:dsX]]");
  auto* hidden = child<ui::Panel>("paHidden", "[[center:parent xy]]");
  for (auto* c : {later, hidden}) {
    c->SetBounds(300, 150, 100, 40);
    c->Visible = false;
  }
  toolkit::ov_DynamicAlignment(frame_);
  // The hidden panel that a data state shows later is centred to ((300-100)/2, (200-40)/2) = (100,
  // 80) and stays hidden; the panel with no such state keeps its left of 300.
  EXPECT_EQ(later->Left, 100);
  EXPECT_EQ(later->Top, 80);
  EXPECT_FALSE(later->Visible);
  EXPECT_EQ(hidden->Left, 300);
}

// A grid that fills its block shows at the block's size, whatever its design
// size says: a panel centred on it stands in the block (on a phone a design
// width of 900 put it past the screen's edge).
TEST_F(AlignmentTest, CentringOnAControlThatFillsItsParentUsesTheParentsSize) {
  screen(Screen::Portrait, 390, 844);
  auto* grid = child<ui::Panel>("dbgItems", "");
  grid->SetBounds(0, 0, 900, 500);
  grid->Align = ui::TAlign::alClient;
  auto* empty = child<ui::Panel>("paEmpty", "[[center:dbgItems xy]]");
  empty->SetBounds(300, 10, 100, 40);
  toolkit::ov_DynamicAlignment(frame_);
  EXPECT_EQ(empty->Left, 100);  // (300 - 100) / 2 in the 300 by 200 block
  EXPECT_EQ(empty->Top, 80);
  grid->Align = ui::TAlign::alTop;  // the block's width, its own height
  toolkit::ov_DynamicAlignment(frame_);
  // With alTop the grid is as wide as the block but keeps its own height of 500, so the top
  // becomes (500-40)/2 = 230.
  EXPECT_EQ(empty->Left, 100);
  EXPECT_EQ(empty->Top, 230);
}

TEST_F(AlignmentTest, AMissingReferenceIsReportedOnlyWhereTheModeNeedsIt) {
  screen(Screen::Desktop, 1280, 800);
  auto* screenCentred = child<ui::Label>("labScreen", "[[center:nowhere xy]]");
  toolkit::ov_DynamicAlignment(frame_);
  // A reference that is not found, used with "xy", centres on the screen: (1280-80)/2 = 600, and
  // no message is sent.
  EXPECT_EQ(screenCentred->Left, 600);
  EXPECT_FALSE(mentions(scripts(), "not found"));
  child<ui::Label>("labMissing", "[[center:nowhere x:20]]");
  toolkit::ov_DynamicAlignment(frame_);
  // In the "x:20" mode the missing reference is reported to the browser.
  EXPECT_TRUE(mentions(scripts(), "CENTER Obj:nowhere not found."));
}

// ---- scripts ----

// The layout pass takes a form's scroll boxes back to their top; a box the
// browser has not drawn yet is there already and gets no script.
TEST_F(LayoutTest, OnlyBoxesTheBrowserHoldsAreScrolledToTheTop) {
  auto* f = make<ui::Form>(nullptr, "frmBoxes");
  auto* held = make<ui::ScrollBox>(f, "sbHeld");
  held->setParent(f);
  // Draining the scripts here stands for the answer that delivers the form and "sbHeld"; "sbFresh"
  // is added after it.
  scripts();  // the answer that takes the form and its box to the browser
  auto* fresh = make<ui::ScrollBox>(f, "sbFresh");
  fresh->setParent(f);
  toolkit::ov_ScrollTop(f);
  const auto sent = scripts();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NE(sent[0].find(base::jsonString(held->JSName() + "_id")), std::string::npos);
  toolkit::ov_ScrollTop(f);
  // The earlier scripts() call delivered "sbFresh" too, so both boxes now get a script.
  EXPECT_EQ(scripts().size(), 2u) << "both are in the browser now";
}

TEST_F(LayoutTest, AnimationAndCalloutScriptsCarryTextsEncoded) {
  auto* f = make<ui::Form>(nullptr, "frmAnim");
  auto* label = make<ui::Label>(f, "labAnim");
  label->setParent(f);
  const std::string id = label->JSName() + "_id";
  // Pending scripts are drained first, so exactly the five below are compared.
  scripts();

  toolkit::ov_CallOut("a \"b\" <b>c</b>\u2028", label, core::TOVCalloutTheme::ctFancyBlue,
                      core::TOVCalloutArrow::carRight_Top, "3, x", core::TOVCalloutRelPos::crpT_B,
                      100, 200, 1500, 220);
  toolkit::ov_Anim(label, "x", "100", "1", core::TOVGSAPEase::gsEaseBack, "0.8",
                   core::TOVGSAPEaseType::gsEaseTypeOut, "0", "abc");
  toolkit::ov_Anim(label, "left", "\"+=5", "1", core::TOVGSAPEase::gsEaseNone, "",
                   core::TOVGSAPEaseType::gsEaseTypeIn, "90", "2");
  toolkit::ov_jQueryAnimate(label, "left", "95%\"", "400", "", "", "", "", "", "");
  toolkit::ov_MoveAnimationForm(f, 10, 10, 5, 5, 400, 1, false);
  const auto sent = scripts();
  ASSERT_EQ(sent.size(), 5u);
  // The HTML text is JSON-encoded, with "<", ">" and U+2028 escaped; the offsets "3, x" become
  // [3,0].
  EXPECT_EQ(sent[0],
            "Ext.widget('callout', {  cls: \"fancyblue\",  width: 220,  html: \"a \\\"b\\\" "
            "\\u003cb\\u003ec\\u003c/b\\u003e\\u2028\",  calloutArrowLocation: \"right-top\",  "
            "target: \"#" +
                id +
                "\",\trelativePosition: \"t-b\",\trelativeOffsets: [3,0],\tfadeInDuration: "
                "100,\tfadeOutDuration: 200,\tdismissDelay: 1500,}).show();");
  // The ease and its parameter make "back.out(0.8)"; the delay "0" and the scale "abc" add nothing
  // to the script.
  EXPECT_EQ(sent[1], "gsap.to(document.getElementById(\"" + id +
                         "\"), {  duration: 1, ease: \"back.out(0.8)\",   \"x\":100});");
  // With a rotation of 90 and a scale of 2 the script gains both, plus an onComplete that keeps
  // the end value through ov.keepPlace.
  EXPECT_EQ(sent[2], "gsap.to(document.getElementById(\"" + id +
                         "\"), {  duration: 1,   \"left\":\"\\\"+=5\", rotate: 90, scale: 2, " +
                         "onComplete: function() { ov.keepPlace(window[\"" + label->JSName() +
                         "\"], \"left\", \"\\\"+=5\"); }});");
  EXPECT_EQ(sent[3], "$(\"#" + id + "\").animate({\"left\": \"95%\\\"\"}, 400, function() { " +
                         "ov.keepPlace(window[\"" + label->JSName() +
                         "\"], \"left\", \"95%\\\"\"); });");
  // The form's move animation carries the duration and target as numbers: x of 10 and opacity of
  // 1.
  EXPECT_EQ(sent[4],
            "window[\"" + f->JSName() + "\"].animate({duration:400,to:{x:10,opacity:1}});");
}

TEST(CalloutTexts, EnumerationsAsTheScriptNamesThem) {
  // Each enumeration value maps to the lower-case name the browser scripts use.
  EXPECT_EQ(toolkit::calloutThemeText(core::TOVCalloutTheme::ctFancyBlue), "fancyblue");
  EXPECT_EQ(toolkit::calloutArrowText(core::TOVCalloutArrow::carBottom_Left), "bottom-left");
  EXPECT_EQ(toolkit::calloutPositionText(core::TOVCalloutRelPos::crpTR_BL), "tr-bl");
  EXPECT_EQ(toolkit::calloutPositionText(core::TOVCalloutRelPos::crpC_C), "c-c");
  EXPECT_EQ(toolkit::easeName(core::TOVGSAPEase::gsEaseSine), "sine");
  EXPECT_EQ(toolkit::easeTypeName(core::TOVGSAPEaseType::gsEaseTypeInOut), "inout");
}

}  // namespace
