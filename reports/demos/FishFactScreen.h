// TfrmFishFact: a grid and a record view over a local data set of fish with
// their pictures; moving through the grid shows the species number and
// common name of the row in the status bar.
#pragma once

#include <memory>

#include "platform/data/MemTable.h"
#include "reports/demos/DemoFrame.h"

namespace reports {

class TfrmFishFact : public TfrmDemoFrame {
 public:
  explicit TfrmFishFact(ui::Component* owner);
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  void UniFrameCreate(ui::Component* sender);
  void UniFrameReady(ui::Component* sender);
  void UniFrameDestroy(ui::Component* sender);
  void UniDBGrid1DrawColumnCell(ui::Component* sender, ui::EventArgs& args);
  // A row change or an edit of DataSource1.
  void DataSource1DataChange();

  // The rows shown (loaded with the frame, discarded with it).
  data::MemTable ClientDataSet;
};

}  // namespace reports
