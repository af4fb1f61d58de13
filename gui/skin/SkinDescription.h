// The reader of a skin description: parameter definitions, resources and control records from
// the deciphered XML text. The text is untrusted: every count and text is bounded.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "ControlRecord.h"
#include "ParameterModel.h"
#include "XmlParser.h"

struct ResourceRecord {
    char name[64] = {};
    char path[256] = {};
    char type[8] = {};  // "BITMAP", "CURSOR" or "ICON"
    int32_t id = 0;
};

class SkinDescription : public XmlParser {
public:
    static constexpr int32_t kMaxParameters = 1024;
    static constexpr int32_t kMaxResources = 1024;
    static constexpr int32_t kMaxControls = 1024;
    static constexpr int32_t kMaxTracks = 64;
    static constexpr int32_t kMaxValueSize = 0x10000;
    static constexpr int32_t kMaxContainers = 63;  // numbered 1 to 63
    static constexpr int32_t kMaxDepth = 64;
    static constexpr int32_t kMaxResourceId = 0xFFFF;
    static constexpr int32_t kMaxCoordinate = 0x7FFF;
    static constexpr int32_t kChunkBytes = 512;

    SkinDescription();
    // The records read so far, with a parser of its own: a parse into the copy leaves these as they are.
    SkinDescription(const SkinDescription& other);
    SkinDescription& operator=(const SkinDescription&) = delete;

    // Reads one description (the control list starts empty, parameters and resources add up), in
    // chunks of 512 bytes up to the first zero byte. Throws std::runtime_error with the parser's
    // error text and line, or with the first value over its bounds; what was read before stays.
    void parse(std::istream& input);

    const std::vector<ParameterRecord>& parameters() const { return parameters_; }
    const std::vector<ControlRecord>& controls() const { return controls_; }
    const std::vector<ResourceRecord>& resources() const { return resources_; }
    // Writes the warnings of the last parse ("Parameter ... not found") to the standard output; the
    // parse only keeps them, so a description refused after them warns of nothing.
    void printWarnings() const;
    std::vector<int32_t> resourceIds() const;
    // The id of the resource named by the template's background; 0 when there is none.
    int32_t backgroundBitmapId() const { return resourceIdByName(background_.c_str(), 0); }

    void startElement(const char* name, const char** attributes) override;
    void endElement(const char* name) override;

private:
    void readParameter(const char** attributes);
    void storeParameter(const ParameterRecord& record);
    void readResource(const char* element, const char** attributes);
    void readControl(const char* element, const char** attributes);
    void applyControlAttribute(ControlRecord& record, const char* name, const char* value);
    void linkParameter(ControlRecord& record, const char* name);
    void storeControl(const ControlRecord& record);
    void sortParameters();
    bool isControlPlace() const;
    const char* parent() const;
    int32_t resourceIdByName(const char* name, int32_t missing) const;
    // The first fault of a parse wins; with stop, the parse ends here.
    void fault(const std::string& what, bool stopHere);
    template <size_t N>
    void copyText(char (&field)[N], const char* value, const char* what);
    int32_t boundedInt(const char* value, int32_t low, int32_t high, int32_t fallback, const char* what);
    float finiteFloat(const char* value, float fallback, const char* what);

    std::string background_;
    std::vector<std::string> stack_;
    std::vector<ControlRecord> controls_;
    std::vector<ParameterRecord> parameters_;
    std::vector<ResourceRecord> resources_;
    std::vector<std::string> warnings_;
    int32_t currentContainer_ = -1;
    int32_t containerCount_ = 0;
    std::string fault_;
};
