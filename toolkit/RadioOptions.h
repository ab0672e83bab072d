// Radio option label names: "bsrgp" + field + two-digit sequence + "_" +
// value, with "_db" for an option bound to the field.
#pragma once

#include <string>
#include <string_view>

#include "core/ServiceDataModule.h"

namespace toolkit {

// The sequence ("02"), value ("E") or field ("Tipo") of "bsrgpTipo02_E_db".
// The value is what follows the last "_" (after a trailing "_db" is taken
// off); a field may itself hold "_".
std::string ov_GetParamFromRGP(std::string_view pName, core::TOVRGPParamType pParam);

// Whether two option labels belong to the same group: the same field part,
// compared exactly, case ignored ("Tipo" is not "TipoPessoa").
bool ov_SameRadioGroup(std::string_view pName, std::string_view pOther);

}  // namespace toolkit
