// Height expressions of the block grid: one breakpoint entry of an "hr:"
// value is a number ("md-130"), another control's height ("md-ovblock10") or
// that height with one operation ("xs-(btnlkpclear+1)"). Names are looked up
// in the form being laid out, case ignored, so lower-cased values still find
// controls written in any case.
#include <stdexcept>

#include "core/WebUtilities.h"
#include "platform/base/Text.h"
#include "platform/ui/Component.h"
#include "toolkit/BlockGrid.h"
#include "toolkit/HintDirectives.h"

namespace toolkit {
namespace {

constexpr auto kNpos = std::string_view::npos;

int heightOf(ui::Component* c) {
  auto* control = dynamic_cast<ui::Control*>(c);
  return control ? control->Height : 0;
}

std::string_view beforeBlank(std::string_view s) {
  s = base::trimView(s);
  const auto blank = s.find(' ');
  return blank == kNpos ? s : base::trimView(s.substr(0, blank));
}

long long numberOr(std::string_view text, long long fallback) {
  return base::parseInt(text).value_or(fallback);
}

}  // namespace

int ov_GetBlockHeight(ui::Control* oObj, ui::Component* pFrame, std::string_view pParamBlk,
                      std::string_view pAttrib) {
  const int current = oObj ? oObj->Height : 0;
  const std::string key = std::string(pAttrib) + "-";
  const auto at = pParamBlk.find(key);
  if (at == kNpos) return current;
  const std::string_view after = pParamBlk.substr(at + key.size());
  const std::string_view term = beforeBlank(after.substr(0, 200));

  if (core::ReturnLetters(term).empty()) {
    const std::string_view digits = beforeBlank(after.substr(0, 5));
    return static_cast<int>(numberOr(digits, current));
  }
  if (term.find('(') == kNpos) return heightOf(ov_FindControl(term, pFrame));

  char op = 0;
  for (char candidate : {'+', '-', '*', '/'}) {
    if (term.find(candidate) != kNpos) {
      op = candidate;
      break;
    }
  }
  if (op == 0) return current;
  const auto opAt = term.find(op);
  const std::string_view name = opAt > 1 ? term.substr(1, opAt - 1) : std::string_view{};
  ui::Component* named = name.empty() ? nullptr : ov_FindControl(name, pFrame);
  if (!named) return current;
  const int h = heightOf(named);

  std::string_view number = term.substr(opAt + 1, 20);
  const auto close = number.find(')');
  number = close == kNpos ? std::string_view{} : number.substr(0, close);

  switch (op) {
    case '+':
      return static_cast<int>(numberOr(number, 0) + h);
    case '-':
      return static_cast<int>(h - numberOr(number, 0));
    case '*':
      return static_cast<int>(numberOr(number, 0) * h);
    default: {
      const long long divisor = numberOr(number, 1);
      if (divisor == 0)
        throw std::runtime_error("Division by zero in \"" + std::string(term) + "\"");
      return static_cast<int>(h / divisor);
    }
  }
}

}  // namespace toolkit
