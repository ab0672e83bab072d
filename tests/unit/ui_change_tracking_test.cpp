// After an event the session describes only the controls whose properties
// were written, and still sends every change, however it was made.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/Random.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ServerModule.h"
#include "platform/ui/Session.h"
#include "platform/ui/SessionManager.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// A label that counts how often the session describes it.
class CountingLabel : public ui::Label {
 public:
  using ui::Label::Label;
  // Counts before delegating, so a test can tell whether the session asked this control for a
  // description at all, not only what was sent.
  void describe(ui::PropWriter& out) const override {
    ++described;
    ui::Label::describe(out);
  }
  // Mutable because describe is const.
  mutable int described = 0;
};

// Builds a form holding a panel, with two counting labels and a combo box in the panel, all owned
// by the form. It runs under a session made current through scope_.
class UiChangeTracking : public ::testing::Test {
 protected:
  UiChangeTracking() {
    ui::registerPlatformClasses();
    fs::create_directories(home_);
    module_.setPaths(home_, home_ / "files");
    session_ = std::make_unique<ui::Session>(manager_, base::randomHex(16), base::randomHex(16));
    scope_.emplace(session_.get());
    form_ = ui::make<ui::Form>(nullptr);
    form_->Name = "frmTracked";
    auto* panel = ui::make<ui::Panel>(form_);
    panel->setParent(form_);
    label_ = ui::make<CountingLabel>(form_);
    label_->Name = "labOne";
    label_->setParent(panel);
    other_ = ui::make<CountingLabel>(form_);
    other_->Name = "labTwo";
    other_->setParent(panel);
    combo_ = ui::make<ui::ComboBox>(form_);
    combo_->Name = "cbList";
    combo_->setParent(panel);
    // Cleared after building, so that the controls made above never show up in the first batch a
    // test reads.
    session_->resetBatch();
  }
  ~UiChangeTracking() override {
    // The scope holds a pointer to the session, so it ends before the session is destroyed.
    scope_.reset();
    session_.reset();
    std::error_code ignored;
    // Errors from removal are collected and ignored, so teardown does not throw.
    fs::remove_all(home_, ignored);
  }

  // The properties the next answer updates for control, {} when none.
  json updateOf(const ui::Control& control) {
    // Each call takes what changed since the previous call; the tests read after every write, so
    // each batch holds one write.
    const json batch = json::parse(session_->changesBatch());
    // A write to an existing control must update it, never create it again.
    EXPECT_FALSE(batch.contains("create")) << batch.dump();
    for (const auto& u : batch.value("update", json::array()))
      if (u["id"] == control.id()) return u["props"];
    return json::object();
  }

  // A random suffix gives each fixture its own temporary directory.
  const fs::path home_ = fs::temp_directory_path() / ("ov-tracking-" + base::randomHex(6));
  ui::ServerModule module_;
  ui::SessionManager manager_{module_, 1};
  std::unique_ptr<ui::Session> session_;
  std::optional<ui::CurrentSessionScope> scope_;
  ui::Form* form_ = nullptr;
  CountingLabel* label_ = nullptr;
  CountingLabel* other_ = nullptr;
  ui::ComboBox* combo_ = nullptr;
};

// Each row writes by a different route, and the next batch must carry the new value under its
// browser-side property name. The routes are plain assignment, compound operators, methods,
// writing by name, nested members, collections, event tables, and a write with no session current.
TEST_F(UiChangeTracking, EveryKindOfWriteReachesTheBrowser) {
  struct Case {
    const char* what;
    std::function<void()> write;
    const char* prop;
    json value;
  };
  const Case cases[] = {
      {"assigned", [&] { label_->Caption = "one"; }, "caption", "one"},
      {"appended", [&] { label_->Caption += " more"; }, "caption", "one more"},
      {"counted", [&] { label_->Width += 5; }, "width", 105},
      {"by bounds", [&] { label_->SetBounds(1, 2, 3, 4); }, "top", 2},
      {"by name", [&] { label_->setProperty("Caption", std::string("named")); }, "caption",
       "named"},
      {"font member", [&] { label_->Font.Bold = true; }, "font", json{{"bold", true}}},
      {"anchors",
       [&] {
         // The flags run left, top, right, bottom, so this sets top and right.
         label_->Anchors = ui::TAnchors{false, true, true, false};
       },
       "anchors", json{"akTop", "akRight"}},
      {"margin", [&] { label_->Margins.Left = 9; }, "margins", json{9, 3, 3, 3}},
      {"css class", [&] { label_->AddCls("wide"); }, "cls", json{"wide"}},
      {"client event", [&] { label_->ClientEvents["afterrender"] = "f()"; }, "clientEvents",
       json{{"afterrender", "f()"}}},
      {"event handler", [&] { label_->event("OnClick") = [](ui::Component&, ui::EventArgs&) {}; },
       "events", json{"click"}},
      {"hint", [&] { label_->Hint = "tip"; }, "hint", "tip"},
      {"hidden", [&] { label_->Visible = false; }, "visible", false},
      {"form renamed", [&] { form_->Name = "frmRenamed"; }, "path", "frmRenamed.labOne"},
      {"outside the session",
       [&] {
         // With the scope ended the write still appears in this session's next batch; the scope
         // comes back before the next row.
         scope_.reset();
         label_->Caption = "from elsewhere";
         scope_.emplace(session_.get());
       },
       "caption", "from elsewhere"},
  };
  // Rows run in order on one label, so "appended" builds on "assigned", and "counted" adds 5 to
  // the starting width of 100.
  for (const auto& c : cases) {
    c.write();
    // A property missing from the update reads as null and fails as a mismatch instead of
    // throwing.
    EXPECT_EQ(updateOf(*label_).value(c.prop, json()), c.value) << c.what;
  }
  // Lists: pushing, editing an item, clearing.
  combo_->Items.push_back("a");
  // The whole list is sent after each change to it, not only the item that changed.
  EXPECT_EQ(updateOf(*combo_)["items"], json{"a"});
  combo_->Items[0] = "b";
  EXPECT_EQ(updateOf(*combo_)["items"], json{"b"});
  combo_->Items.clear();
  // Clearing sends an empty list rather than leaving the property out.
  EXPECT_EQ(updateOf(*combo_)["items"], json::array());
}

// A write describes only the written control, so the other label's counter must not move.
TEST_F(UiChangeTracking, OnlyWrittenControlsAreDescribed) {
  const int before = other_->described;
  label_->Caption = "changed";
  EXPECT_EQ(updateOf(*label_)["caption"], "changed");
  EXPECT_EQ(other_->described, before);
  // Writing the value it already has is no change.
  const int labelBefore = label_->described;
  // Assigning the value it already holds yields no update, and describe is not even called.
  label_->Caption = "changed";
  EXPECT_EQ(updateOf(*label_), json::object());
  EXPECT_EQ(label_->described, labelBefore);
  // A control made at run time is created, and the others are left alone.
  auto* added = ui::make<ui::Label>(form_);
  added->setParent(combo_->Parent());
  const json batch = json::parse(session_->changesBatch());
  ASSERT_EQ(batch["create"].size(), 1u);
  EXPECT_EQ(batch["create"][0]["id"], added->id());
  EXPECT_FALSE(batch.contains("update")) << batch.dump();
}

// The combo joined third, so moving it to place 0 shifts both labels down one. Each shifted
// control gets its own tabOrder update.
TEST_F(UiChangeTracking, MovingAControlInTheTabOrderUpdatesEveryControlItShifts) {
  combo_->SetTabOrder(0);
  const json batch = json::parse(session_->changesBatch());
  std::map<int, json> places;
  // Keeps only tabOrder from each update, keyed by control id.
  for (const auto& u : batch.value("update", json::array()))
    if (u["props"].contains("tabOrder")) places[u["id"]] = u["props"]["tabOrder"];
  EXPECT_EQ(places, (std::map<int, json>{{combo_->id(), 0}, {label_->id(), 1}, {other_->id(), 2}}))
      << batch.dump();
}

}  // namespace
