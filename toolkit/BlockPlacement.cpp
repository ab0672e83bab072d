// Block placement, the last phase of the block grid: blocks flow left to
// right in rows of twelve columns inside their own container, with a border
// offset around and a gap between them. The list is walked once in block
// number order; blocks of another container (a block inside a block, a tab
// sheet) keep a row state of their own, saved per block and restored when
// the walk comes back to that container, so a block placed after a nested
// container's children continues its parent's row.
#include <algorithm>
#include <string>
#include <vector>

#include "core/WebUtilities.h"
#include "platform/base/Text.h"
#include "platform/ui/Component.h"
#include "platform/ui/PageControl.h"
#include "toolkit/BlockGrid.h"
#include "toolkit/HintDirectives.h"

namespace toolkit {
namespace {

// A border flag applies as a plain flag, or with ":mobile" on a mobile screen,
// or with ":desktop" on any other.
bool flagApplies(std::string_view hint, std::string_view flag, bool mobile) {
  const std::string f(flag);
  if (textContains(hint, f + ":mobile") && mobile) return true;
  if (textContains(hint, f + ":desktop") && !mobile) return true;
  return textContains(hint, f) && !textContains(hint, f + ":");
}

bool noBorder(std::string_view hint, std::string_view side, bool mobile) {
  return flagApplies(hint, "noborder-all", mobile) || flagApplies(hint, side, mobile);
}

// Row state of a container.
struct RowState {
  int placedFirst = 0;  // P
  int nextRowTop = 0;   // R: 0 while the row is open
  int columnsUsed = 0;  // C
  int pixelsUsed = 0;   // X
};

// Width constraints of the current block: desktop, mobile, portrait,
// landscape.
struct Constraints {
  int D = 0, M = 0, V = 0, H = 0;
};

void widthLimits(ui::Control* b, const blockgrid::Screen& screen, Constraints& k) {
  for (std::string_view key : {"max-width:", "min-width:", "width:"}) {
    std::string v = ov_GetHintProperty(key, b->Hint);
    if (v.empty()) continue;
    v = v.substr(0, v.find('.'));
    auto variant = [&](const char* subKey) {
      return static_cast<int>(
          base::parseInt(ov_GetHintProperty(subKey, v, true)).value_or(b->Width));
    };
    int limit = 0;
    if (textContains(v, "mobile-v") && screen.portrait) {
      limit = k.V = variant("mobile-v-");
    } else if (textContains(v, "mobile-h") && screen.landscape) {
      limit = k.H = variant("mobile-h-");
    } else if (textContains(v, "mobile-") && screen.mobile) {
      limit = k.M = variant("mobile-");
    } else if (!screen.mobile) {
      const std::string_view trimmed = base::trimView(v);
      const auto plain = base::parseInt(trimmed.substr(0, trimmed.find(' ')));
      if (!plain) continue;
      limit = k.D = static_cast<int>(*plain);
    } else {
      continue;
    }
    if (key == "max-width:")
      b->Width = std::min(b->Width.get(), limit);
    else if (key == "min-width:")
      b->Width = std::max(b->Width.get(), limit);
    else
      b->Width = limit;
  }
}

// Whether a control aligned to fill its parent takes the parent's whole
// width: no margins, and no sibling beside it on the left or right.
bool takesWholeWidth(const ui::Control& c) {
  if (c.AlignWithMargins && (c.Margins.Left != 0 || c.Margins.Right != 0)) return false;
  if (!c.Parent()) return true;
  for (const ui::Control* sibling : c.Parent()->Controls())
    if (sibling != &c && sibling->Visible &&
        (sibling->Align == ui::TAlign::alLeft || sibling->Align == ui::TAlign::alRight))
      return false;
  return true;
}

// The width the browser gives a container of blocks. A page control, its
// tab sheets and the scroll boxes filling them have no width of their own
// here (the browser aligns them): inside a block they fill that block, which
// is placed before the blocks it holds. A container filling a screen in a
// tab wholly (no margins, nothing beside it) is as wide as the screen, which
// the layout pass made as wide as the tab.
int containerWidth(ui::Control* c, const ui::Component* frame) {
  if (!c) return 0;
  std::vector<ui::Control*> filling;
  ui::Control* filled = c;
  bool whole = true;
  while (filled->Parent() &&
         (filled->Align == ui::TAlign::alClient || dynamic_cast<ui::TabSheet*>(filled))) {
    filling.push_back(filled);
    whole = whole && filled->Align == ui::TAlign::alClient && takesWholeWidth(*filled);
    filled = filled->Parent();
    if (blockgrid::blockNumber(filled->Name) != 0 ||
        (whole && filled == frame && blockgrid::fillsTab(*filled))) {
      for (ui::Control* inner : filling) inner->Width = filled->Width;
      return filled->Width;
    }
  }
  return c->Width;
}

}  // namespace

namespace blockgrid {

bool fillsTab(const ui::Control& frame) {
  return frame.Align == ui::TAlign::alClient && dynamic_cast<ui::TabSheet*>(frame.Parent());
}

void placeBlocks(ui::Component* pFrame, const std::vector<ui::Control*>& blocks, int G, int B,
                 int N, const Screen& screen) {
  if (N <= 0) N = 12;
  const size_t count = blocks.size();
  std::vector<RowState> saved(count);

  ui::Control* current = nullptr;
  RowState row;
  size_t F = 0;  // 1-based list index of the first block since the container was entered
  ui::Control* returnedThrough = nullptr;
  int Wc = 0, U = 0;

  auto nextInContainer = [&](size_t f, ui::Control* container) -> ui::Control* {
    for (size_t j = f; j < count; ++j)  // f is 1-based: j = f is the next entry
      if (blocks[j]->Enabled && blocks[j]->Parent() == container) return blocks[j];
    return nullptr;
  };

  for (size_t f = 1; f <= count; ++f) {
    ui::Control* b = blocks[f - 1];
    if (!b->Enabled) continue;
    ui::Control* c = b->Parent();
    ui::Control* pred = f > 1 ? blocks[f - 2] : nullptr;

    if (!current) {
      current = c;
      row = {};
      F = 0;
    } else if (current != c) {
      returnedThrough = nullptr;
      for (size_t a = f - 1; a >= 1; --a) {
        if (blocks[a - 1]->Parent() == c) {
          returnedThrough = blocks[a - 1];
          row = saved[a - 1];
          break;
        }
      }
      current = c;
      if (returnedThrough) {
        pred = returnedThrough;
      } else {
        row.placedFirst = 0;
        row.columnsUsed = 0;
        row.pixelsUsed = 0;
        F = 0;
      }
    }

    const bool L = noBorder(b->Hint, "noborder-left", screen.mobile);
    const bool Rt = noBorder(b->Hint, "noborder-right", screen.mobile);
    const bool Tp = noBorder(b->Hint, "noborder-top", screen.mobile);

    if (F == 0 || returnedThrough) {
      Wc = containerWidth(c, pFrame);
      U = screen.mobile ? (Wc - B / 2) / N : (Wc - B) / N;
    }

    const int tag = static_cast<int>(b->Tag);
    b->Width = std::max(0, tag * U - B + (L ? B : 0));
    Constraints k;
    widthLimits(b, screen, k);
    const std::string hide = ov_GetHintProperty("hide:", b->Hint);
    if ((hide == "mobile-v" && screen.portrait) || (hide == "mobile-h" && screen.landscape) ||
        (hide == "mobile" && screen.mobile))
      b->Width = 0;

    ui::Control* next = nextInContainer(f, c);
    const int NW = next ? static_cast<int>(next->Tag) * U - (Rt ? 0 : B) : 0;

    if (F == 0) F = f;

    if (b->Width > 0) {
      if (!Rt) row.pixelsUsed += B;
      const bool rowEnds = b->Width + row.pixelsUsed >= Wc || tag + row.columnsUsed == N ||
                           b->Width + row.pixelsUsed + NW >= Wc;
      if (rowEnds && k.D == 0 && Rt && b->Width + B <= Wc) b->Width += B;
      row.pixelsUsed += b->Width;
      row.columnsUsed += tag;
    }

    if (f <= F && row.placedFirst == 0) {
      row.placedFirst = 1;
      b->Left = L ? 0 : B;
      b->Top = Tp ? 0 : B;
    } else if (row.nextRowTop == 0) {
      if (pred) {
        b->Left = pred->Left + pred->Width + (pred->Width > 0 ? G : 0) - (L ? B : 0);
        b->Top = std::max(0, pred->Top.get());
      }
    } else {
      b->Left = L ? 0 : B;
      b->Top = std::max(0, Tp ? row.nextRowTop - B : row.nextRowTop);
    }

    if (row.pixelsUsed >= Wc || row.columnsUsed == N || row.pixelsUsed + NW >= Wc) {
      row.nextRowTop = b->Top + B + b->Height;
      if (b->Width > 0 && Rt) {
        if (Wc - row.pixelsUsed > 0) b->Width += Wc - row.pixelsUsed;
        int fixed = 0;
        if (screen.portrait && k.V > 0)
          fixed = k.V;
        else if (screen.landscape && k.H > 0)
          fixed = k.H;
        else if (screen.mobile && k.M > 0)
          fixed = k.M;
        else if (!screen.mobile && k.D > 0)
          fixed = k.D;
        if (fixed > 0) {
          b->Left += b->Width - fixed;
          if (pred) pred->Width += b->Width - fixed;
          b->Width = fixed;
        }
      }
      row.columnsUsed = 0;
      row.pixelsUsed = 0;
    } else {
      row.nextRowTop = 0;
    }
    saved[f - 1] = row;
  }
}

}  // namespace blockgrid

// The nearest lower-numbered enabled block of the form; on the way down a
// missing number is remembered and a disabled one forgotten.
std::string ov_GetBlockPrior(ui::Control* pBlock, ui::Component* pFrameOrig) {
  if (!pBlock) return {};
  const std::string d = core::ReturnNumbers(pBlock->Name);
  const long long n = base::parseInt(d).value_or(0);
  if (n <= 1) return d;
  std::string result;
  for (long long i = n - 1; i >= 1; --i) {
    auto* found =
        dynamic_cast<ui::Control*>(ov_FindControl("ovBlock" + std::to_string(i), pFrameOrig));
    if (found && found->Enabled) return std::to_string(i);
    result = found ? std::string{} : std::to_string(i);
  }
  return result;
}

}  // namespace toolkit
