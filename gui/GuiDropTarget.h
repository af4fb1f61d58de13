// The drop target of a frame's window: dropped text or files become a drop on the frame.
#pragma once

#include "RefCounted.h"
#include "WindowSystem.h"

class GuiFrame;

class GuiDropTarget final : public ws::DropTarget, public RefCounted {
public:
    explicit GuiDropTarget(GuiFrame* frame) : frame_(frame) {}

    int32_t addRef() override { return RefCounted::addRef(); }
    int32_t release() override { return RefCounted::release(); }
    uint32_t dragEnter(const ws::DropData& data, uint32_t keyState, ws::Point screen) override;
    uint32_t dragOver(uint32_t keyState, ws::Point screen) override;
    void dragLeave() override {}
    uint32_t drop(const ws::DropData& data, uint32_t keyState, ws::Point screen) override;

    bool accepting() const { return accepting_; }
    // The longest file name a drop passes on (with its terminator).
    static constexpr size_t kNameCapacity = 1024;

private:
    ~GuiDropTarget() override = default;
    void dropFiles(const std::vector<std::string>& names);

    bool accepting_ = false;
    GuiFrame* frame_;
};
