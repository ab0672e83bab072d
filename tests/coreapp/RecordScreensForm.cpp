#include "tests/coreapp/RecordScreensForm.h"

#include "platform/ui/DBGrid.h"

namespace coreapp {

const ui::ClassInfo& TfrmCadFERIADOSFIRST::staticClassInfo() {
  using T = TfrmCadFERIADOSFIRST;
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmCadFERIADOSFIRST", &screens::TfrmCadFERIADOS::staticClassInfo())
          .definition("tests/coreapp/untCadFERIADOSFIRST.form")
          .handler("UniFrameCreate", &T::UniFrameCreate)
          .build();
  return info;
}

const ui::ClassInfo& TfrmCadFERIADOSPAGE::staticClassInfo() {
  using T = TfrmCadFERIADOSPAGE;
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmCadFERIADOSPAGE", &screens::TfrmCadFERIADOS::staticClassInfo())
          .definition("tests/coreapp/untCadFERIADOSPAGE.form")
          .handler("UniFrameCreate", &T::UniFrameCreate)
          .build();
  return info;
}

const ui::ClassInfo& TfrmCadTB_COMPOUNDPK::staticClassInfo() {
  using T = TfrmCadTB_COMPOUNDPK;
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmCadTB_COMPOUNDPK", &records::TfrmBaseCRUD::staticClassInfo())
          .definition("tests/coreapp/untCadTB_COMPOUNDPK.form")
          .handler("UniFrameCreate", &T::UniFrameCreate)
          .build();
  return info;
}

[[maybe_unused]] const bool registered =
    (ui::RegisterClass(TfrmCadFERIADOSFIRST::staticClassInfo()),
     ui::RegisterClass(TfrmCadFERIADOSPAGE::staticClassInfo()),
     ui::RegisterClass(TfrmCadTB_COMPOUNDPK::staticClassInfo()), true);

void TfrmCadFERIADOSFIRST::UniFrameCreate(ui::Component* sender) {
  part<ui::DBGrid>("dbgSearchCRUD").Hint = "[[fieldmasks:grid-resize|firstshow:3|]]";
  screens::TfrmCadFERIADOS::UniFrameCreate(sender);
}

void TfrmCadFERIADOSPAGE::UniFrameCreate(ui::Component* sender) {
  part<ui::DBGrid>("dbgSearchCRUD").Hint = "[[fieldmasks:grid-resize|firstshow:19|]]";
  screens::TfrmCadFERIADOS::UniFrameCreate(sender);
}

void TfrmCadTB_COMPOUNDPK::UniFrameCreate(ui::Component* sender) {
  sqlMaster.SetSQL(
      "select tab.* from [[table]] tab where tab.id = :table_pk and tab.itemdate = :table_pk2 "
      "[grid] select [[allpks]], tab.description from [[table]] tab");
  records::TfrmBaseCRUD::UniFrameCreate(sender);
}

}  // namespace coreapp
