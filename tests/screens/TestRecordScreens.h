// Record screens for the browser tests, over the seed's tables: holidays,
// cities, employees, suppliers and the screen the basic tables share.
// The basic tables take the base record frame's default SQL template over
// the table the launcher opened them for.
#pragma once

#include "records/BaseRecordFrame.h"

namespace screens {

class TestRecordScreen : public records::TfrmBaseCRUD {
 public:
  using records::TfrmBaseCRUD::TfrmBaseCRUD;
  // The base's ready handler (layout and the first search). When the owner
  // has a "labTime" label (the launcher benchmark's host), its time in
  // microseconds goes in front of what the label says.
  void UniFrameReady(ui::Component* sender);
};

class TfrmCadFERIADOS : public TestRecordScreen {
 public:
  using TestRecordScreen::TestRecordScreen;
  // Searches by code and description, and by date over a period. The
  // record tab holds the facultative check box and the three level switches.
  void UniFrameCreate(ui::Component* sender);
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }
};

// The holidays screen as the product's main screen shows it: edit, delete
// and options buttons in every grid row (record-screen model 3, with the
// filter search). Registered under the holidays screen's class name in its
// place.
class TfrmCadFERIADOSActions : public TfrmCadFERIADOS {
 public:
  using TfrmCadFERIADOS::TfrmCadFERIADOS;
  void UniFrameCreate(ui::Component* sender);
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }
};

// A grid of names, states and city codes, described by column directives.
class TfrmCadCIDADES : public TestRecordScreen {
 public:
  using TestRecordScreen::TestRecordScreen;
  void UniFrameCreate(ui::Component* sender);
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }
};

// The suppliers: code and name, with the screen's own template.
class TfrmCadFORNECEDORES : public TestRecordScreen {
 public:
  using TestRecordScreen::TestRecordScreen;
  void UniFrameCreate(ui::Component* sender);
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }
};

// The company's employees, by code and name; a minimal record tab.
class TfrmCadFUNCIONARIOS : public TestRecordScreen {
 public:
  using TestRecordScreen::TestRecordScreen;
  void UniFrameCreate(ui::Component* sender);
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }
};

// Opened for grupos, marcas, montadoras, carros and ufs.
class TfrmCadBasics : public TestRecordScreen {
 public:
  using TestRecordScreen::TestRecordScreen;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }
};

// Registers the classes and their definitions; once, after the record
// frames. The main screen's server takes the holidays screen with grid
// buttons.
void registerTestRecordScreens();
void registerMainScreenTestScreens();

}  // namespace screens
