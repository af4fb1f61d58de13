// The skin description reader: records from XML texts, the parser's error texts, and skins that
// are refused (truncated, entity declarations, values over their bounds).
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "SkinDescription.h"

namespace {

// The error text of the parse, empty when it succeeded.
std::string parseInto(SkinDescription& d, const std::string& text) {
    std::istringstream in(text);
    try {
        // Records read before an error stay in d, so a case can check the error text and what was
        // kept. Exceptions of other types are not caught here and fail the test.
        d.parse(in);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

bool endsWith(const std::string& s, const std::string& tail) {
    // The length is compared first, since the unsigned subtraction would wrap for a tail longer
    // than the text.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

const ControlRecord* control(const SkinDescription& d, const char* name) {
    // Finds the first control whose text equals the name. The pointer leads into the description's
    // own list, so it must not be used after another parse; it is null when no control matches.
    for (const ControlRecord& c : d.controls())
        if (std::string(c.text) == name)
            return &c;
    return nullptr;
}

// One skin text with the check of its result. The check gets the description as the parse left it
// and the error text, which is empty on success.
struct Case {
    const char* what;
    // A std::string rather than a char pointer, because one case carries a zero byte inside its
    // text.
    std::string xml;
    std::function<void(const SkinDescription&, const std::string& error)> check;
};

const Case kCases[] = {
    {"two top-level elements are both read",
     R"(<parameters><p name="Gain"/></parameters><template background="bg"><knob name="k"/></template>)",
     [](const SkinDescription& d, const std::string& error) {
         EXPECT_EQ(error, "");
         ASSERT_EQ(d.parameters().size(), 1u);
         ASSERT_EQ(d.controls().size(), 1u);
         EXPECT_STREQ(d.controls()[0].kind, "knob");
     }},
    {"tracks give numbered copies that all carry the control's tag",
     R"(<parameters><p name="Gain" nTracks="3"/><p name="Pan"/></parameters>
        <template><knob name="a"/><knob name="b" parameter="Gain"/></template>)",
     [](const SkinDescription& d, const std::string& error) {
         EXPECT_EQ(error, "");
         ASSERT_EQ(d.parameters().size(), 4u);
         // Three tracks of "Gain" become three records, of which the first keeps the plain name
         // and the others count from 1; "Pan" follows them.
         const char* names[] = {"Gain", "Gain1", "Gain2", "Pan"};
         for (int i = 0; i < 4; ++i)
             EXPECT_STREQ(d.parameters()[size_t(i)].name, names[i]);
         // Control "b" is the second in the template, so its tag is 1, and the three copies carry
         // it. "Pan" has no control and keeps -1.
         for (int i = 0; i < 3; ++i)
             EXPECT_EQ(d.parameters()[size_t(i)].controlTag, 1) << i;
         EXPECT_EQ(d.parameters()[3].controlTag, -1);
         // In the other direction the control refers to the first copy only, the parameter at
         // index 0.
         EXPECT_EQ(control(d, "b")->parameter, 0);
     }},
    {"parameters are sorted by style class, stable, and renumbered",
     R"(<parameters><p name="e" style="external"/><p name="n"/><p name="a" style="automatable"/>
        <p name="o" style="other"/><p name="n2"/></parameters>)",
     [](const SkinDescription& d, const std::string& error) {
         EXPECT_EQ(error, "");
         // The classes come in the order no style, automatable, external, anything else. "n" stays
         // before "n2" as in the text, and index is the position after sorting.
         const char* order[] = {"n", "n2", "a", "e", "o"};
         ASSERT_EQ(d.parameters().size(), 5u);
         for (int i = 0; i < 5; ++i) {
             EXPECT_STREQ(d.parameters()[size_t(i)].name, order[i]);
             EXPECT_EQ(d.parameters()[size_t(i)].index, i);
         }
     }},
    {"parameter attributes and a redefinition by name",
     R"(<parameters><p name="g" min="-6" max="6" default="1.5" step="0.5" label="dB" size="8"/>
        <p name="g" max="2"/></parameters>)",
     [](const SkinDescription& d, const std::string& error) {
         EXPECT_EQ(error, "");
         ASSERT_EQ(d.parameters().size(), 1u);
         // The second "g" gives only max, so min falls back from -6 to the default of a fresh
         // record instead of being merged.
         EXPECT_EQ(d.parameters()[0].maximum, 2.0f);
         EXPECT_EQ(d.parameters()[0].minimum, ParameterRecord{}.minimum);  // replaced whole
     }},
    {"the first resource of a name wins; ids by position when missing or negative",
     R"(<resources><bitmap name="a"/><bitmap name="b" id="7"/><bitmap name="a" id="9"/>
        <cursor name="c" id="-4"/><icon name="i"/><sound name="s"/></resources>)",
     [](const SkinDescription& d, const std::string& error) {
         EXPECT_EQ(error, "");
         // Six elements leave four records: the second "a" is dropped, and the sound is not kept
         // as a resource.
         ASSERT_EQ(d.resources().size(), 4u);
         // An id made by position is 1001 plus the place in the list. The cursor is third, so its
         // -4 becomes 1003; the dropped duplicate takes up no place, or it would be 1004.
         EXPECT_EQ(d.resources()[0].id, 1001);
         EXPECT_EQ(d.resources()[1].id, 7);
         EXPECT_EQ(d.resources()[2].id, 1003);
         EXPECT_STREQ(d.resources()[2].type, "CURSOR");
         EXPECT_STREQ(d.resources()[3].type, "ICON");
     }},
    {"controls: groups, bitmaps by name, missing names, defaults",
     R"(<resources><bitmap name="bg" id="1001"/><bitmap name="h" id="1002"/></resources>
        <template background="bg">
          <button name="x" group="g" handle="h" background="nope" handleOver=""/>
          <button name="y" group="g"/><button name="o" group="other"/><button name="z" group="g"/>
          <knob name="plain"/>
          <knob name="sized" size="1,2,30,-1" fontsize="14" base="3.5" alpha="200" style="noMouse"/>
        </template>)",
     [](const SkinDescription& d, const std::string& error) {
         EXPECT_EQ(error, "");
         EXPECT_EQ(d.backgroundBitmapId(), 1001);
         // Values count up within each group in the order of the text. "o" stands between "y" and
         // "z" but belongs to another group, so it starts at 0 and "z" still gets 2.
         EXPECT_EQ(control(d, "x")->groupValue, 0);
         EXPECT_EQ(control(d, "y")->groupValue, 1);
         EXPECT_EQ(control(d, "o")->groupValue, 0);
         EXPECT_EQ(control(d, "z")->groupValue, 2);
         EXPECT_EQ(control(d, "x")->handleId, 1002);
         EXPECT_EQ(control(d, "x")->backgroundId, 0);  // a resource that is not there: no bitmap
         // An empty name gives -1, which sets it apart from a name that finds no resource and
         // gives 0.
         EXPECT_EQ(control(d, "x")->handleOverId, -1);
         const ControlRecord& p = *control(d, "plain");
         EXPECT_EQ(p.x + p.y + p.width + p.height, 0);
         EXPECT_EQ(p.extra1, 0.0f);
         EXPECT_EQ(p.extra2, 0.0f);
         // For group value, font size and container, -1 means that the skin gave none, since 0 is
         // a real group value.
         EXPECT_EQ(p.groupValue, -1);
         EXPECT_EQ(p.fontSize, -1);
         EXPECT_EQ(p.container, -1);
         const ControlRecord& s = *control(d, "sized");
         // The size attribute is x, y, width, height in that order, and a negative number such as
         // -1 is kept as written.
         EXPECT_EQ(s.x, 1);
         EXPECT_EQ(s.y, 2);
         EXPECT_EQ(s.width, 30);
         EXPECT_EQ(s.height, -1);
         EXPECT_EQ(s.fontSize, 14);
         // For this knob, base ends up in extra1 and alpha in extra2.
         EXPECT_EQ(s.extra1, 3.5f);
         EXPECT_EQ(s.extra2, 200.0f);
         EXPECT_STREQ(s.style, "noMouse");
         // The tag is the control's position in the list, which is what a parameter's controlTag
         // refers to.
         for (size_t i = 0; i < d.controls().size(); ++i)
             EXPECT_EQ(d.controls()[i].tag, int32_t(i));
     }},
    {"a background that names no resource gives id 0", R"(<template background="missing"/>)",
     [](const SkinDescription& d, const std::string& error) {
         EXPECT_EQ(error, "");
         EXPECT_EQ(d.backgroundBitmapId(), 0);
     }},
    {"containers in either case are numbered from 1 and hold their children",
     R"(<template><Container name="c1"><knob name="in1"/></Container><knob name="out"/>
        <container name="c2"><knob name="in2"/></container></template>)",
     [](const SkinDescription& d, const std::string& error) {
         EXPECT_EQ(error, "");
         // A container is itself a control and carries the same number as its children. Once it is
         // closed, the next control is outside again with -1.
         EXPECT_EQ(control(d, "c1")->container, 1);
         EXPECT_EQ(control(d, "in1")->container, 1);
         EXPECT_EQ(control(d, "out")->container, -1);
         EXPECT_EQ(control(d, "c2")->container, 2);
         EXPECT_EQ(control(d, "in2")->container, 2);
     }},
    {"a named control replaces its namesake; unnamed ones do not",
     R"(<template><knob name="k"/><slider/><slider/><dial name="k"/></template>)",
     [](const SkinDescription& d, const std::string& error) {
         EXPECT_EQ(error, "");
         // Five controls would be four elements too many to tell apart by count alone: here "k" is
         // given twice and kept once, while both unnamed sliders stay.
         ASSERT_EQ(d.controls().size(), 3u);
         // The dial comes last in the text but takes the first knob's place at index 0, so the
         // positions of the others don't move.
         EXPECT_STREQ(d.controls()[0].kind, "dial");
     }},
    {"a control on an unknown parameter keeps none", R"(<template><knob name="k" parameter="nothing"/></template>)",
     [](const SkinDescription& d, const std::string& error) {
         EXPECT_EQ(error, "");
         EXPECT_EQ(control(d, "k")->parameter, -1);
     }},
    {"a syntax error reports expat's text and the line", "<template>\n\n\n\n\n\n<knob name=\"k\" / >\n</template>",
     [](const SkinDescription&, const std::string& error) { EXPECT_TRUE(endsWith(error, " at line 7")) << error; }},
    {"a text longer than its field is cut, terminated and the skin reported faulty",
     "<template>\n<knob name=\"" + std::string(100, 'n') + "\" style=\"" + std::string(200, 's') +
         "\"/><knob name=\"after\"/></template>",
     [](const SkinDescription& d, const std::string& error) {
         // Name and style are both too long, yet only the first fault is reported. Reading goes on
         // after it, so the control "after" is still recorded.
         EXPECT_EQ(error, "control name longer than 63 bytes at line 2");
         ASSERT_EQ(d.controls().size(), 2u);
         // The 100 characters are cut to 63 and the 200 of the style to 127; comparing as a C
         // string also shows that the cut text is terminated.
         EXPECT_EQ(std::string(d.controls()[0].text), std::string(63, 'n'));
         EXPECT_EQ(std::string(d.controls()[0].style), std::string(127, 's'));
         EXPECT_STREQ(d.controls()[1].text, "after");
     }},
    {"an overlong template background is reported too", "<template background=\"" + std::string(80, 'b') + "\"/>",
     [](const SkinDescription&, const std::string& error) {
         EXPECT_EQ(error, "template background longer than 63 bytes at line 1");
     }},
    {"a truncated skin is refused", R"(<template><knob name="k"/>)",
     [](const SkinDescription&, const std::string& error) { EXPECT_NE(error, ""); }},
    {"a skin cut inside a tag is refused", R"(<template><knob name="k)",
     [](const SkinDescription&, const std::string& error) { EXPECT_NE(error, ""); }},
    {"an entity bomb is refused",
     R"(<!DOCTYPE t [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">
        <!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;"><!ENTITY d "&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;">]>
        <template><knob name="&d;&d;&d;&d;&d;&d;&d;"/></template>)",
     [](const SkinDescription& d, const std::string& error) {
         EXPECT_NE(error, "");
         // The refusal comes before the knob turns into a record, so nothing of the expanded text
         // is kept.
         EXPECT_TRUE(d.controls().empty());
     }},
    {"an external entity is never read", R"(<template><knob name="&ext;"/></template>)",
     [](const SkinDescription& d, const std::string& error) {
         // No declaration for the entity stands in the text, so the reference itself is an error
         // and the knob is not recorded.
         EXPECT_NE(error, "");
         EXPECT_TRUE(d.controls().empty());
     }},
    {"the text ends at the first zero byte", std::string("<template><knob name=\"k\"/></template>\0<broken", 44),
     [](const SkinDescription& d, const std::string& error) {
         // The text is built with an explicit length, so it does carry bytes after the zero. They
         // open a tag that is never finished, which would give an error if it were read.
         EXPECT_EQ(error, "");
         EXPECT_EQ(d.controls().size(), 1u);
     }},
    {"a resource id beyond 16 bits is refused", R"(<resources><bitmap name="a" id="2000000000"/></resources>)",
     [](const SkinDescription&, const std::string& error) { EXPECT_EQ(error, "resource id out of range at line 1"); }},
    {"too many tracks are refused", R"(<parameters><p name="g" nTracks="100000"/></parameters>)",
     [](const SkinDescription& d, const std::string& error) {
         EXPECT_EQ(error, "nTracks out of range at line 1");
         // The parameter itself survives the refused track count, as one record without copies.
         EXPECT_EQ(d.parameters().size(), 1u);
     }},
    {"a value size beyond the bound is refused", R"(<parameters><p name="g" size="2000000000"/></parameters>)",
     [](const SkinDescription&, const std::string& error) { EXPECT_EQ(error, "size out of range at line 1"); }},
    {"coordinates beyond 16 bits are refused", R"(<template><knob size="0,0,99999999,1"/></template>)",
     [](const SkinDescription&, const std::string& error) { EXPECT_EQ(error, "size out of range at line 1"); }},
    {"numbers that are not finite are refused", R"(<parameters><p name="g" max="nan"/></parameters>)",
     [](const SkinDescription&, const std::string& error) {
         EXPECT_EQ(error, "max is not a finite number at line 1");
     }},
};

TEST(SkinDescription, RecordsAndErrorsOfTheCaseTable) {
    for (const Case& c : kCases) {
        // Names the case in failures raised inside its check. An ASSERT there leaves only that
        // lambda, so the remaining cases still run.
        SCOPED_TRACE(c.what);
        SkinDescription d;
        // The check takes the description by reference and starts only after its arguments are
        // evaluated, so it sees d already filled by the parse.
        c.check(d, parseInto(d, c.xml));
    }
}

std::string repeated(const std::string& element, int count) {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += element;
    return out;
}

// A count over its bound gives an error, but the records up to the bound stay: 1100 knobs leave
// 1024, and 70 containers leave 63. The third text holds no controls and fails on its depth of
// 100.
TEST(SkinDescription, CountsOverTheirBoundsAreRefused) {
    const struct {
        std::string xml, error;
        size_t controls;
    } cases[] = {
        {"<template>" + repeated("<knob/>", 1100) + "</template>", "more than 1024 controls at line 1", 1024},
        {"<template>" + repeated("<container/>", 70) + "</template>", "more than 63 containers at line 1", 63},
        {repeated("<a>", 100) + repeated("</a>", 100), "elements nested deeper than 64 at line 1", 0},
    };
    for (const auto& c : cases) {
        SkinDescription d;
        EXPECT_EQ(parseInto(d, c.xml), c.error);
        EXPECT_EQ(d.controls().size(), c.controls);
    }
    SkinDescription d;
    std::string many = "<resources>";
    // Each bitmap needs its own name. Resources of the same name are kept once, so equal names
    // would never reach the bound.
    for (int i = 0; i < 1100; ++i)
        many += "<bitmap name=\"r" + std::to_string(i) + "\"/>";
    EXPECT_EQ(parseInto(d, many + "</resources>"), "more than 1024 resources at line 1");
    EXPECT_EQ(d.resources().size(), 1024u);
}

// Elements split at every chunk boundary of a text of several 512-byte chunks.
TEST(SkinDescription, ReadsLongTextsAcrossChunks) {
    std::string xml = "<template>";
    int n = 0;
    // Numbered names keep the knobs from replacing one another. Each element takes 46 or 47 bytes,
    // so number 10 lies across byte 512 and number 21 across byte 1024.
    while (xml.size() < 1500)
        xml += "<knob name=\"control number " + std::to_string(n++) + "\" size=\"1,2,3,4\"/>";
    xml += "</template>";
    SkinDescription d;
    EXPECT_EQ(parseInto(d, xml), "");
    ASSERT_EQ(d.controls().size(), size_t(n));
    // The last name must be whole as well, which shows that nothing was lost or shifted after the
    // chunk boundaries.
    EXPECT_EQ(std::string(d.controls().back().text), "control number " + std::to_string(n - 1));
    // a text of exactly two chunks ends after the empty third read
    std::string exact = "<template><knob name=\"k\"/>";
    // 11 is the length of the closing tag. The start takes 26 bytes, so 987 spaces bring the text
    // to 1024, two chunks of 512.
    exact += std::string(1024 - exact.size() - 11, ' ') + "</template>";
    ASSERT_EQ(exact.size(), 1024u);
    EXPECT_EQ(parseInto(d, exact), "");
    // The same description is used again, and its count is 1 rather than n + 1: the controls of
    // the first parse are gone.
    EXPECT_EQ(d.controls().size(), 1u);
}

// A parser keeps an error for good: each description gets a fresh one. Parameters and resources
// add up over descriptions, controls and container numbers start again.
TEST(SkinDescription, EachParseStartsAFreshParser) {
    SkinDescription d;
    EXPECT_NE(parseInto(d, "<template><knob"), "");
    // The same description parses cleanly straight after a failed text, so the earlier error does
    // not carry over.
    EXPECT_EQ(parseInto(d, R"(<resources><bitmap name="a"/></resources><parameters><p name="p"/></parameters>)"), "");
    const std::string main = R"(<template><container name="c"/><knob name="k"/></template>)";
    EXPECT_EQ(parseInto(d, main), "");
    // The same template a second time must not add to the first: there are still two controls, and
    // the container is number 1 again, not 2.
    EXPECT_EQ(parseInto(d, main), "");
    // Both later texts name no resources or parameters, and the ones read before them are still
    // there.
    EXPECT_EQ(d.resources().size(), 1u);
    EXPECT_EQ(d.parameters().size(), 1u);
    ASSERT_EQ(d.controls().size(), 2u);
    EXPECT_EQ(d.controls()[0].container, 1);
    // An empty text counts as success, unlike a truncated one, and still clears the controls of
    // the parse before.
    EXPECT_EQ(parseInto(d, ""), "");
    EXPECT_TRUE(d.controls().empty());
}

}  // namespace
