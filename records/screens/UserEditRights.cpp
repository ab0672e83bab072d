/*
 * Rule checks for the users screen: whether a save needs a master editor, and the first permission
 * position a save grants beyond what the user had and the editor holds.
 */
#include "records/screens/UserEditRights.h"

namespace records {

bool ov_UserEditNeedsMaster(const TOVUserEdit& pEdit) {
  if (pEdit.EditorMaster) return false;
  if (pEdit.WasMaster || pEdit.SavesMaster || pEdit.TouchesMaster) return true;
  return pEdit.PasswordTyped && !pEdit.OwnRecord && !pEdit.Inserting;
}

int ov_GrantBeyondOwn(std::string_view pNew, std::string_view pBefore, std::string_view pOwn) {
  auto granted = [](std::string_view s, size_t i) { return i < s.size() && s[i] == '1'; };
  // Example: pNew "011", pBefore "010", pOwn "000" returns 3, since position 2 was already held.
  for (size_t i = 0; i < pNew.size(); ++i)
    if (granted(pNew, i) && !granted(pBefore, i) && !granted(pOwn, i))
      return static_cast<int>(i + 1);
  return 0;
}

}  // namespace records
