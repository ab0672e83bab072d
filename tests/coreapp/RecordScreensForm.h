// Record screens of the core test application beside the holidays screen
// (tests/screens): the holidays again with a first listing of three rows
// and of one grid page, and the example table with a compound key. The
// stand-in main screen's menu opens them.
#pragma once

#include "records/BaseRecordFrame.h"
#include "tests/screens/TestRecordScreens.h"

namespace coreapp {

class TfrmCadFERIADOSFIRST : public screens::TfrmCadFERIADOS {
 public:
  using screens::TfrmCadFERIADOS::TfrmCadFERIADOS;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }
  void UniFrameCreate(ui::Component* sender);
};

class TfrmCadFERIADOSPAGE : public screens::TfrmCadFERIADOS {
 public:
  using screens::TfrmCadFERIADOS::TfrmCadFERIADOS;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }
  void UniFrameCreate(ui::Component* sender);
};

class TfrmCadTB_COMPOUNDPK : public records::TfrmBaseCRUD {
 public:
  using records::TfrmBaseCRUD::TfrmBaseCRUD;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }
  void UniFrameCreate(ui::Component* sender);
};

}  // namespace coreapp
