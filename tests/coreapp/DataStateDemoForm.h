// The data-state demonstration screen, for the browser tests: a 23-row
// SQLite table in a paged grid (5 rows a page) with the program's page bar,
// controls driven by data-state directives, a combo box with a value list,
// a block shown only while a search finds nothing, and edits that carry
// validation rules. Shown first when OV_TEST_MAIN names TfrmDataStateDemo.
#pragma once

#include <memory>

#include "platform/data/Query.h"
#include "platform/ui/Forms.h"

namespace coreapp {

class TfrmDataStateDemo : public ui::Form {
 public:
  explicit TfrmDataStateDemo(ui::Component* owner);
  ~TfrmDataStateDemo() override;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  void UniFormCreate(ui::Component* sender);
  void UniFormReady(ui::Component* sender);
  void dsMasterStateChange(ui::Component* sender);
  void dsMasterDataChange(ui::Component* sender, ui::EventArgs& args);
  void dsSearchChange(ui::Component* sender);
  void btnEofClick(ui::Component* sender);
  void btnLastClick(ui::Component* sender);
  void btnInsertClick(ui::Component* sender);
  void btnEditClick(ui::Component* sender);
  void btnSaveClick(ui::Component* sender);
  void btnCancelClick(ui::Component* sender);
  void btnValidateClick(ui::Component* sender);
  void btnSearchNoneClick(ui::Component* sender);
  void btnSearchAllClick(ui::Component* sender);

 private:
  void search(int upTo);
  void showRecord();

  std::unique_ptr<data::Query> master_;
  std::unique_ptr<data::Query> search_;
  int validations_ = 0;
};

}  // namespace coreapp
