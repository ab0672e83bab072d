/*
 * Fills an in-memory table with ten sample fish when the frame is constructed, before any handler
 * runs. On create it binds the table to DataSource1. The source's data-change callback keeps the
 * status bar and picture in step with the current row. Create also sets the grid's hint before
 * running the layout entry. Destroy removes a page style sheet tied to the category edit.
 */
#include "reports/demos/FishFactScreen.h"

#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Session.h"
#include "platform/ui/StatusBar.h"
#include "toolkit/LayoutPasses.h"

namespace reports {

namespace {

// One sample row; lengthCm feeds both length fields, and the row's position in kFish picks its
// picture.
struct Fish {
  int number;
  const char* category;
  const char* commonName;
  const char* speciesName;
  double lengthCm;
  const char* notes;
};

// Sample rows: well-known fish and a line about each.
constexpr Fish kFish[] = {
    {90010, "Triggerfish", "Picasso Triggerfish", "Rhinecanthus aculeatus", 30,
     "Lives on shallow reef flats and grunts when it is disturbed."},
    {90020, "Snapper", "Yellowtail Snapper", "Ocyurus chrysurus", 86,
     "Swims in loose schools above the reef; a popular food fish."},
    {90030, "Wrasse", "Cleaner Wrasse", "Labroides dimidiatus", 14,
     "Keeps cleaning stations where larger fish come to be rid of parasites."},
    {90040, "Angelfish", "Queen Angelfish", "Holacanthus ciliaris", 45,
     "Feeds mostly on sponges; the blue crown gives it its name."},
    {90050, "Cod", "Atlantic Cod", "Gadus morhua", 200,
     "A cold-water fish of the North Atlantic, fished for centuries."},
    {90060, "Scorpionfish", "Red Lionfish", "Pterois volitans", 38,
     "Its long fin spines carry venom; it hunts by cornering small fish."},
    {90070, "Shark", "Whale Shark", "Rhincodon typus", 1200,
     "The largest fish alive; it filters plankton from the water."},
    {90080, "Ray", "Reef Manta Ray", "Mobula alfredi", 500,
     "Glides over reefs with slow beats of its wide fins."},
    {90090, "Grouper", "Goliath Grouper", "Epinephelus itajara", 250,
     "A slow, heavy fish of mangroves and wrecks; it can live for decades."},
    {90100, "Cyprinidae", "Common Carp", "Cyprinus carpio", 120,
     "A fresh-water fish kept in ponds around the world."},
};

}  // namespace

// String fields are sized 15, 30, 40 and 60; the sample texts and picture paths are within those
// sizes.
TfrmFishFact::TfrmFishFact(ui::Component* owner) : TfrmDemoFrame(owner) {
  using data::FieldType;
  ClientDataSet.AddFieldDef("Species No", FieldType::ftInteger);
  ClientDataSet.AddFieldDef("Category", FieldType::ftString, 15);
  ClientDataSet.AddFieldDef("Common_Name", FieldType::ftString, 30);
  ClientDataSet.AddFieldDef("Species Name", FieldType::ftString, 40);
  ClientDataSet.AddFieldDef("Length (cm)", FieldType::ftFloat);
  ClientDataSet.AddFieldDef("Length_In", FieldType::ftFloat);
  ClientDataSet.AddFieldDef("Notes", FieldType::ftMemo);
  ClientDataSet.AddFieldDef("Graphic", FieldType::ftString, 60);
  // The table is created after all field definitions are added, and rows can be appended only
  // after that.
  ClientDataSet.CreateDataSet();
  for (size_t i = 0; i < std::size(kFish); ++i) {
    const Fish& f = kFish[i];
    ClientDataSet.Append();
    ClientDataSet.FieldByName("Species No").SetAsInteger(f.number);
    ClientDataSet.FieldByName("Category").SetAsString(f.category);
    ClientDataSet.FieldByName("Common_Name").SetAsString(f.commonName);
    ClientDataSet.FieldByName("Species Name").SetAsString(f.speciesName);
    ClientDataSet.FieldByName("Length (cm)").SetAsFloat(f.lengthCm);
    ClientDataSet.FieldByName("Length_In")
        .SetAsFloat(static_cast<int>(f.lengthCm / 2.54 * 10) / 10.0);
    ClientDataSet.FieldByName("Notes").SetAsString(f.notes);
    // Pictures are numbered by position from 1, so the fifth row, the cod, gets
    // files/images/fish/5.jpg.
    ClientDataSet.FieldByName("Graphic").SetAsString("files/images/fish/" + std::to_string(i + 1) +
                                                     ".jpg");
    ClientDataSet.Post();
  }
  // Leaves the first row, species 90010, current for the views bound later.
  ClientDataSet.First();
}

const ui::ClassInfo& TfrmFishFact::staticClassInfo() {
  using T = TfrmFishFact;
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmFishFact", &TfrmDemoFrame::staticClassInfo())
          .definition("reports/demos/FishFactScreen.form")
          .handler("UniFrameCreate", &T::UniFrameCreate)
          .handler("UniFrameReady", &T::UniFrameReady)
          .handler("UniFrameDestroy", &T::UniFrameDestroy)
          .handler("UniDBGrid1DrawColumnCell", &T::UniDBGrid1DrawColumnCell)
          .build();
  return info;
}

void TfrmFishFact::UniFrameCreate(ui::Component*) {
  base::logLine("fishfact - create");
  auto& source = part<ui::DataSourceComponent>("DataSource1");
  source.SetDataSet(&ClientDataSet);
  // The callback captures this, so each later row change or edit refreshes the status bar and
  // picture.
  source.Source().OnDataChange = [this](data::DataSource&, data::Field*) {
    DataSource1DataChange();
  };
  // Set before the layout entry runs below, so the grid carries its directives when the layout is
  // rendered.
  part<ui::Control>("UniDBGrid1").Hint =
      "[[fieldmasks:grid-resize|grid-forcefit:8 mobile-v-5 mobile-h-8|notes[[     visible:false "
      "]];]]";
  renderDemoLayout(this);
  // Shows the first row at once instead of waiting for a data change.
  DataSource1DataChange();
}

void TfrmFishFact::UniFrameReady(ui::Component*) {
  base::logLine("fishfact - create");
  if (core::tdm_ov* dm = core::dm_ov()) dm->ov_ResizeBlocks(this, true, true, true);
  // The grid update runs after the block resize, and runs even without the service module.
  toolkit::ov_DBGridUpdateAll(this, false, false, true);
}

void TfrmFishFact::UniFrameDestroy(ui::Component*) {
  // The category edit's style sheet, when a page script made one.
  if (ui::Session* s = session(); s && FindComponent("UniDBEdit1"))
    s->addScript("Ext.util.CSS.removeStyleSheet(" +
                 base::jsonString(part<ui::Control>("UniDBEdit1").JSName() + "_css") + ");");
}

void TfrmFishFact::UniDBGrid1DrawColumnCell(ui::Component* sender, ui::EventArgs&) {
  // A sender that is not a DBGrid draws nothing through the service module.
  auto* grid = dynamic_cast<ui::DBGrid*>(sender);
  if (core::tdm_ov* dm = core::dm_ov(); dm && grid)
    dm->ov_GridDrawCell(sender, 0, 0, grid->DrawingColumn(), grid->CellAttribs());
}

void TfrmFishFact::DataSource1DataChange() {
  // An inactive or empty table leaves the status bar and picture as they were.
  if (!ClientDataSet.Active() || ClientDataSet.RecordCount() == 0) return;
  auto& bar = part<ui::StatusBar>("stBar");
  while (bar.Panels.size() < 2) bar.AddPanel({}, 120);
  bar.Panels[0].Text = ClientDataSet.FieldByName("species no").AsString();
  bar.Panels[1].Text = ClientDataSet.FieldByName("common_name").AsString();
  // The picture's Url takes the row's relative Graphic path as it stands.
  part<ui::Image>("imgGraphic").Url = ClientDataSet.FieldByName("Graphic").AsString();
}

}  // namespace reports
