// The block grid on a frame of 300 blocks: server time and bytes sent for a
// re-layout after the browser width changed, against a re-layout with nothing
// changed. Run by hand: build/bench/block_grid_bench [rounds].
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Random.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ServerModule.h"
#include "platform/ui/Session.h"
#include "platform/ui/SessionManager.h"
#include "toolkit/LayoutPasses.h"

namespace {

using Clock = std::chrono::steady_clock;

// 300 blocks: 240 on the form in mixed widths, 60 inside twenty groups.
ui::Form* buildForm() {
  auto* form = ui::make<ui::Form>(nullptr);
  form->Name = "frmBench";
  form->Width = 1215;
  form->Height = 4000;
  const char* hints[] = {"[[cols:xs-12 sm-12 md-4|hr:48 mobile-v-150]]",
                         "[[cols:xs-12 sm-6 md-3|noborder-top]]", "[[cols:6|hr:md-(ovBlock1+12)]]",
                         "[[cols:12|min-height:60 mobile-80]]", "[[cols:2|noborder-all|width:36]]"};
  // n numbers the blocks across both loops, so the 240 form blocks are ovBlock1 to ovBlock240 and
  // the 60 nested ones continue from ovBlock241 to ovBlock300, with every name unique.
  int n = 1;
  for (int i = 0; i < 240; ++i, ++n) {
    auto* b = ui::make<ui::ContainerPanel>(form);
    b->Name = "ovBlock" + std::to_string(n);
    // The hints repeat in a cycle of five, so block i takes hints[i % 5]: ovBlock1 gets the first
    // and ovBlock6 gets it again.
    b->Hint = hints[i % 5];
    b->setParent(form);
  }
  for (int g = 0; g < 20; ++g) {
    // The parents are ovBlock4, ovBlock16 and so on up to ovBlock232 (g = 19 gives 19 * 12 + 4).
    // All of them fall within the 240 form blocks, which FindComponent can reach because the form
    // owns every block.
    auto* parent =
        static_cast<ui::Control*>(form->FindComponent("ovBlock" + std::to_string(g * 12 + 4)));
    for (int j = 0; j < 3; ++j, ++n) {
      auto* b = ui::make<ui::ContainerPanel>(form);
      b->Name = "ovBlock" + std::to_string(n);
      b->Hint = "[[cols:xs-12 md-4]]";
      b->setParent(parent);
    }
  }
  return form;
}

struct Figures {
  double micros;
  size_t bytes;
};

// The timing covers both the layout pass and the building of the changes batch. The batch's size
// stands for the bytes that this pass produces.
Figures pass(ui::Session& session, ui::Form* form, int width) {
  const auto start = Clock::now();
  toolkit::ov_ResizeBlocksExecute(form, 0, 15, 15, 12, width, 800, 165, 165, false, false, false,
                                  true);
  const std::string batch = session.changesBatch();
  const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  return {us, batch.size()};
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  // This returns the upper middle value for an even count. rounds is at least 1, so v is never
  // empty here.
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  // A non-numeric argument makes atoi return 0, and std::max raises that to 1 round.
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  ui::ServerModule module;
  ui::SessionManager manager(module, 1);
  auto session = std::make_unique<ui::Session>(manager, base::randomHex(16), base::randomHex(16));
  // The session stays current from here until the end of main, so the form and its blocks are
  // built and laid out within it.
  ui::CurrentSessionScope scope(session.get());
  ui::Form* form = buildForm();
  form->Show();
  // A first pass at the form's own width sets up the initial layout before any measurement, so
  // round 0 does not carry that one-time cost.
  pass(*session, form, 1215);

  std::vector<double> resized, unchanged;
  size_t resizedBytes = 0, unchangedBytes = 0;
  for (int r = 0; r < rounds; ++r) {
    // Even rounds use 700 and odd rounds 1215, so each round's first pass sees a width different
    // from the round before. Round 0 goes from 1215 to 700.
    const int width = r % 2 ? 1215 : 700;
    form->Width = width;
    const Figures a = pass(*session, form, width);
    // The second pass uses the same width right after the first, which is the case where nothing
    // changed.
    const Figures b = pass(*session, form, width);
    resized.push_back(a.micros);
    unchanged.push_back(b.micros);
    // Bytes are the largest seen over all rounds, while times are medians.
    resizedBytes = std::max(resizedBytes, a.bytes);
    unchangedBytes = std::max(unchangedBytes, b.bytes);
  }
  const double ra = median(resized), ub = median(unchanged);
  std::printf("blocks 300, rounds %d\n", rounds);
  std::printf("after a resize:     %8.1f us  %7zu bytes\n", ra, resizedBytes);
  std::printf("nothing changed:    %8.1f us  %7zu bytes\n", ub, unchangedBytes);
  std::printf("time ratio resize / unchanged: %.2f\n", ra / ub);
  session.reset();
  return 0;
}
