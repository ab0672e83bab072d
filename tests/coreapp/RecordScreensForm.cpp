/*
 * Test subclasses of the record screens. TfrmCadFERIADOS extends the records holidays screen with
 * three search fields and writes the time of its ready step into the owner's labTime. The FIRST,
 * PAGE and LIST variants each load their own definition and set the search grid's hint before
 * delegating to that create step. The compound-key screen derives from the base CRUD and sets a
 * two-key SQL before its base create. All five classes are registered at load time.
 */
#include "tests/coreapp/RecordScreensForm.h"

#include <chrono>
#include <string>

#include "platform/ui/Controls.h"
#include "platform/ui/DBGrid.h"
#include "records/screens/BusinessScreens.h"

namespace coreapp {

const ui::ClassInfo& TfrmCadFERIADOS::staticClassInfo() {
  using T = TfrmCadFERIADOS;
  // No definition is given, so the parent's definition is used and only the two handlers are
  // replaced.
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmCadFERIADOS", &records::TfrmCadFERIADOS::staticClassInfo())
          .handler("UniFrameCreate", &T::UniFrameCreate)
          .handler("UniFrameReady", &T::UniFrameReady)
          .build();
  return info;
}

const ui::ClassInfo& TfrmCadFERIADOSFIRST::staticClassInfo() {
  using T = TfrmCadFERIADOSFIRST;
  // The parent is the test TfrmCadFERIADOS, so this screen also gets its search fields and ready
  // timing.
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmCadFERIADOSFIRST", &TfrmCadFERIADOS::staticClassInfo())
          .definition("tests/coreapp/untCadFERIADOSFIRST.form")
          .handler("UniFrameCreate", &T::UniFrameCreate)
          .build();
  return info;
}

const ui::ClassInfo& TfrmCadFERIADOSPAGE::staticClassInfo() {
  using T = TfrmCadFERIADOSPAGE;
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmCadFERIADOSPAGE", &TfrmCadFERIADOS::staticClassInfo())
          .definition("tests/coreapp/untCadFERIADOSPAGE.form")
          .handler("UniFrameCreate", &T::UniFrameCreate)
          .build();
  return info;
}

const ui::ClassInfo& TfrmCadFERIADOSLIST::staticClassInfo() {
  using T = TfrmCadFERIADOSLIST;
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmCadFERIADOSLIST", &TfrmCadFERIADOS::staticClassInfo())
          .definition("tests/coreapp/untCadFERIADOSLIST.form")
          .handler("UniFrameCreate", &T::UniFrameCreate)
          .build();
  return info;
}

const ui::ClassInfo& TfrmCadTB_COMPOUNDPK::staticClassInfo() {
  using T = TfrmCadTB_COMPOUNDPK;
  // Derives straight from the base CRUD rather than from a holidays screen.
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmCadTB_COMPOUNDPK", &records::TfrmBaseCRUD::staticClassInfo())
          .definition("tests/coreapp/untCadTB_COMPOUNDPK.form")
          .handler("UniFrameCreate", &T::UniFrameCreate)
          .build();
  return info;
}

[[maybe_unused]] const bool registered =
    (ui::RegisterClass(TfrmCadFERIADOS::staticClassInfo()),
     ui::RegisterClass(TfrmCadFERIADOSFIRST::staticClassInfo()),
     ui::RegisterClass(TfrmCadFERIADOSPAGE::staticClassInfo()),
     ui::RegisterClass(TfrmCadFERIADOSLIST::staticClassInfo()),
     ui::RegisterClass(TfrmCadTB_COMPOUNDPK::staticClassInfo()), true);

void TfrmCadFERIADOS::UniFrameCreate(ui::Component* sender) {
  // Screen preparation runs before the base create, and the search fields are added after it.
  records::ov_PrepareScreen(*this, "");
  records::TfrmBaseCRUD::UniFrameCreate(sender);
  // Code and description share the first search combo; the date goes to the date combo.
  records::ov_AddSearchField(*this, "cbxSearchCRUDField1", "CÓDIGO", "tab.codigo");
  records::ov_AddSearchField(*this, "cbxSearchCRUDField1", "DESCRIÇÃO", "tab.descricao");
  records::ov_AddSearchField(*this, "cbxSearchCRUDFieldDate", "DATA", "tab.data");
}

void TfrmCadFERIADOS::UniFrameReady(ui::Component* sender) {
  // Times the base ready step alone.
  const auto start = std::chrono::steady_clock::now();
  records::TfrmBaseCRUD::UniFrameReady(sender);
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::steady_clock::now() - start)
                          .count();
  ui::Component* owner = Owner();
  // Does nothing when the screen has no owner or the owner has no labTime label.
  if (auto* label = owner ? dynamic_cast<ui::Label*>(owner->FindComponent("labTime")) : nullptr) {
    const std::string before = label->Caption;
    // Prepends to the earlier text: "bare 300" becomes "ready 850 bare 300".
    label->Caption = "ready " + std::to_string(micros) + " " + before;
  }
}

void TfrmCadFERIADOSFIRST::UniFrameCreate(ui::Component* sender) {
  // Set before delegating, so the hint is in place when the inherited create steps run.
  part<ui::DBGrid>("dbgSearchCRUD").Hint = "[[fieldmasks:grid-resize|firstshow:3|]]";
  TfrmCadFERIADOS::UniFrameCreate(sender);
}

void TfrmCadFERIADOSPAGE::UniFrameCreate(ui::Component* sender) {
  // firstshow:19 matches the 19-row limit of the launcher host's first-page benchmark query.
  part<ui::DBGrid>("dbgSearchCRUD").Hint = "[[fieldmasks:grid-resize|firstshow:19|]]";
  TfrmCadFERIADOS::UniFrameCreate(sender);
}

void TfrmCadFERIADOSLIST::UniFrameCreate(ui::Component* sender) {
  part<ui::DBGrid>("dbgSearchCRUD").Hint = "[[fieldmasks:grid-resize|no-paged|]]";
  TfrmCadFERIADOS::UniFrameCreate(sender);
}

void TfrmCadTB_COMPOUNDPK::UniFrameCreate(ui::Component* sender) {
  // One statement filters by id and itemdate through table_pk and table_pk2; the one after [grid]
  // has no filter. It is set before the base create step runs.
  sqlMaster.SetSQL(
      "select tab.* from [[table]] tab where tab.id = :table_pk and tab.itemdate = :table_pk2 "
      "[grid] select [[allpks]], tab.description from [[table]] tab");
  records::TfrmBaseCRUD::UniFrameCreate(sender);
}

}  // namespace coreapp
