// Host path objects and the file opener that opens them.
#pragma once

#include <string>

#include "fobject.h"
#include "ihostservices.h"

namespace modulehost {

// Declares the reference-counted path object and the opener that turns such a path into a stream.
// A path owns its text, so a clone can be changed without affecting the object it came from.
class HostPath : public Corvane::FObject, public Corvane::IHostPath {
public:
    explicit HostPath(std::string text = {});

    Corvane::tresult queryInterface(const Corvane::uint8 iid[16], void** out) override;
    // One override serves both bases, so calls through IHostPath use the count kept by FObject.
    Corvane::uint32 addRef() override { return FObject::addRef(); }
    Corvane::uint32 release() override { return FObject::release(); }
    Corvane::tresult setText(const char* text) override;
    Corvane::tresult clone(Corvane::IHostPath** out) override;
    Corvane::tresult getText(char buffer[Corvane::kHostPathTextSize]) override;

    // Gives the whole text, where getText() cuts it to the caller's buffer.
    const std::string& text() const { return pathText; }

private:
    // Private, so outside code cannot delete a path or put one on the stack; it has to use
    // release().
    ~HostPath() override = default;

    std::string pathText;
};

// Opens the file a path names as a FileStream.
class HostFileOpener : public Corvane::FObject, public Corvane::IHostFileOpener {
public:
    HostFileOpener() = default;

    Corvane::tresult queryInterface(const Corvane::uint8 iid[16], void** out) override;
    Corvane::uint32 addRef() override { return FObject::addRef(); }
    Corvane::uint32 release() override { return FObject::release(); }
    Corvane::tresult openFile(Corvane::IHostPath* path, Corvane::int32 mode, Corvane::IHostStream** out) override;

private:
    ~HostFileOpener() override = default;
};

}  // namespace modulehost
