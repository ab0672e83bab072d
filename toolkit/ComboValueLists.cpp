// Combo value lists: a data-bound combo box whose hint holds "cbbx:{M,F}"
// shows its items while its field stores the value of the same position.
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Strings.h"
#include "platform/base/Text.h"
#include "platform/data/DataSource.h"
#include "platform/ui/DBControls.h"
#include "toolkit/ControlPassParts.h"
#include "toolkit/DataState.h"

namespace toolkit {

namespace {

constexpr std::string_view kListKey = "cbbx:{";
constexpr std::size_t kWindow = 200;  // characters the list is read from
constexpr std::size_t kMaxValues = 501;

// The values of the list, or nothing when it does not close in the window.
std::optional<std::vector<std::string>> listValues(const std::string& hint) {
  const std::size_t at = hint.find(kListKey);
  if (at == std::string::npos) return std::nullopt;
  const std::string window = controlpass::copyChars(hint, at + kListKey.size(), kWindow);
  const std::size_t close = window.find('}');
  if (close == std::string::npos) return std::nullopt;
  std::vector<std::string> values;
  std::string_view rest = std::string_view(window).substr(0, close);
  while (values.size() < kMaxValues) {
    const std::size_t comma = rest.find(',');
    values.push_back(base::trim(rest.substr(0, comma)));
    if (comma == std::string::npos) break;
    rest = rest.substr(comma + 1);
  }
  return values;
}

// Whether the field holds the value as a variant comparison reads it.
bool holds(const data::Field& field, const std::string& value) {
  if (field.IsNull()) return false;
  const data::FieldType t = field.DataType();
  if (data::IsIntegerType(t) || data::IsFloatType(t)) {
    try {
      return !value.empty() && field.AsFloat() == core::StrToFloat_Universal(value);
    } catch (const std::exception&) {
      return false;
    }
  }
  return field.AsString() == value;
}

}  // namespace

void ov_UpdateDBComboBox(ui::Component* pForm, bool pIn) {
  if (!pForm) return;
  for (int i = 0; i < pForm->ComponentCount(); ++i) {
    auto* combo = dynamic_cast<ui::DBComboBox*>(pForm->Components(i));
    if (!combo || combo->Hint.find(kListKey) == std::string::npos) continue;
    const auto values = listValues(combo->Hint);
    if (!values) continue;
    combo->ShowsItemIndex = true;
    data::DataSet* ds = combo->DataSet();
    if (!ds || !ds->Active()) continue;
    // A data field the data set lacks is the screen's fault: it is told.
    data::Field& field = ds->FieldByName(combo->DataField);
    if (pIn) {
      for (std::size_t k = 0; k < values->size(); ++k)
        if (holds(field, (*values)[k])) {
          combo->ItemIndex = static_cast<int>(k);
          break;
        }
    } else if ((ds->State() == data::DataSetState::dsEdit ||
                ds->State() == data::DataSetState::dsInsert) &&
               combo->ItemIndex >= 0 && combo->ItemIndex < static_cast<int>(values->size())) {
      field.SetAsString((*values)[static_cast<std::size_t>(combo->ItemIndex)]);
    }
  }
}

}  // namespace toolkit
