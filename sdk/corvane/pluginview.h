// Base class of the views the handler hands to the host.
#pragma once

#include "ipluginterfaces.h"

namespace Corvane {

// Gives derived views working reference counting, rectangle storage and parent tracking, so they
// override just what they need. Copying is disabled because a copy would duplicate the reference
// count and skip the object count.
class CPluginView : public IPlugView {
public:
    CPluginView();
    CPluginView(const CPluginView&) = delete;
    CPluginView& operator=(const CPluginView&) = delete;

    tresult queryInterface(const uint8 iid[16], void** out) override;
    uint32 addRef() override;
    uint32 release() override;
    tresult reserved3() override;
    tresult attachToParent(void* parent, void* unused) override;
    tresult detachFromParent() override;
    tresult reserved6() override;
    tresult reserved7() override;
    tresult reserved8() override;
    tresult getViewRect(ViewRect* out) override;
    tresult setViewRect(const ViewRect* rect) override;
    tresult reserved11() override;
    tresult reserved12() override;
    tresult reserved13() override;
    tresult reserved14() override;

    void* getParent() const { return parent; }

protected:
    // Virtual because release deletes through a CPluginView pointer and a derived view's
    // destructor must run too. Being declared here, after the interface's methods, it does not
    // disturb their slots.
    virtual ~CPluginView();

    // Starts as all zeros and is open to derived classes, which can set their size directly.
    ViewRect rect{};

private:
    int32 refCount = 1;
    void* parent = nullptr;
};

}  // namespace Corvane
