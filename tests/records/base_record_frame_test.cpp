// The base record frame: its parts as the record screens find them, the
// opening contract it reads, the hidden state that stays on the server and
// the queries it closes when freed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/data/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/FormLoader.h"
#include "platform/ui/PageControl.h"
#include "records/frame/BaseRecordFrame.h"
#include "tests/core/core_session_fixture.h"

namespace records {
namespace {

// Builds on the core session fixture; the m_, session_ and folder_ members used below come from
// it.
class BaseRecordFrameTest : public core::CoreSessionTest {
 protected:
  // Runs the base suite setup first, then registers the record frames, once per suite and before
  // any test builds a frame.
  static void SetUpTestSuite() {
    CoreSessionTest::SetUpTestSuite();
    registerRecordFrames();
  }

  // A record frame on a shown form, made as the launcher makes one: the
  // session fields first, then creation.
  TfrmBaseCRUD* openFrame() {
    // The host is shown before the frame exists, and the frame is parented to it before
    // fireCreate. The creation handler therefore runs with the frame already placed on a shown
    // form. fireCreate is the step that copies the session fields into the hidden edits.
    host_ = make<ui::Form>(nullptr, "frmHost");
    host_->Show();
    auto* frame = ui::create<TfrmBaseCRUD>(host_);
    frame->setParent(host_);
    frame->fireCreate();
    return frame;
  }

  template <class T>
  static T* find(const TfrmBaseCRUD* frame, const char* name) {
    // Yields null both when no component has that name and when the component is of another type.
    return dynamic_cast<T*>(frame->FindComponent(name));
  }

  ui::Form* host_ = nullptr;
};

TEST_F(BaseRecordFrameTest, CreationCopiesTheOpeningContractIntoTheHiddenEdits) {
  // The table text is trimmed and lower-cased on the way in: " Feriados " becomes "feriados" in
  // ed_Table_ItemSel. The key, origin and tab texts are copied as given.
  m_->varC_Table_Search = " Feriados ";
  m_->varC_PK_MasterTable = "codigo";
  m_->varC_FormSource_Search = "TFRMCADferiados";
  m_->varC_Selected_FormFrame = "feriados";
  m_->varC_StatusSearch = "P";
  TfrmBaseCRUD* frame = openFrame();

  EXPECT_EQ(frame->stateEdit("ed_Table_ItemSel").Text, "feriados");
  EXPECT_EQ(frame->stateEdit("ed_PK").Text, "codigo");
  EXPECT_EQ(frame->stateEdit("ed_FormOrigin").Text, "TFRMCADferiados");
  EXPECT_EQ(frame->stateEdit("ed_FormOrigin_Tab").Text, "feriados");
  EXPECT_EQ(frame->stateEdit("ed_Table_Status").Text, "P");
  // The previous status is not part of the contract and starts empty.
  EXPECT_EQ(frame->stateEdit("ed_Table_Status_OLD").Text, "");

  // Once ready, the origin is the frame's own name.
  frame->Name = "frmCadFERIADOS__1";
  // Before this step the origin edit holds the launcher's class text; afterwards it holds the
  // frame's Name, "frmCadFERIADOS__1".
  frame->fireReady();
  EXPECT_EQ(frame->stateEdit("ed_FormOrigin").Text, "frmCadFERIADOS__1");
}

TEST_F(BaseRecordFrameTest, TheScreenOpensBrowsingOnItsSearchTab) {
  TfrmBaseCRUD* frame = openFrame();
  // The names other modules find the screen's parts by.
  for (const char* name :
       {"dbgSearchCRUD", "dsMaster", "dsSearchMaster", "edQuickSearch", "btnQuickSearch",
        "edSearchCRUD1", "btnSearchCRUD", "cbxSearchCRUDField1", "popMenuOptions", "labTitleForm",
        "paBaseRegData1", "paSearchFilters", "dbgExport", "htmlFrame", "ovSweetAlert"})
    EXPECT_NE(frame->FindComponent(name), nullptr) << name;

  struct Case {
    const char* control;
    bool enabled;
  };
  // Browsing state: new, edit and delete are enabled along with their labels, while save and
  // cancel are disabled.
  const Case cases[] = {{"btnNewReg", true},   {"btnEditReg", true},    {"btnDeleteReg", true},
                        {"btnSaveReg", false}, {"btnCancelReg", false}, {"labNew", true},
                        {"labEdit", true},     {"labDelete", true},     {"labSave", false},
                        {"labCancel", false}};
  for (const auto& c : cases)
    EXPECT_EQ(find<ui::Control>(frame, c.control)->Enabled, c.enabled) << c.control;

  // The page control starts on tabSearch with its tab bar hidden, and the search grid reads
  // sqlSearchMaster in pages of 19 rows.
  auto* pages = find<ui::PageControl>(frame, "pgBaseCadControl");
  ASSERT_NE(pages, nullptr);
  EXPECT_FALSE(pages->TabBarVisible);
  EXPECT_EQ(pages->ActivePage(), frame->FindComponent("tabSearch"));
  auto* grid = find<ui::DBGrid>(frame, "dbgSearchCRUD");
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->DataSet(), &frame->sqlSearchMaster);
  EXPECT_EQ(grid->PageSize, 19);
  auto* operators = find<ui::ComboBox>(frame, "cbxSearchCRUDOpt1");
  ASSERT_EQ(operators->Items.size(), 8u);
  // ItemIndex is cast to size_t for at(), so an index of -1 becomes a huge value and throws
  // out_of_range, failing the test instead of reading outside the list.
  EXPECT_EQ(operators->Items.at(static_cast<size_t>(operators->ItemIndex)), "Contém");
}

TEST_F(BaseRecordFrameTest, HiddenStateNeverReachesTheBrowser) {
  m_->varC_Table_Search = "feriados";
  TfrmBaseCRUD* frame = openFrame();
  frame->stateEdit("ed_Where_Search").Text = "(1=1) and tipo = 'F'";
  frame->stateEdit("ed_Order_Search").Text = "data desc";

  // The batch holds the output of the frame's creation. The grid name proves something was drawn.
  // Neither the hidden edits' names nor the where and order values set after creation may appear
  // in it.
  const std::string batch = session_->resetBatch();
  EXPECT_NE(batch.find("\"dbgSearchCRUD\""), std::string::npos);  // the frame is drawn
  for (const char* text : {"ed_Where_Search", "ed_PK", "ed_CodMaster", "tipo = ", "data desc"})
    EXPECT_EQ(batch.find(text), std::string::npos) << text;
  // Nor can the browser reach them: they are never showing.
  EXPECT_FALSE(frame->stateEdit("ed_Where_Search").isShowing());
}

TEST_F(BaseRecordFrameTest, TheOpeningRequestReadsTheLaunchersMarks) {
  using Mode = TfrmBaseCRUD::TOVOpenMode;
  struct Case {
    const char* codeHint;
    long long codeTag;
    long long frameTag;
    const char* itemSelHint;
    long long record;
    Mode mode;
    bool insertAtOnce;
    bool closeAfterSave;
  };
  // The Tag on ed_CodMaster picks the mode (-3 Show, -2 Edit, -1 List) and its Hint is the record
  // number. The row with hint "x" and tag -7 gives record 0 and mode None. A frame Tag of 1 with
  // "add;" in ed_Table_ItemSel's Hint asks for an insert at once that closes after saving.
  const Case cases[] = {
      {"", 0, 0, "", 0, Mode::None, false, false},
      {"569", -3, 0, "", 569, Mode::Show, false, false},
      {"569", -2, 0, "", 569, Mode::Edit, false, false},
      {"12", -1, 0, "", 12, Mode::List, false, false},
      {"0", 0, 1, "add;", 0, Mode::None, true, true},
      {"x", -7, 0, "", 0, Mode::None, false, false},
  };
  TfrmBaseCRUD* frame = openFrame();
  // One frame serves every row; each row sets all four marks, so nothing carries over from the row
  // before.
  for (const auto& c : cases) {
    frame->stateEdit("ed_CodMaster").Hint = c.codeHint;
    frame->stateEdit("ed_CodMaster").Tag = c.codeTag;
    frame->stateEdit("ed_Table_ItemSel").Hint = c.itemSelHint;
    frame->Tag = c.frameTag;
    const auto request = frame->ov_OpeningRequest();
    EXPECT_EQ(request.record, c.record) << c.codeHint;
    EXPECT_EQ(request.mode, c.mode) << c.codeHint;
    EXPECT_EQ(request.insertAtOnce, c.insertAtOnce) << c.codeHint;
    EXPECT_EQ(request.closeAfterSave, c.closeAfterSave) << c.codeHint;
  }
}

TEST_F(BaseRecordFrameTest, FreeingTheScreenClosesItsRecordQuery) {
  // The session connection opens a SQLite file in the fixture folder so that sqlMaster can run;
  // its query needs no table.
  m_->SQLConn.SetParams({"DriverID=SQLite", "Database=" + (folder_ / "frame.sqlite").string()});
  m_->SQLConn.Open();
  TfrmBaseCRUD* frame = openFrame();
  frame->sqlMaster.SetSQL("select 1 as codigo");
  frame->sqlMaster.Open();
  data::Query& record = frame->sqlMaster;
  ASSERT_TRUE(record.Active());

  bool closed = false;
  // The hook is set after Open, so it sees only the close that Free performs.
  record.AfterClose = [&](data::DataSet&) { closed = true; };
  frame->Free();
  EXPECT_TRUE(closed);
}

}  // namespace
}  // namespace records
