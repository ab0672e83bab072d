#include "bench/app/BenchForms.h"

#include <chrono>
#include <string>
#include <thread>

#include "platform/ui/FormLoader.h"
#include "platform/ui/SessionManager.h"

void registerBenchAppForms();

namespace benchapp {

namespace {

// Controls on the main form in all; event_bench counts them in the first
// batch and prints the number.
constexpr int kControlCount = 50;
// Controls the definition makes: three panels, two labels, three buttons.
constexpr int kDefinedControls = 8;
constexpr int kFieldRows = 14;  // a label and an edit each
constexpr int kExtraButtons = kControlCount - kDefinedControls - 2 * kFieldRows;
static_assert(kExtraButtons > 0);

template <class T>
T* child(ui::Form& form, const char* name) {
  return dynamic_cast<T*>(form.FindComponent(name));
}

}  // namespace

const ui::ClassInfo& TfrmBenchMain::staticClassInfo() {
  using T = TfrmBenchMain;
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmBenchMain", &ui::Form::staticClassInfo())
          .definition("bench/app/untBenchMain.form")
          .handler("FormCreate", &T::FormCreate)
          .handler("btnClickClick", &T::btnClickClick)
          .handler("btnAskClick", &T::btnAskClick)
          .handler("btnSlowClick", &T::btnSlowClick)
          .build();
  return info;
}

const ui::ClassInfo& TfrmBenchQuestion::staticClassInfo() {
  static const ui::ClassInfo info =
      ui::ClassBuilder<TfrmBenchQuestion>("TfrmBenchQuestion", &ui::Form::staticClassInfo())
          .definition("bench/app/untBenchQuestion.form")
          .build();
  return info;
}

// The rest is made here rather than in the definition to keep it short; the
// browser cannot tell the difference.
void TfrmBenchMain::FormCreate(ui::Component*) {
  auto* fields = child<ui::Panel>(*this, "pnFields");
  for (int row = 0; row < kFieldRows; ++row) {
    std::string n = std::to_string(row + 1);
    auto* label = ui::make<ui::Label>(this);
    label->Name = "labField" + n;
    label->Caption = "Field " + n;
    label->SetBounds(8, 12 + row * 32, 100, 17);
    label->setParent(fields);
    auto* edit = ui::make<ui::Edit>(this);
    edit->Name = "edField" + n;
    edit->EmptyText = "value " + n;
    edit->SetBounds(116, 8 + row * 32, 240, 25);
    edit->setParent(fields);
  }
  auto* buttons = child<ui::Panel>(*this, "pnButtons");
  for (int i = 0; i < kExtraButtons; ++i) {
    std::string n = std::to_string(i + 1);
    auto* button = ui::make<ui::Button>(this);
    button->Name = "btnAction" + n;
    button->Caption = "Action " + n;
    button->SetBounds(8, 8 + i * 32, 120, 25);
    button->setParent(buttons);
  }
}

void TfrmBenchMain::btnClickClick(ui::Component*) {
  child<ui::Label>(*this, "labCounter")->Caption = "clicks " + std::to_string(++clicks_);
}

// The handler waits for the answer, as the program's questions do.
void TfrmBenchMain::btnAskClick(ui::Component*) {
  auto* question = ui::create<TfrmBenchQuestion>(nullptr);
  question->fireCreate();
  int answer = question->ShowModal();
  question->Free();
  child<ui::Label>(*this, "labCounter")->Caption = answer == ui::mrYes ? "answer yes" : "answer no";
}

// Off the CPU for a second, like a query on a busy database.
void TfrmBenchMain::btnSlowClick(ui::Component*) {
  std::this_thread::sleep_for(std::chrono::seconds(1));
  child<ui::Label>(*this, "labCounter")->Caption = "slow " + std::to_string(++slowRuns_);
}

void registerBenchClasses() {
  registerBenchAppForms();
  ui::RegisterClass(TfrmBenchMain::staticClassInfo());
  ui::RegisterClass(TfrmBenchQuestion::staticClassInfo());
  ui::registerMainFormClass(TfrmBenchMain::staticClassInfo());
}

}  // namespace benchapp
