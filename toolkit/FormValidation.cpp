// The form validation walk: every control of the form, in ownership order,
// one pass per "valid:" directive of its hint. A pass compares the value
// with the rule's operators in the rule's type, then runs each named rule
// the remaining hint holds; the last failure of the pass is the alert.
#include "toolkit/FormValidation.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "core/Strings.h"
#include "core/WebUtilities.h"
#include "platform/base/Text.h"
#include "platform/base/Utf8.h"
#include "platform/data/DataSet.h"
#include "platform/ui/Component.h"
#include "platform/ui/DBControls.h"
#include "toolkit/HintDirectives.h"
#include "toolkit/ValidationTypes.h"

namespace toolkit {
namespace {

constexpr auto kNpos = std::string::npos;
// A control whose value text equals this string counts as having no value, and its rules are
// skipped.
constexpr std::string_view kNoValue = "@#$%¨&*-+!";

// The type a comparison is done in; none turns off operator comparisons but not the named rules.
enum class ValueType { none, integer, text, number, date };

struct ControlValue {
  std::string text;
  std::optional<data::FieldType> fieldType;
};

// The value a rule tests: a data-aware control's text and its field's
// type, a plain control's text, or nothing.
std::optional<ControlValue> valueOf(ui::Control& c) {
  // A control with neither a DataSource nor a Text property has nothing to test.
  ControlValue v;
  const bool dataAware = c.hasProperty("DataSource");
  if (!dataAware && !c.hasProperty("Text")) return std::nullopt;
  if (c.hasProperty("Text")) {
    const ui::PropValue text = c.getProperty("Text");
    if (const auto* s = std::get_if<std::string>(&text)) v.text = *s;
  }
  // For a control bound to a field, the field supplies the type; its text comes from ov_ShownText
  // when the control has a Text property, otherwise from the field itself.
  if (auto* binding = dynamic_cast<ui::FieldBinding*>(&c)) {
    if (data::Field* field = binding->Field()) {
      v.fieldType = field->DataType();
      if (!c.hasProperty("Text"))
        v.text = field->AsString();
      else
        v.text = ov_ShownText(c);
    }
  }
  if (v.text == kNoValue) return std::nullopt;
  return v;
}

// Checks run in the order integer, text, number, date. At each step a marker in the rule or the
// field's own type decides, so a string field whose rule says "<float>" is compared as text. Only
// the marker that decided is erased from rule.
ValueType typeOf(std::string& rule, const std::optional<data::FieldType>& field) {
  using data::FieldType;
  auto take = [&](std::string_view marker) {
    const auto at = rule.find(marker);
    if (at == kNpos) return false;
    rule.erase(at, marker.size());
    return true;
  };
  const bool has = field.has_value();
  if (take("<int>") || (has && core::DataTypeIsInt(*field))) return ValueType::integer;
  if (take("<str>") || (has && *field == FieldType::ftString)) return ValueType::text;
  if (take("<float>") || (has && core::DataTypeIsFloat(*field))) return ValueType::number;
  if (take("<date>") || (has && (*field == FieldType::ftDate || *field == FieldType::ftDateTime)))
    return ValueType::date;
  return ValueType::none;
}

// -1, 0 or 1 as a compares with b in the type.
int compare(ValueType type, const std::string& a, const std::string& b) {
  // The type matters: "5" against "10" gives 1 as text but -1 as integers. Unparsable integers and
  // dates count as 0.
  auto sign = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
  switch (type) {
    case ValueType::integer:
      return sign(base::parseInt(a).value_or(0), base::parseInt(b).value_or(0));
    case ValueType::text:
      return sign(a, b);
    case ValueType::number:
      return sign(core::StrToFloat_Universal(a), core::StrToFloat_Universal(b));
    case ValueType::date:
      return sign(ov_DateOfText(a).value_or(0), ov_DateOfText(b).value_or(0));
    case ValueType::none:
      break;
  }
  return 0;
}

bool holds(ValueType type, std::string_view op, const std::string& value,
           const std::string& operand) {
  const int c = compare(type, value, operand);
  if (op == "<>") return c != 0;
  if (op == "=") return c == 0;
  if (op == ">=") return c >= 0;
  if (op == "<=") return c <= 0;
  if (op == "<") return c < 0;
  if (op == ">") return c > 0;
  // An operator not in this list never fails.
  return true;
}

// The operator a comparison starts with, tried in the given order.
std::string_view leadingOperator(std::string_view text,
                                 std::initializer_list<std::string_view> order) {
  // Longer operators come before their prefixes ("<>" and "<=" before "<"), so "<>" is not read as
  // "<".
  for (std::string_view op : order)
    if (text.substr(0, op.size()) == op) return op;
  return {};
}

class Validation {
 public:
  Validation(ui::Component& form, core::Tmm* m) : form_(form), m_(m) {}
  bool result() const { return result_; }

  void validate(ui::Control& c) {
    std::string H = c.Hint;
    // One iteration per "valid:" directive; the comparison pass runs only when the property is
    // found and the control has a value.
    while (textContains(H, "valid:")) {
      std::string rule;
      if (ov_PosHintProperty("valid:", H) > 0) {
        rule = base::trim(ov_GetHintProperty("valid:", H));
        if (auto value = valueOf(c)) pass(c, H, rule, *value);
      }
      const std::string before = H;
      // Removing the text just handled leads to the next directive; when that exact text is not
      // found, every "valid:" is dropped, which ends the loop.
      H = core::replaceAll(H, "valid:" + rule, "");
      if (H == before) H = core::replaceAll(H, "valid:", "");
    }
  }

 private:
  // Reads one of the session module's message texts through a member pointer; empty when there is
  // no module.
  std::string text(std::string core::Tmm::*field) const { return m_ ? m_->*field : std::string{}; }

  void mark(ui::Control& c, bool invalid) {
    // A control that passes again sends nothing unless it was marked.
    if (invalid)
      ov_AddCssClass(&c, "ov-invalid");
    else if (c.HasCls("ov-invalid"))
      ov_RemoveCssClass(&c, "ov-invalid");
    // Every verdict also writes "invalidate:" true or false into the control's hint.
    c.Hint = ov_SetHintProperty(invalid ? "true" : "false", "invalidate:", c.Hint, false);
  }
  void fail(ui::Control& c, std::string message) {
    failed_ = true;
    message_ = std::move(message);
    mark(c, true);
  }

  void pass(ui::Control& c, const std::string& H, const std::string& rule, const ControlValue& v) {
    // failed_ and message_ belong to this pass only, while result_ stays false once any pass has
    // failed.
    failed_ = false;
    message_.clear();
    std::string R = rule;
    const ValueType type = typeOf(R, v.fieldType);
    // The trailing space lets the operand scan in comparison stop at a space even at the end of
    // the rule.
    R += ' ';
    comparison(c, rule, R, type, v.text);
    yesNo(c, R, v.text);
    namedRules(c, H, rule, v.text);
    // A session may hold an empty message text: the failure still counts.
    if (failed_) {
      result_ = false;
      if (core::tdm_ov* dm = core::dm_ov())
        dm->ov_ShowSweetAlert(text(&core::Tmm::MSG_ERROR), message_, "warning", &form_, c.Name, "");
    }
  }

  void comparison(ui::Control& c, const std::string& rule, std::string& R, ValueType type,
                  const std::string& value) {
    // Only one connective is used, and " and " is looked for first. Example: rule ">=1 and <=10"
    // on an integer field splits into ">=1 " and "<=10".
    std::string keyword = " and ";
    auto at = R.find(keyword);
    if (at == kNpos) {
      keyword = " or ";
      at = R.find(keyword);
    }
    std::string_view op2;
    std::string operand2;
    if (at != kNpos) {
      const std::string second = base::trim(R.substr(at + keyword.size()));
      op2 = leadingOperator(second, {"=", "<>", ">=", "<=", ">", "<"});
      operand2 = base::trim(second.substr(op2.size()));
      // R keeps only the first comparison, which yesNo then tests.
      R = R.substr(0, at) + " ";
    }
    if (type == ValueType::none) return;
    const std::string_view op = leadingOperator(R, {"<>", "=", ">=", "<=", "<", ">"});
    if (op.empty()) return;
    const std::string rest = R.substr(op.size());
    // The operand runs up to the next space, so it is written right after the operator, as in
    // ">=1".
    const std::string operand = base::trim(rest.substr(0, rest.find(' ')));

    std::string verdict = holds(type, op, value, operand) ? "0" : "1";
    if (at != kNpos) {
      const bool secondHolds = holds(type, op2, value, operand2);
      // Continuing the example with value 12: ">=1" holds, so verdict is "0", but "<=10" fails, so
      // "and" gives "1" and the pass fails. With " or ", only both failing gives "1".
      if (keyword == " and ")
        verdict = verdict == "1" || !secondHolds ? "1" : "0";
      else
        verdict = verdict == "1" && !secondHolds ? "1" : "";
    }
    if (verdict == "1")
      fail(c, text(&core::Tmm::MSG_VALIDATE_INVALID_VALUE) + "<br>( " + rule + " " + " )");
    else
      mark(c, false);  // an "or" that holds clears an earlier mark too
  }

  void yesNo(ui::Control& c, const std::string& R, const std::string& value) {
    // Applies only when what remains of the rule is exactly "YN".
    if (base::trim(R) != "YN") return;
    const std::string yes = text(&core::Tmm::VALUE_YES), no = text(&core::Tmm::VALUE_NO);
    if (textContains(value, yes) || textContains(value, no))
      mark(c, false);
    else
      fail(c, text(&core::Tmm::MSG_VALIDATE_INVALID_VALUE) + "<br>( " + yes + "/" + no + " )");
  }

  // A test that " notblank" lets an empty value (or one without digits) pass.
  void test(ui::Control& c, bool passes, bool blankAllowed, std::string message) {
    if (passes || blankAllowed)
      mark(c, false);
    else
      fail(c, std::move(message));
  }

  void namedRules(ui::Control& c, const std::string& H, const std::string& rule,
                  const std::string& value) {
    // Named rules are looked for in the whole remaining hint, so one pass can run several of them.
    const bool notBlank = textContains(H, " notblank");
    const bool noDigits = core::ReturnNumbers(value).empty();
    const std::string invalid = text(&core::Tmm::MSG_INVALID);
    const std::string orBlank = text(&core::Tmm::MSG_VALIDATE_OR_BLANK_CONTENT);

    if (textContains(H, "valid:blank")) blank(c, H, rule, value);
    if (textContains(H, "valid:not-exists")) {
      if (ov_RecordExists(&form_, &c, false))
        fail(c, text(&core::Tmm::MSG_VALIDATE_INVALID_EXISTS));
      else
        mark(c, false);
    }
    if (textContains(H, "valid:ip"))
      test(c, ov_TypeIsValid(vtIP, value), notBlank && noDigits, "IP: " + invalid + " " + orBlank);
    // "30/12/1899" is rejected even when it has a valid date form.
    if (textContains(H, "valid:date"))
      test(c, ov_TypeIsValid(vtDATE, value) && value != "30/12/1899", notBlank && value.empty(),
           text(&core::Tmm::MSG_DATETYPE) + ": " + invalid + " " + orBlank);
    if (textContains(H, "valid:email"))
      test(c, ov_TypeIsValid(vtEmail, value), notBlank && value.empty(),
           "Email: " + invalid + " " + orBlank);
    if (textContains(H, "valid:pass"))
      test(c, ov_TypeIsValid(vtPASS, value), notBlank && value.empty(),
           text(&core::Tmm::MSG_VALIDATE_PASSWORD));
    length(c, rule, value, notBlank);
    if (textContains(H, "valid:cpf") || textContains(H, "valid:cnpj"))
      taxNumber(c, H, value, notBlank);
  }

  void blank(ui::Control& c, const std::string& H, const std::string& rule,
             const std::string& value) {
    // Checks the control named by an "ifvisible:" or "ifenabled:" hint property. A name that finds
    // no control does not skip the check; "ifenabled:" is read only when no "ifvisible:" name is
    // given.
    auto hiddenBy = [&](std::string_view key, ui::Prop<bool> ui::Control::*flag) {
      const std::string name = ov_GetHintProperty(key, H);
      if (name.empty()) return std::optional<bool>();
      auto* other = dynamic_cast<ui::Control*>(form_.FindComponent(base::trim(name)));
      return std::optional<bool>(other && !(other->*flag));
    };
    std::optional<bool> skip = hiddenBy("ifvisible:", &ui::Control::Visible);
    if (!skip) skip = hiddenBy("ifenabled:", &ui::Control::Enabled);
    if ((skip && *skip) || ov_TypeIsValid(vtNotBlank, value)) {
      mark(c, false);
      return;
    }
    // A label comes from after "=" in the rule's first word, without "|" and "]]": "blank=Nome]]"
    // gives " [Nome] " for the message's placeholder.
    const std::string word = firstWordOf(rule);
    std::string label;
    if (const auto eq = word.find('='); eq != kNpos) {
      label = word.substr(eq + 1);
      label = core::replaceAll(core::replaceAll(label, "|", ""), "]]", "");
      label = base::trim(label);
    }
    fail(c,
         core::fillPlaceholders(text(&core::Tmm::MSG_VALIDATE_BLANK_FIELD),
                                {word.find('=') != kNpos ? " [" + label + "] " : std::string{}}));
  }

  void length(ui::Control& c, const std::string& rule, const std::string& value, bool notBlank) {
    for (const auto& [key, msg, isMin] :
         {std::tuple{"min-", &core::Tmm::MSG_VALIDATE_LENGTH_MIN, true},
          std::tuple{"max-", &core::Tmm::MSG_VALIDATE_LENGTH_MAX, false}}) {
      if (!textContains(rule, key)) continue;
      // "min-3" gives 3; a number that does not parse gives 0.
      const long long n = base::parseInt(core::replaceAll(firstWordOf(rule), key, "")).value_or(0);
      // A masked control's length is counted on the value with its mask characters cleared.
      const std::string counted =
          textContains(c.Hint, "mask:") ? core::StrTokenClear(value) : value;
      const long long length = static_cast<long long>(base::utf8Length(counted));
      const bool wrong = isMin ? length < n : length > n;
      test(c, !wrong, notBlank && value.empty(),
           core::fillPlaceholders(text(msg), {std::to_string(n), std::to_string(length)}));
    }
  }

  // The person type chosen on the form: the text of the control that
  // `&edTipoPessoa="F J"` names, turned into its stored value through that
  // control's "cbbxdata:" pairs.
  struct PersonType {
    std::string value, individual, company;
  };
  std::optional<PersonType> personType(const std::string& H) {
    const auto amp = H.find(" &");
    if (amp == kNpos) return std::nullopt;
    // Reads at most 100 characters after " &", without "|": "&edX=\"F J\"" names control edX, with
    // "F" as the individual letter and "J" as the company letter.
    std::string directive = base::trim(H.substr(amp + 1, 100));
    directive = core::replaceAll(directive, "|", "");
    const auto eq = directive.find('=');
    if (eq == kNpos) return std::nullopt;
    PersonType p;
    const std::string name = base::trim(directive.substr(1, eq - 1));
    const auto q1 = directive.find('"');
    const auto q2 = q1 == kNpos ? kNpos : directive.find('"', q1 + 1);
    if (q2 != kNpos) {
      const std::string letters = base::trim(directive.substr(q1 + 1, q2 - q1 - 1));
      p.individual = firstWordOf(letters);
      p.company = base::trim(letters.substr(p.individual.size()));
    }
    auto* other = dynamic_cast<ui::Control*>(form_.FindComponent(name));
    if (!other || !(other->hasProperty("DataSource") || other->hasProperty("Text")))
      return std::nullopt;
    if (auto v = valueOf(*other)) p.value = v->text;
    // The other control's shown text is swapped for its stored value: with "cbbxdata:A=F,B=J" and
    // text "A", the pair "A=F" gives "F".
    const std::string pairs = ov_GetHintProperty("cbbxdata:", other->Hint) + ",";
    if (const auto at = pairs.find(p.value); !p.value.empty() && at != kNpos) {
      const std::string pair = pairs.substr(at, pairs.find(',', at) - at);
      if (const auto e = pair.find('='); e != kNpos) p.value = pair.substr(e + 1);
    }
    // No resolved value means no person type, and taxNumber falls back to the digit-count checks.
    if (p.value.empty()) return std::nullopt;
    return p;
  }

  void taxNumber(ui::Control& c, const std::string& H, const std::string& value, bool notBlank) {
    const bool noDigits = core::ReturnNumbers(value).empty();
    if (auto p = personType(H)) {
      // Once a person type is named, only "valid:cpfcnpj" validates; a value matching neither
      // letter passes.
      if (!textContains(H, "valid:cpfcnpj")) return mark(c, false);
      if (p->value == p->individual)
        return test(c, ov_TypeIsValid(vtCPF, value), notBlank && noDigits,
                    "Cpf inválido ou em branco !");
      if (p->value == p->company)
        return test(c, ov_TypeIsValid(vtCNPJ, value), notBlank && noDigits,
                    "Cnpj inválido ou em branco!");
      return mark(c, false);
    }
    // Without a person type, a value is checked as a CPF only up to 11 digits and as a CNPJ only
    // up to 14; longer values pass.
    const size_t digits = core::ReturnNumbers(value).size();
    if (textContains(H, "valid:cpf") && digits <= 11 && !ov_TypeIsValid(vtCPF, value))
      return test(c, false, notBlank && noDigits, "Cpf inválido !");
    if (textContains(H, "valid:cnpj") && digits <= 14 && !ov_TypeIsValid(vtCNPJ, value))
      return test(c, false, notBlank && noDigits, "Cnpj inválido !");
    mark(c, false);
  }

  ui::Component& form_;
  core::Tmm* m_;
  std::string message_;
  bool failed_ = false;
  bool result_ = true;
};

}  // namespace

std::string ov_ShownText(ui::Control& pObj) {
  if (auto* binding = dynamic_cast<ui::FieldBinding*>(&pObj)) {
    const data::DataSet* ds = binding->DataSet();
    const data::Field* field = binding->Field();
    // A bound field's edit text is used only while its dataset is open and holds a record or is
    // inserting one; otherwise the control's Text property, or empty.
    if (ds && field && ds->Active() &&
        (!ds->IsEmpty() || ds->State() == data::DataSetState::dsInsert))
      return ui::fieldEditText(*field);
  }
  if (!pObj.hasProperty("Text")) return {};
  const ui::PropValue text = pObj.getProperty("Text");
  const auto* s = std::get_if<std::string>(&text);
  return s ? *s : std::string{};
}

bool ov_FormValidate(ui::Component* pFormFrame, bool pClear) {
  // No form means nothing to check, so the form counts as valid.
  if (!pFormFrame) return true;
  Validation v(*pFormFrame, core::mm());
  // Indexed: an alert's handler may not add components, but be safe if one does.
  for (int i = 0; i < pFormFrame->ComponentCount(); ++i) {
    auto* c = dynamic_cast<ui::Control*>(pFormFrame->Components(i));
    if (!c) continue;
    // Clearing only removes the invalid mark from controls that carry a "valid:" directive, and
    // always returns true.
    if (pClear) {
      if (textContains(c->Hint, "valid:")) ov_RemoveCssClass(c, "ov-invalid");
      continue;
    }
    v.validate(*c);
  }
  return v.result();
}

}  // namespace toolkit
