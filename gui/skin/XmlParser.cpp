// The expat callbacks, each forwarded to the parser object's virtual operation.
#include "XmlParser.h"

namespace {

// Binds one expat parser to one C++ object. The parser's user data is the object itself, so a C
// callback can turn the pointer back into an XmlParser and call the matching virtual method. Those
// calls happen inside feed(), before it returns. restart() discards the parser and registers the
// handlers anew on its successor.
XmlParser* self(void* data) {
    return static_cast<XmlParser*>(data);
}

extern "C" {
void onStart(void* d, const XML_Char* name, const XML_Char** attributes) {
    self(d)->startElement(name, attributes);
}
void onEnd(void* d, const XML_Char* name) {
    self(d)->endElement(name);
}
void onText(void* d, const XML_Char* text, int length) {
    self(d)->characterData(text, length);
}
void onPi(void* d, const XML_Char* target, const XML_Char* data) {
    self(d)->processingInstruction(target, data);
}
void onDefault(void* d, const XML_Char* text, int length) {
    self(d)->defaultData(text, length);
}
// A 0 from here, which is what the base class answers, makes expat fail the parse of a document
// that relies on an external subset without being standalone.
int onNotStandalone(void* d) {
    return self(d)->notStandalone();
}
void onUnparsed(void* d, const XML_Char* name, const XML_Char* base, const XML_Char* systemId, const XML_Char* publicId,
                const XML_Char* notation) {
    self(d)->unparsedEntityDecl(name, base, systemId, publicId, notation);
}
void onNotation(void* d, const XML_Char* name, const XML_Char* base, const XML_Char* systemId,
                const XML_Char* publicId) {
    self(d)->notationDecl(name, base, systemId, publicId);
}
void onNsStart(void* d, const XML_Char* prefix, const XML_Char* uri) {
    self(d)->startNamespaceDecl(prefix, uri);
}
void onNsEnd(void* d, const XML_Char* prefix) {
    self(d)->endNamespaceDecl(prefix);
}
}

}  // namespace

XmlParser::XmlParser(bool withParser) {
    if (withParser)
        create();
}

XmlParser::~XmlParser() {
    free();
}

// No external-entity handler: a skin never makes the parser read anything but its own text.
void XmlParser::create() {
    parser_ = XML_ParserCreate(nullptr);
    if (!parser_)
        return;
    XML_SetUserData(parser_, this);
    XML_SetElementHandler(parser_, onStart, onEnd);
    XML_SetCharacterDataHandler(parser_, onText);
    XML_SetProcessingInstructionHandler(parser_, onPi);
    // With a default handler set this way, expat leaves references to internal entities unexpanded
    // and passes them to defaultData().
    XML_SetDefaultHandler(parser_, onDefault);
    XML_SetUnparsedEntityDeclHandler(parser_, onUnparsed);
    XML_SetNotationDeclHandler(parser_, onNotation);
    XML_SetNotStandaloneHandler(parser_, onNotStandalone);
    XML_SetNamespaceDeclHandler(parser_, onNsStart, onNsEnd);
}

void XmlParser::free() {
    if (parser_)
        XML_ParserFree(parser_);
    // Cleared so that feed() and stop() see there is no parser if create() then fails.
    parser_ = nullptr;
}

void XmlParser::restart() {
    free();
    create();
}

bool XmlParser::feed(const char* text, int length, bool isFinal) {
    // A missing parser answers like a parse error, so a failed create() shows up here.
    return parser_ && XML_Parse(parser_, text, length, isFinal ? 1 : 0) == XML_STATUS_OK;
}

void XmlParser::stop() {
    // XML_FALSE makes the stop final, not a pause that could be resumed. Expat may still deliver a
    // callback or two before XML_Parse returns.
    if (parser_)
        XML_StopParser(parser_, XML_FALSE);
}
