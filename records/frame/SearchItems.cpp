// Search-field items: the expression a search filters on and the field name
// its value is found under.
#include <string>

#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/base/Text.h"
#include "platform/base/Utf8.h"
#include "platform/data/TextFold.h"

namespace core {

namespace {

// At most n characters of a text.
std::string leftChars(std::string_view text, size_t n) {
  std::u32string t = base::toU32(text);
  if (t.size() > n) t.resize(n);
  return base::toUtf8(t);
}

std::string withoutQuotes(std::string text) {
  std::erase(text, '"');
  return text;
}

}  // namespace

std::string tdm_ov::ov_ExtractFieldNameFromSearchItem(const std::string& pItem, bool pAlias) {
  Tmm& m = mainModule();
  const size_t as = pItem.find(" as ");
  if (as != std::string::npos) {
    if (pAlias)
      return withoutQuotes(data::FoldCase(base::trim(leftChars(pItem.substr(as + 4), 40))));
    return data::FoldCase(base::trim(pItem.substr(0, as)));
  }
  const size_t dot = pItem.find('.');
  const std::string name = dot == std::string::npos
                               ? data::FoldCase(base::trim(pItem))
                               : data::FoldCase(base::trim(leftChars(pItem.substr(dot + 1), 40)));
  m.varC_FieldName = name;
  return pAlias ? name : pItem;
}

}  // namespace core
