// A typed value of the host's attribute lists: integer, floating point, text or object.
#pragma once

#include "funknown.h"

namespace Corvane {

struct AttributeValue {
    enum TypeBits : int16 {
        kInteger = 0x01,
        kFloat = 0x02,
        kText = 0x04,
        kObject = 0x08,
        kOwned = 0x10,
    };

    AttributeValue() = default;
    AttributeValue(const AttributeValue& other);
    AttributeValue& operator=(const AttributeValue& other);
    ~AttributeValue();

    // Owned values hold their own copy of the text or one reference to the object.
    static AttributeValue fromInteger(int64 value);
    static AttributeValue fromFloat(double value);
    static AttributeValue fromText(const char* text);
    static AttributeValue fromObject(FUnknown* object);

    bool isInteger() const { return (type & kInteger) != 0; }
    bool isFloat() const { return (type & kFloat) != 0; }
    bool isText() const { return (type & kText) != 0; }
    bool isObject() const { return (type & kObject) != 0; }

    // Frees an owned text, releases an owned object, then zeroes all 16 bytes.
    void clear();

    int16 type = 0;
    int16 padding[3] = {};
    union {
        int64 integer;
        double floating;
        char* text;
        FUnknown* object;
    } value{0};
};

static_assert(sizeof(AttributeValue) == 16);

}  // namespace Corvane
