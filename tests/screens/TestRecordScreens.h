// Record screens for the browser tests: a cities screen whose grid carries
// every kind of column directive (it takes the product's cities screen's
// place in this build).
#pragma once

#include "records/frame/BaseRecordFrame.h"

namespace screens {

// The cities with titles, a number format and a class by value.
class TfrmCadCIDADES : public records::TfrmBaseCRUD {
 public:
  using records::TfrmBaseCRUD::TfrmBaseCRUD;
  void UniFrameCreate(ui::Component* sender);
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }
};

// Registers the classes and their definitions, before the product's screens.
void registerMainScreenTestScreens();

}  // namespace screens
