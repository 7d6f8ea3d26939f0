#include "Net/NetServices.h"

#include "Dynamics/Services/ShipAuthority.h"
#include "Net/NetAuthority.h"

namespace Tessaron::Net {

namespace {

class NetShipAuthority final : public Dynamics::ShipAuthority {
public:
    bool IsReplica() const override { return NetAuthority::IsReplica(); }
    bool MayChangeShips() const override { return NetAuthority::MayChangeShips(); }
};

NetShipAuthority g_authority;

}  // namespace

void NetServices::Register() { Engine::Service<Dynamics::ShipAuthority>::Register(&g_authority); }

}  // namespace Tessaron::Net
