// A host of the export handler written from sdk/corvane alone, as a host application outside this
// system would be: its own context, attribute list, streams, paths, file opener and parameters.
#pragma once

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "attributevalue.h"
#include "fobject.h"
#include "ihostservices.h"
#include "interfaceids.h"
#include "ipluginterfaces.h"

namespace sdkhost {

// An object of one host interface: answers that interface's identifier and FObject's.
template <typename Interface, const Corvane::TUID& kIID>
class HostObject : public Corvane::FObject, public Interface {
public:
    Corvane::tresult queryInterface(const Corvane::uint8 iid[16], void** out) override {
        if (out != nullptr && Corvane::isSameTUID(iid, kIID)) {
            return answerInterface(static_cast<Interface*>(this), out);
        }
        return FObject::queryInterface(iid, out);
    }
    Corvane::uint32 addRef() override { return FObject::addRef(); }
    Corvane::uint32 release() override { return FObject::release(); }
};

// Stored values by key; getValue hands out a copy the handler clears.
class Attributes : public Corvane::FObject, public Corvane::IHostAttributes {
public:
    Corvane::tresult queryInterface(const Corvane::uint8 iid[16], void** out) override {
        return FObject::queryInterface(iid, out);
    }
    Corvane::uint32 addRef() override { return FObject::addRef(); }
    Corvane::uint32 release() override { return FObject::release(); }
    Corvane::tresult getValue(const char* key, Corvane::AttributeValue* out) override;
    Corvane::tresult setValue(const char* key, const Corvane::AttributeValue* value, Corvane::int32 flags) override;

    void set(const char* key, const Corvane::AttributeValue& value) { values[key] = value; }
    const Corvane::AttributeValue* find(const char* key) const;

private:
    std::map<std::string, Corvane::AttributeValue> values;
};

// A stream in memory, written, rewound and read back.
class MemoryStream : public HostObject<Corvane::IHostStream, Corvane::kHostStreamIID> {
public:
    Corvane::tresult read(void* buffer, Corvane::int32 size, Corvane::int32* done) override;
    Corvane::tresult write(const void* buffer, Corvane::int32 size, Corvane::int32* done) override;
    Corvane::tresult seek(Corvane::int64 position, Corvane::int32 mode, Corvane::int64* result) override;
    Corvane::tresult tell(Corvane::int64* position) override;

    std::vector<Corvane::uint8> bytes;

private:
    std::size_t position = 0;
};

// A file opened for writing (the file opener's streams).
class FileStream : public HostObject<Corvane::IHostStream, Corvane::kHostStreamIID> {
public:
    explicit FileStream(std::FILE* opened) : file(opened) {}
    Corvane::tresult read(void* buffer, Corvane::int32 size, Corvane::int32* done) override;
    Corvane::tresult write(const void* buffer, Corvane::int32 size, Corvane::int32* done) override;
    Corvane::tresult seek(Corvane::int64 position, Corvane::int32 mode, Corvane::int64* result) override;
    Corvane::tresult tell(Corvane::int64* position) override;

protected:
    ~FileStream() override { std::fclose(file); }

private:
    std::FILE* file;
};

// A path text; getText does what IHostPath says: the text cut to the buffer, and kResultOk.
class Path : public HostObject<Corvane::IHostPath, Corvane::kHostPathIID> {
public:
    explicit Path(std::string pathText) : text(std::move(pathText)) {}
    Corvane::tresult setText(const char* newText) override;
    Corvane::tresult clone(Corvane::IHostPath** out) override;
    Corvane::tresult getText(char buffer[Corvane::kHostPathTextSize]) override;

    std::string text;
};

// Opens the whole text of this host's own paths as files, and keeps every name it was asked for.
class FileOpener : public HostObject<Corvane::IHostFileOpener, Corvane::kHostFileOpenerIID> {
public:
    explicit FileOpener(std::vector<std::string>& openedNames) : names(openedNames) {}
    Corvane::tresult openFile(Corvane::IHostPath* path, Corvane::int32 mode, Corvane::IHostStream** out) override;

private:
    std::vector<std::string>& names;
};

// A control: its value (starting where the host starts it) and its tag; no user changes it.
class Parameter : public Corvane::FObject, public Corvane::IHostParameter {
public:
    explicit Parameter(Corvane::int32 startValue) : value(startValue) {}
    Corvane::tresult queryInterface(const Corvane::uint8 iid[16], void** out) override {
        return FObject::queryInterface(iid, out);
    }
    Corvane::uint32 addRef() override { return FObject::addRef(); }
    Corvane::uint32 release() override { return FObject::release(); }
    Corvane::int32 getValue() override { return value; }
    Corvane::tresult setValue(Corvane::int32 newValue) override {
        value = newValue;
        return Corvane::kResultOk;
    }
    Corvane::tresult setController(Corvane::IPlugController* /*controller*/, Corvane::int32 newTag) override {
        tag = newTag;
        return Corvane::kResultOk;
    }
    Corvane::int32 getTag() override { return tag; }
    Corvane::tresult initOptionList(const char* /*firstEntry*/, Corvane::int32 /*flags*/) override {
        return Corvane::kResultOk;
    }
    Corvane::tresult initCheckbox(Corvane::int32 /*first*/, Corvane::int32 /*second*/) override {
        return Corvane::kResultOk;
    }

private:
    Corvane::int32 value;
    Corvane::int32 tag = 0;
};

// Makes file openers, memory streams and parameters; no skin loader.
class Context : public HostObject<Corvane::IHostContext, Corvane::kHostContextIID> {
public:
    Corvane::tresult createHostObject(const Corvane::uint8 id[16], void** out) override;

    Corvane::int32 parameterStart = 0;     // the value every new parameter starts at
    std::vector<std::string> openedNames;  // every name a file opener was asked to open
};

// DTSExportHandler.so, loaded by its path, and its factory; released and unloaded at the end.
class Module {
public:
    explicit Module(const char* path);
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;
    ~Module();

    Corvane::IPluginFactory* factory() const { return pluginFactory; }
    // The first class of the category, or an empty (invalid) record.
    Corvane::ClassInfoRecord findClass(const char* category) const;

private:
    void* library = nullptr;
    Corvane::IPluginFactory* pluginFactory = nullptr;
};

// Holds the one reference a create call or a query gave.
template <typename T>
struct Released {
    void operator()(T* object) const { object->release(); }
};
template <typename T>
using Owned = std::unique_ptr<T, Released<T>>;

}  // namespace sdkhost
