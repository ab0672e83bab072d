// Record screens of the core test application, which the stand-in main
// screen's menu opens: the holidays as the base record frame lists them with
// its default template (newest key first), the same with a first listing of
// three rows and of one grid page, and the example table with a compound
// key. Registered before the product's screens, so that the launcher finds
// these holidays first.
#pragma once

#include "records/frame/BaseRecordFrame.h"
#include "records/screens/HolidaysScreen.h"

namespace coreapp {

// The product's holidays screen over the base's default template, order
// and grid directives. When the owner has a "labTime" label (the launcher
// benchmark's host), the ready handler's time in microseconds goes in front
// of what the label says.
class TfrmCadFERIADOS : public records::TfrmCadFERIADOS {
 public:
  using records::TfrmCadFERIADOS::TfrmCadFERIADOS;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }
  void UniFrameCreate(ui::Component* sender);
  void UniFrameReady(ui::Component* sender);
};

class TfrmCadFERIADOSFIRST : public TfrmCadFERIADOS {
 public:
  using TfrmCadFERIADOS::TfrmCadFERIADOS;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }
  void UniFrameCreate(ui::Component* sender);
};

class TfrmCadFERIADOSPAGE : public TfrmCadFERIADOS {
 public:
  using TfrmCadFERIADOS::TfrmCadFERIADOS;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }
  void UniFrameCreate(ui::Component* sender);
};

// The holidays as one scrolling list (not paged).
class TfrmCadFERIADOSLIST : public TfrmCadFERIADOS {
 public:
  using TfrmCadFERIADOS::TfrmCadFERIADOS;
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
