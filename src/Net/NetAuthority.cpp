#include "Net/NetAuthority.h"

#include "Engine/Core/StartupHooks.h"

namespace Tessaron::Net {

namespace {
NetRole role = NetRole::Offline;
bool applyingRemote = false;

void ResetNetAuthority() { NetAuthority::ResetStatics(); }
TESSARON_BEFORE_SCENE(ResetNetAuthority);
}  // namespace

NetRole NetAuthority::Role() { return role; }
void NetAuthority::SetRole(NetRole newRole) { role = newRole; }
bool NetAuthority::IsReplica() { return role == NetRole::Client; }
bool NetAuthority::ApplyingRemote() { return applyingRemote; }
void NetAuthority::SetApplyingRemote(bool value) { applyingRemote = value; }

void NetAuthority::ResetStatics() {
    role = NetRole::Offline;
    applyingRemote = false;
}

}  // namespace Tessaron::Net
