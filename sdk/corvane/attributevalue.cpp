// AttributeValue copies: texts duplicated, objects referenced, both then marked owned.
#include "attributevalue.h"

#include <cstdlib>
#include <cstring>

namespace Corvane {

namespace {

// Gives attribute values their copy and ownership rules. Copying goes through the assignment
// operator, which duplicates a text or adds an object reference and sets kOwned; clear() undoes
// exactly that, and the destructor calls it. fromText and fromObject build an unowned value first
// and let the copy constructor take ownership. Integers and floats are copied as they are.
char* duplicateText(const char* text) {
    const std::size_t size = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(size));
    if (copy != nullptr) {
        std::memcpy(copy, text, size);
    }
    return copy;
}

}  // namespace

AttributeValue::AttributeValue(const AttributeValue& other) {
    *this = other;
}

AttributeValue& AttributeValue::operator=(const AttributeValue& other) {
    if (this == &other) {
        return *this;
    }
    // Must follow the self-assignment test, or it would free the very text about to be copied.
    clear();
    type = other.type;
    value = other.value;
    if (other.isText() && other.value.text != nullptr) {
        value.text = duplicateText(other.value.text);
        // An owned text has type 0x04 | 0x10 = 0x14. If the allocation fails, the type becomes 0
        // and the value counts as empty.
        type = value.text != nullptr ? static_cast<int16>(type | kOwned) : int16{0};
    } else if (other.isObject() && other.value.object != nullptr) {
        value.object->addRef();
        type = static_cast<int16>(type | kOwned);
    }
    return *this;
}

AttributeValue::~AttributeValue() {
    clear();
}

AttributeValue AttributeValue::fromInteger(int64 integer) {
    AttributeValue v;
    v.type = kInteger;
    v.value.integer = integer;
    return v;
}

AttributeValue AttributeValue::fromFloat(double floating) {
    AttributeValue v;
    v.type = kFloat;
    v.value.floating = floating;
    return v;
}

// A null text is not duplicated: the result is a text value with a null pointer and no kOwned bit.
AttributeValue AttributeValue::fromText(const char* text) {
    AttributeValue borrowed;
    borrowed.type = kText;
    borrowed.value.text = const_cast<char*>(text);
    AttributeValue owned(borrowed);
    borrowed.type = 0;  // the borrowed text is not ours to free
    return owned;
}

AttributeValue AttributeValue::fromObject(FUnknown* object) {
    AttributeValue borrowed;
    borrowed.type = kObject;
    borrowed.value.object = object;
    AttributeValue owned(borrowed);
    borrowed.type = 0;
    return owned;
}

void AttributeValue::clear() {
    if ((type & kOwned) != 0) {
        if (isText()) {
            std::free(value.text);
        } else if (isObject() && value.object != nullptr) {
            value.object->release();
        }
    }
    // With the type at 0, a second clear() frees nothing.
    type = 0;
    std::memset(padding, 0, sizeof padding);
    value.integer = 0;
}

}  // namespace Corvane
