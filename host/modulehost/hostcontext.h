// The host context handed to a plug-in: it makes the host objects a plug-in asks for.
#pragma once

#include <vector>

#include "fobject.h"
#include "ihostservices.h"

namespace modulehost {

// Makes memory streams, file openers, checkbox and option-list parameters; it has no skin
// loader. Kinds can be refused, to play a host that lacks them.
class HostContext : public Corvane::FObject, public Corvane::IHostContext {
public:
    HostContext() = default;

    Corvane::tresult queryInterface(const Corvane::uint8 iid[16], void** out) override;
    Corvane::uint32 addRef() override { return FObject::addRef(); }
    Corvane::uint32 release() override { return FObject::release(); }
    Corvane::tresult createHostObject(const Corvane::uint8 id[16], void** out) override;

    void refuse(const Corvane::TUID& id);
    int created() const { return createdCount; }

protected:
    ~HostContext() override = default;

private:
    Corvane::FUnknown* make(const Corvane::uint8* id) const;

    std::vector<Corvane::TUID> refused;
    int createdCount = 0;
};

}  // namespace modulehost
