// A thin class around one expat parser: its callbacks become virtual operations.
#pragma once

#include <expat.h>

class XmlParser {
public:
    // withParser false: no parser until restart().
    explicit XmlParser(bool withParser);
    virtual ~XmlParser();
    XmlParser(const XmlParser&) = delete;
    XmlParser& operator=(const XmlParser&) = delete;

    virtual void startElement(const char* name, const char** attributes) {}
    virtual void endElement(const char* name) {}
    virtual void characterData(const char* text, int length) {}
    virtual void processingInstruction(const char* target, const char* data) {}
    virtual void defaultData(const char* text, int length) {}
    virtual int notStandalone() { return 0; }
    virtual void unparsedEntityDecl(const char* name, const char* base, const char* systemId, const char* publicId,
                                    const char* notation) {}
    virtual void notationDecl(const char* name, const char* base, const char* systemId, const char* publicId) {}
    virtual void startNamespaceDecl(const char* prefix, const char* uri) {}
    virtual void endNamespaceDecl(const char* prefix) {}

protected:
    // A fresh parser in place of the old one: expat keeps an error for good, and a parser that
    // was never finished would let a truncated text pass.
    void restart();
    // False on an error (or a stop); the parser must not be fed after that.
    bool feed(const char* text, int length, bool isFinal);
    // Ends the parse from inside a callback; the current feed answers false.
    void stop();
    XML_Parser parser() const { return parser_; }

private:
    void create();
    void free();

    XML_Parser parser_ = nullptr;
};
