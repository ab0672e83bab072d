/*
 * Builds 200 controls that carry directives into the paHost panel when the form is made. After
 * that, each pass click times one control pass over the whole form on the server's steady clock
 * and writes "pass <n> <microseconds>" into labTime. The idle click writes "idle <n> 0" without
 * doing any work, which gives a round trip to compare against. Both buttons share the runs_
 * counter, so n counts clicks of either button.
 */
#include "tests/coreapp/ToolkitBenchForm.h"

#include <chrono>
#include <string>

#include "core/MainModule.h"
#include "toolkit/LayoutPasses.h"

namespace coreapp {

namespace {

// Five kinds in turn, so 40 of each, laid out five to a row in 40 rows.
constexpr int kControls = 200;

// The form owns the control and host is its parent. Names get the index as a suffix: labIcon0,
// edLink1, btnIcon2 and so on.
template <class T>
T* place(ui::Form& form, ui::Control* host, const std::string& name, const std::string& hint,
         int i) {
  T* c = ui::make<T>(&form);
  c->Name = name + std::to_string(i);
  c->Hint = hint;
  c->setParent(host);
  // Column i%5 and row i/5: for i=7, the left edge is 8+2*230=468 and the top is 4+1*18=22.
  c->SetBounds(8 + (i % 5) * 230, 4 + (i / 5) * 18, 200, 16);
  return c;
}

}  // namespace

TfrmToolkitBench::TfrmToolkitBench(ui::Component* owner) : ui::Form(owner) {}

const ui::ClassInfo& TfrmToolkitBench::staticClassInfo() {
  using T = TfrmToolkitBench;
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmToolkitBench", &ui::Form::staticClassInfo())
          .definition("tests/coreapp/untToolkitBench.form")
          .handler("FormCreate", &T::FormCreate)
          .handler("btnPassClick", &T::btnPassClick)
          .handler("btnIdleClick", &T::btnIdleClick)
          .build();
  return info;
}

[[maybe_unused]] const bool registered =
    (ui::RegisterClass(TfrmToolkitBench::staticClassInfo()), true);

// Five kinds of decorated control, 40 of each.
void TfrmToolkitBench::FormCreate(ui::Component*) {
  auto* host = dynamic_cast<ui::Control*>(FindComponent("paHost"));
  for (int i = 0; i < kControls; ++i) {
    switch (i % 5) {
      case 0:
        place<ui::Label>(*this, host, "labIcon",
                         "[[ico:fas-envelope 2x|append|cls:text-primary|hint:Mail t:mail c:info]]",
                         i)
            ->Caption = "Mail " + std::to_string(i);
        break;
      case 1:
        place<ui::Edit>(*this, host, "edLink", "[[link:|hint:Address w:200]]", i);
        break;
      case 2:
        place<ui::Button>(*this, host, "btnIcon",
                          "[[ico:fas-save|append|ico-pos:right|cls:btn-save]]", i)
            ->Caption = "Save";
        break;
      case 3:
        place<ui::Panel>(*this, host, "paRound",
                         "[[round:t l|border:b color-silver-light|cls:card]]", i);
        break;
      default:
        place<ui::Edit>(*this, host, "edIcon", "[[inputico:fas-user|dial:|cls:wide]]", i);
        break;
    }
  }
}

void TfrmToolkitBench::btnPassClick(ui::Component*) {
  const core::Tmm* m = core::mm();
  // Only the pass itself is inside the timed span; the label update comes after it.
  const auto start = std::chrono::steady_clock::now();
  // Without a main module, the pass gets an empty menu colour.
  toolkit::ov_RenderControlsExecute(this, m ? m->CONFIG_LAYOUT_MENU_COLOR : std::string(), nullptr);
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::steady_clock::now() - start)
                      .count();
  auto* label = dynamic_cast<ui::Label*>(FindComponent("labTime"));
  label->Caption = "pass " + std::to_string(++runs_) + " " + std::to_string(us);
}

void TfrmToolkitBench::btnIdleClick(ui::Component*) {
  auto* label = dynamic_cast<ui::Label*>(FindComponent("labTime"));
  label->Caption = "idle " + std::to_string(++runs_) + " 0";
}

}  // namespace coreapp
