// The kinds of browser input mask that ov_MaskAdjust puts on an edit.
#pragma once

namespace core {

enum TOVMaskType { mtUNMASK, mtCNPJ, mtCPF, mtPHONE, mtPHONEDDD, mtDATE, mtCEP, mtCARPLATE };

}  // namespace core
