// Record screens for the browser tests, over the seed's tables: holidays,
// cities and the screen the basic tables share. Each lists the first page of
// the table the launcher opened it for, in place of the first search of the
// record screens.
#pragma once

#include <string>

#include "records/BaseRecordFrame.h"

namespace screens {

// The first page of a table as the grid shows it, in the connection's SQL.
std::string firstPageSql(const data::Connection& connection, const std::string& columns,
                         const std::string& table, const std::string& order);

class TestRecordScreen : public records::TfrmBaseCRUD {
 public:
  using records::TfrmBaseCRUD::TfrmBaseCRUD;
  void UniFrameCreate(ui::Component* sender);
  void UniFrameReady(ui::Component* sender);
};

class TfrmCadFERIADOS : public TestRecordScreen {
 public:
  using TestRecordScreen::TestRecordScreen;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }
};

class TfrmCadCIDADES : public TestRecordScreen {
 public:
  using TestRecordScreen::TestRecordScreen;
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
// frames.
void registerTestRecordScreens();

}  // namespace screens
