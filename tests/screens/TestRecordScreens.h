// Record screens for the browser tests that the product does not have yet:
// the clients' name, state and city, whose city lookup (70 px code edit,
// both buttons) lists only the chosen state's cities and copies the city's
// IBGE code into the client.
#pragma once

#include "records/BaseRecordFrame.h"

namespace screens {

class TfrmCadCLIENTES : public records::TfrmBaseCRUD {
 public:
  using records::TfrmBaseCRUD::TfrmBaseCRUD;
  void UniFrameCreate(ui::Component* sender);
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }
};

// Registers the classes and their definitions, after the product's own.
void registerMainScreenTestScreens();

}  // namespace screens
