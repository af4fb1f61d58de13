// The skin description reader: one fresh parser per description, wrapped in a "<start>" element
// so that the text may hold several top-level elements.
#include "SkinDescription.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <stdexcept>

namespace {

// The wrapper holds no line break, so the line numbers in faults and parser errors still match the
// skin text itself.
constexpr char kOpen[] = "<start>";
constexpr char kClose[] = "</start>";

bool is(const char* a, const char* b) {
    return std::strcmp(a, b) == 0;
}
bool isNoCase(const char* a, const char* b) {
    return strcasecmp(a, b) == 0;
}

// Walks expat's attribute array, in which names and values alternate and a null name ends the
// list. Null means the attribute is absent, which callers tell apart from an empty value.
const char* attribute(const char** attributes, const char* name) {
    for (const char** a = attributes; a && a[0]; a += 2)
        if (is(a[0], name))
            return a[1];
    return nullptr;
}

// The class is the sort key of sortParameters: automatable parameters come first (0), external
// ones next (1), and everything else, an unknown style included, last (2).
int32_t styleClassOf(const char* style) {
    if (is(style, "automatable"))
        return 0;
    return is(style, "external") ? 1 : 2;
}

}  // namespace

SkinDescription::SkinDescription() : XmlParser(false) {}

// The copy takes over the results of parsing only. It gets a parser of its own, and the element
// stack, fault and warnings of the other object stay behind.
SkinDescription::SkinDescription(const SkinDescription& other)
    : XmlParser(false), background_(other.background_), controls_(other.controls_), parameters_(other.parameters_),
      resources_(other.resources_) {}

// Only the first fault is kept, with the line the parser had reached. Every fault makes parse
// throw in the end; stopHere decides whether reading ends at once or runs on to the end of the
// text.
void SkinDescription::fault(const std::string& what, bool stopHere) {
    if (fault_.empty())
        fault_ = what + " at line " + std::to_string(parser() ? XML_GetCurrentLineNumber(parser()) : 0);
    if (stopHere)
        stop();
}

// Text that does not fit is cut to N - 1 bytes and recorded as a fault. The field is terminated in
// either case, so later string comparisons on it stay within the array.
template <size_t N>
void SkinDescription::copyText(char (&field)[N], const char* value, const char* what) {
    size_t n = std::strlen(value);
    if (n >= N)
        fault(std::string(what) + " longer than " + std::to_string(N - 1) + " bytes", false);
    n = std::min(n, N - 1);
    std::memcpy(field, value, n);
    field[n] = '\0';
}

// Text without leading digits gives the fallback silently, while a number outside low..high gives
// the fallback and a fault. Characters after the number are ignored, so "12px" reads as 12. A
// number too long for long long is clamped by strtoll and then caught by the range check.
int32_t SkinDescription::boundedInt(const char* value, int32_t low, int32_t high, int32_t fallback, const char* what) {
    char* end = nullptr;
    long long v = std::strtoll(value, &end, 10);
    if (end == value)
        return fallback;
    if (v < low || v > high) {
        fault(std::string(what) + " out of range", false);
        return fallback;
    }
    return int32_t(v);
}

// Text that is no number reads as 0, since strtof returns 0 for it. The fallback is for
// infinities, NaN and values too large for a float.
float SkinDescription::finiteFloat(const char* value, float fallback, const char* what) {
    float v = std::strtof(value, nullptr);
    if (std::isfinite(v))
        return v;
    fault(std::string(what) + " is not a finite number", false);
    return fallback;
}

// ---- parsing ----

void SkinDescription::parse(std::istream& input) {
    // Controls start afresh, but parameters, resources and the background stay from an earlier
    // parse. A second description therefore adds to them: a parameter of the same name is
    // replaced, while a resource keeps its first definition.
    controls_.clear();
    stack_.clear();
    currentContainer_ = -1;
    containerCount_ = 0;  // container numbers restart with the control list
    fault_.clear();
    warnings_.clear();
    restart();
    if (!parser())
        throw std::runtime_error("out of memory");
    bool ok = feed(kOpen, int(sizeof kOpen - 1), false);
    char chunk[kChunkBytes];
    while (ok) {
        input.read(chunk, kChunkBytes);
        std::streamsize got = input.gcount();
        // A zero byte ends the text, and whatever follows it is ignored. A chunk shortened by it
        // or by the end of the input leaves the loop below. Input that fills its chunks exactly
        // costs one more read, which feeds an empty piece.
        const char* zero = static_cast<const char*>(std::memchr(chunk, 0, size_t(got)));
        int length = int(zero ? zero - chunk : got);
        ok = feed(chunk, length, false);
        if (length < kChunkBytes)
            break;
    }
    // The closing tag is the final piece, so an element left open in the text shows up here as a
    // mismatched tag.
    if (ok)
        ok = feed(kClose, int(sizeof kClose - 1), true);
    // The recorded fault is tested before the parser's own error, because a stop from a handler
    // would otherwise be reported as a mere abort without its reason.
    if (!fault_.empty())
        throw std::runtime_error(fault_);
    if (!ok) {
        XML_Error code = XML_GetErrorCode(parser());
        throw std::runtime_error(std::string(XML_ErrorString(code)) + " at line " +
                                 std::to_string(XML_GetCurrentLineNumber(parser())));
    }
}

void SkinDescription::printWarnings() const {
    for (const std::string& warning : warnings_)
        std::fputs(warning.c_str(), stdout);
    std::fflush(stdout);
}

// The top of the stack is the element being handled, so its parent is the entry below. This holds
// in both handlers, as startElement pushes before asking and endElement pops afterwards. The
// outermost element gets an empty string.
const char* SkinDescription::parent() const {
    return stack_.size() >= 2 ? stack_[stack_.size() - 2].c_str() : "";
}

// Controls are the children of "template" and of a container inside it.
bool SkinDescription::isControlPlace() const {
    if (is(parent(), "template"))
        return true;
    // Only a container directly under the template counts: in template > container > knob the knob
    // is a control, but one container deeper it is not.
    return stack_.size() >= 3 && isNoCase(parent(), "container") && is(stack_[stack_.size() - 3].c_str(), "template");
}

void SkinDescription::startElement(const char* name, const char** attributes) {
    // The depth includes the "<start>" wrapper, which takes the first place on the stack.
    if (stack_.size() >= size_t(kMaxDepth))
        return fault("elements nested deeper than " + std::to_string(kMaxDepth), true);
    stack_.emplace_back(name);
    if (is(parent(), "parameters"))
        readParameter(attributes);
    else if (is(parent(), "resources") && (is(name, "bitmap") || is(name, "cursor") || is(name, "icon")))
        readResource(name, attributes);
    else if (is(name, "template")) {
        char background[sizeof ResourceRecord::name];  // a resource name
        // A template without a background attribute clears the name set before.
        const char* value = attribute(attributes, "background");
        copyText(background, value ? value : "", "template background");
        background_ = background;
    } else if (isControlPlace())
        readControl(name, attributes);
}

void SkinDescription::endElement(const char* name) {
    // Sorting waits until the whole section is read, so the indexes are final before a template
    // that follows links its controls to them.
    if (is(name, "parameters"))
        sortParameters();
    if (isNoCase(name, "container") && isControlPlace())
        currentContainer_ = -1;
    if (!stack_.empty())
        stack_.pop_back();
}

// ---- parameters ----

void SkinDescription::readParameter(const char** attributes) {
    ParameterRecord r;
    for (const char** a = attributes; a[0]; a += 2) {
        const char *key = a[0], *value = a[1];
        if (is(key, "min"))
            r.minimum = finiteFloat(value, r.minimum, "min");
        else if (is(key, "max"))
            r.maximum = finiteFloat(value, r.maximum, "max");
        else if (is(key, "default"))
            r.value = r.defaultValue = finiteFloat(value, r.defaultValue, "default");
        else if (is(key, "step"))
            r.step = finiteFloat(value, r.step, "step");
        else if (is(key, "label"))
            copyText(r.label, value, "label");
        else if (is(key, "name"))
            copyText(r.name, value, "parameter name");
        else if (is(key, "size"))
            r.valueSize = boundedInt(value, 0, kMaxValueSize, r.valueSize, "size");
        else if (is(key, "nTracks"))
            r.trackCount = boundedInt(value, 0, kMaxTracks, r.trackCount, "nTracks");
        else if (is(key, "style"))
            r.styleClass = styleClassOf(value);
    }
    storeParameter(r);
    // The base name is saved because the loop overwrites r.name. With name "gain" and nTracks 3
    // the records are "gain", "gain1" and "gain2", alike in all other values.
    char base[sizeof r.name];
    std::memcpy(base, r.name, sizeof base);
    for (int32_t t = 1; t < r.trackCount; ++t) {
        char name[sizeof r.name + 16];
        std::snprintf(name, sizeof name, "%s%d", base, int(t));
        copyText(r.name, name, "parameter name");
        storeParameter(r);
    }
}

void SkinDescription::storeParameter(const ParameterRecord& record) {
    auto same = std::find_if(parameters_.begin(), parameters_.end(),
                             [&](const ParameterRecord& p) { return is(p.name, record.name); });
    // A redefinition keeps the place of the old record and does not count against the limit.
    // Parameters without a name compare equal, so a later one replaces an earlier one.
    if (same != parameters_.end())
        *same = record;
    else if (int32_t(parameters_.size()) < kMaxParameters)
        parameters_.push_back(record);
    else
        fault("more than " + std::to_string(kMaxParameters) + " parameters", true);
}

void SkinDescription::sortParameters() {
    // The sort must be stable: tracks stored one after another share a class and so stay
    // neighbours, which linkParameter relies on.
    std::stable_sort(parameters_.begin(), parameters_.end(),
                     [](const ParameterRecord& a, const ParameterRecord& b) { return a.styleClass < b.styleClass; });
    for (size_t i = 0; i < parameters_.size(); ++i)
        parameters_[i].index = int32_t(i);
}

// ---- resources ----

void SkinDescription::readResource(const char* element, const char** attributes) {
    ResourceRecord r;
    const char* name = attribute(attributes, "name");
    copyText(r.name, name ? name : "", "resource name");
    // Stored ids are never negative, so -1 can safely stand for "not found" here.
    if (resourceIdByName(r.name, -1) != -1)
        return;  // the first definition wins
    if (int32_t(resources_.size()) >= kMaxResources)
        return fault("more than " + std::to_string(kMaxResources) + " resources", true);
    const char* path = attribute(attributes, "path");
    copyText(r.path, path ? path : "", "resource path");
    const char* id = attribute(attributes, "id");
    r.id = id ? boundedInt(id, INT32_MIN, kMaxResourceId, -1, "resource id") : -1;
    // A missing, unreadable or negative id is replaced by one made from the position: the third
    // resource stored gets 1003.
    if (r.id < 0)
        r.id = 1001 + int32_t(resources_.size());
    copyText(r.type, is(element, "bitmap") ? "BITMAP" : is(element, "cursor") ? "CURSOR" : "ICON", "type");
    resources_.push_back(r);
}

int32_t SkinDescription::resourceIdByName(const char* name, int32_t missing) const {
    for (const ResourceRecord& r : resources_)
        if (is(r.name, name))
            return r.id;
    return missing;
}

std::vector<int32_t> SkinDescription::resourceIds() const {
    std::vector<int32_t> ids;
    for (const ResourceRecord& r : resources_)
        ids.push_back(r.id);
    return ids;
}

// ---- controls ----

void SkinDescription::readControl(const char* element, const char** attributes) {
    if (int32_t(controls_.size()) >= kMaxControls)
        return fault("more than " + std::to_string(kMaxControls) + " controls", true);
    if (isNoCase(element, "container")) {
        if (containerCount_ >= kMaxContainers)
            return fault("more than " + std::to_string(kMaxContainers) + " containers", true);
        // The number is raised before the record is filled in, so a container's own record carries
        // the same number as the controls inside it. The first container is 1.
        currentContainer_ = ++containerCount_;
    }
    ControlRecord r;
    // These differ from the record's own defaults: a control without a size attribute gets width
    // and height 0, not the -1 that asks for a bitmap's size.
    r.x = r.y = r.width = r.height = 0;
    r.fontSize = -1;
    r.container = currentContainer_;
    copyText(r.kind, element, "control kind");
    for (const char** a = attributes; a[0]; a += 2)
        applyControlAttribute(r, a[0], a[1]);
    r.tag = int32_t(controls_.size());
    storeControl(r);
}

void SkinDescription::applyControlAttribute(ControlRecord& r, const char* key, const char* value) {
    struct IdField {
        const char* key;
        int32_t ControlRecord::*field;
    };
    static const IdField kIds[] = {{"handle", &ControlRecord::handleId},
                                   {"background", &ControlRecord::backgroundId},
                                   {"backgroundOver", &ControlRecord::backgroundOverId},
                                   {"handleOver", &ControlRecord::handleOverId}};
    for (const IdField& f : kIds)
        if (is(key, f.key)) {
            // An empty value leaves the field at -1, whereas a name that matches no resource sets
            // it to 0.
            if (*value)
                r.*f.field = resourceIdByName(value, 0);  // a missing resource: no bitmap
            return;
        }
    if (is(key, "name"))
        copyText(r.text, value, "control name");
    else if (is(key, "style"))
        copyText(r.style, value, "style");
    else if (is(key, "fgColor"))
        copyText(r.fgColor, value, "fgColor");
    else if (is(key, "bgColor"))
        copyText(r.bgColor, value, "bgColor");
    else if (is(key, "group")) {
        copyText(r.group, value, "group");
        // The value is the number of stored controls already in the group. The current one is not
        // stored yet, so the first three members get 0, 1 and 2.
        r.groupValue = int32_t(std::count_if(controls_.begin(), controls_.end(),
                                             [&](const ControlRecord& c) { return is(c.group, r.group); }));
    } else if (is(key, "size")) {
        long long v[4] = {0, 0, 0, 0};
        // Numbers left out stay 0: "10,20" gives x 10, y 20 and no extent. The range is checked on
        // the wide values, before they are narrowed. Width and height may be -1, but x and y may
        // be any negative value down to the limit.
        std::sscanf(value, "%lld,%lld,%lld,%lld", &v[0], &v[1], &v[2], &v[3]);
        bool inRange = std::all_of(v, v + 2, [](long long c) { return c >= -kMaxCoordinate && c <= kMaxCoordinate; }) &&
                       std::all_of(v + 2, v + 4, [](long long c) { return c >= -1 && c <= kMaxCoordinate; });
        if (!inRange)
            return fault("size out of range", false);
        r.x = int32_t(v[0]), r.y = int32_t(v[1]), r.width = int32_t(v[2]), r.height = int32_t(v[3]);
    } else if (is(key, "fontsize"))
        r.fontSize = boundedInt(value, -1, 1000, -1, "fontsize");
    else if (is(key, "parameter"))
        linkParameter(r, value);
    else if (is(key, "base") || is(key, "drawMode"))
        r.extra1 = finiteFloat(value, 0.0f, key);
    else if (is(key, "alpha"))
        r.extra2 = finiteFloat(value, 0.0f, key);
}

// The tag is set before the record is stored; the parameter's tracks get it as their control tag.
void SkinDescription::linkParameter(ControlRecord& r, const char* name) {
    auto p = std::find_if(parameters_.begin(), parameters_.end(),
                          [&](const ParameterRecord& q) { return is(q.name, name); });
    if (p == parameters_.end()) {
        // An unknown parameter is only a warning: the control is kept without a link and parse
        // does not fail. Parameters must come before the controls that name them.
        warnings_.push_back("\nWarning: Parameter \"" + std::string(name) + "\" not found!\n");
        return;
    }
    // The link is a position in the list, so it holds only as long as the parameters are not
    // reordered afterwards.
    r.parameter = int32_t(p - parameters_.begin());
    int32_t tag = int32_t(controls_.size());
    int32_t span = std::max(p->trackCount, 1);
    // The tracks are taken to be the records right after the first; the end test keeps a large
    // track count inside the list. A parameter linked by several controls keeps the tag of the
    // last.
    for (auto q = p; q != parameters_.end() && q - p < span; ++q)
        q->controlTag = tag;
}

// A named control replaces the one of the same name; unnamed controls never replace each other.
void SkinDescription::storeControl(const ControlRecord& record) {
    if (record.text[0]) {
        auto same = std::find_if(controls_.begin(), controls_.end(),
                                 [&](const ControlRecord& c) { return is(c.text, record.text); });
        if (same != controls_.end()) {
            *same = record;
            return;
        }
    }
    controls_.push_back(record);
}
