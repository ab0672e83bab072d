// What a user may change on the users screen. A master may change anything.
// Anyone else may grant only permission positions he holds himself (rights
// the edited user already had may stay), may neither set nor clear the
// master flag nor change a master user, and may set a password only for
// himself or for a user being made. Decided on the server when the record is
// saved, whatever the screen's controls allowed.
#pragma once

#include <string>
#include <string_view>

namespace records {

// One save of the users screen, as far as the rules look at it.
struct TOVUserEdit {
  bool EditorMaster = false;
  bool OwnRecord = false;      // the editor saves his own user
  bool Inserting = false;      // a user being made
  bool WasMaster = false;      // the stored master flag before the save
  bool SavesMaster = false;    // the master flag being saved
  bool TouchesMaster = false;  // a master user's rights would be rewritten (its group)
  bool PasswordTyped = false;  // a new password goes with the save
};

// Whether the save needs a master editor.
bool ov_UserEditNeedsMaster(const TOVUserEdit& pEdit);

// The first position (1-based) that pNew grants while neither pBefore nor
// pOwn does; 0 when there is none. The strings hold "1" for a granted
// position; missing positions are denied.
int ov_GrantBeyondOwn(std::string_view pNew, std::string_view pBefore, std::string_view pOwn);

}  // namespace records
