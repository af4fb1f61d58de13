// CPluginView defaults: a rectangle and a parent window, nothing drawn.
#include "pluginview.h"

#include "interfaceids.h"
#include "objectcounter.h"

namespace Corvane {

// Provides the default behaviour of a view: it counts its references, remembers a rectangle and a
// parent window, and answers the other slots with fixed codes. A new view starts with one
// reference, held by its creator, and release deletes it when the count reaches 0. The constructor
// and destructor keep the module's object count in step with the views alive.
CPluginView::CPluginView() {
    ObjectCounter::increment();
}

CPluginView::~CPluginView() {
    ObjectCounter::decrement();
}

tresult CPluginView::queryInterface(const uint8 iid[16], void** out) {
    if (out == nullptr) {
        return kInvalidArgument;
    }
    if (isSameTUID(iid, kFUnknownIID) || isSameTUID(iid, kPlugViewIID)) {
        // The reference is added for the caller, who must match it with a release.
        addRef();
        *out = static_cast<IPlugView*>(this);
        return kResultOk;
    }
    *out = nullptr;
    return kNoInterface;
}

uint32 CPluginView::addRef() {
    return static_cast<uint32>(++refCount);
}

uint32 CPluginView::release() {
    if (--refCount == 0) {
        delete this;
        return 0;
    }
    return static_cast<uint32>(refCount);
}

// Answers kNotImplemented, unlike the other reserved slots, which answer kResultFalse.
tresult CPluginView::reserved3() {
    return kNotImplemented;
}

tresult CPluginView::attachToParent(void* parentWindow, void* /*unused*/) {
    // The handle is just stored for getParent; nothing is created in the window, and the view does
    // not own it.
    parent = parentWindow;
    return kResultOk;
}

tresult CPluginView::detachFromParent() {
    parent = nullptr;
    return kResultOk;
}

tresult CPluginView::reserved6() {
    return kResultFalse;
}
tresult CPluginView::reserved7() {
    return kResultFalse;
}
tresult CPluginView::reserved8() {
    return kResultFalse;
}
tresult CPluginView::reserved11() {
    return kResultFalse;
}
tresult CPluginView::reserved12() {
    return kResultFalse;
}
tresult CPluginView::reserved13() {
    return kResultFalse;
}
tresult CPluginView::reserved14() {
    return kResultFalse;
}

tresult CPluginView::getViewRect(ViewRect* out) {
    if (out == nullptr) {
        return kInvalidArgument;
    }
    *out = rect;
    return kResultOk;
}

tresult CPluginView::setViewRect(const ViewRect* newRect) {
    // A null rectangle leaves the stored one unchanged and still counts as success.
    if (newRect != nullptr) {
        rect = *newRect;
    }
    return kResultOk;
}

}  // namespace Corvane
