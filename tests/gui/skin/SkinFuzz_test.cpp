// Random and mutated skins through decipher, parse and build on an open editor: a bounded run with
// a fixed seed (the sanitizer build turns any fault into a failure).
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "FakeHost.h"
#include "GuiFixture.h"
#include "GuiFrame.h"
#include "ParameterModel.h"
#include "SkinDescription.h"
#include "SkinEditor.h"
#include "SkinKeys.h"
#include "SkinTestEncryptor.h"
#include "TestEffect.h"

namespace {

// Feeds one valid seed skin, 2000 mutated or random variants of it, through the editor's decrypt
// and build steps. Each round makes a text, normally enciphers it, lets decryptSkin fill a stream
// and hands that stream to buildFromSkin, then moves parameters and idles the editor on whatever
// was built. The same effect, editor and frame serve the whole run, so every build also has to
// replace the leftovers of the one before. The skin declares 13 controls, two of them nested in
// the container, and the test checks that number before it mutates anything.
const char kSeedSkin[] = R"(<parameters><p name="Switch" max="1" step="1" style="automatable"/>
  <p name="Gain" max="2" default="1" nTracks="2"/><p name="Mode" max="9" step="1" style="external"/></parameters>
  <resources><bitmap name="bg" id="1101"/><bitmap name="switch" id="1102"/><bitmap name="handle" id="1103"/>
  <bitmap name="strip" id="1104"/></resources>
  <template background="bg">
    <button_old name="sw" parameter="Switch" background="switch" size="5,5,-1,-1"/>
    <display name="gain" parameter="Gain" size="30,5,40,12" fontsize="10" fgColor="255,0,0,0" bgColor="1,2"/>
    <OptionMenu name="menu" parameter="Mode" handle="handle" size="30,20,40,12"/>
    <container name="box" background="strip" size="60,40,40,30"><knob name="k" parameter="Gain1" handle="handle"/>
      <AnimKnob name="ak" background="strip" size="0,0,10,10"/></container>
    <button_old name="m0" parameter="Mode" group="g" background="switch" size="5,30,-1,-1"/>
    <button_old name="m1" parameter="Mode" group="g" background="switch" size="5,45,-1,-1"/>
    <AboutBox name="about" background="handle" size="100,70,8,8"/>
    <MeterLED name="led" parameter="Switch" background="strip" handle="handle" style="horizontal"/>
    <RollOverButton name="ro" background="switch" handle="handle" drawMode="7" alpha="300"/>
    <MovieBitmap name="mv" background="strip" size="0,0,10,0"/><User name="u"/>
  </template>)";

// Pieces that steer a mutation to the loader's bounds and the factory's kinds.
const std::vector<std::string> kTokens = {"<container>",
                                          "</container>",
                                          "<Container/>",
                                          "<template>",
                                          "</template>",
                                          "<parameters>",
                                          "</parameters>",
                                          "<resources>",
                                          "<bitmap name=\"x\" id=\"65535\"/>",
                                          " nTracks=\"64\"",
                                          " size=\"-1,-1,-1,-1\"",
                                          " size=\"32767,32767,0,0\"",
                                          " size=\"0,0,0,0\"",
                                          " parameter=\"Gain1\"",
                                          " group=\"g\"",
                                          " base=\"-1\"",
                                          " alpha=\"nan\"",
                                          " style=\"noMouse\"",
                                          " id=\"2147483647\"",
                                          " fontsize=\"-5\"",
                                          "&amp;",
                                          "&#0;",
                                          std::string(1, '\0'),
                                          "<!DOCTYPE x>",
                                          "<knob/>",
                                          "<dial/>",
                                          "<LED/>",
                                          "<kickbutton/>",
                                          "<edit/>",
                                          "<textEdit/>",
                                          "<VSlider/>",
                                          "<HSlider/>",
                                          "<MeterAnalog/>",
                                          "<Animation/>",
                                          "<AnimKnob_Log/>",
                                          "<knob_log/>",
                                          "<kickButton_old/>",
                                          "<button/>",
                                          "<RollOverButton/>"};

// Takes its own copy of the text, so the seed stays whole, and applies one to three edits. Of ten
// draws, three overwrite a byte, three insert a token, one erases up to 39 bytes, two copy a slice
// of the text elsewhere and one truncates.
std::string mutate(std::string s, std::mt19937& rng) {
    // Zero for an empty range, since a modulo by zero would be undefined.
    auto pick = [&](size_t n) { return n ? size_t(rng() % n) : 0; };
    int edits = 1 + int(rng() % 3);
    for (int e = 0; e < edits; ++e) {
        // One past the last byte is a valid place too, so that inserts can append; only the
        // overwrite has to clamp it back.
        size_t at = pick(s.size() + 1);
        unsigned op = rng() % 10;
        // Text emptied by an earlier edit cannot take an overwrite, so draws 0 to 2 then fall
        // through to the token insert.
        if (op < 3 && !s.empty())
            s[std::min(at, s.size() - 1)] = char(rng());
        else if (op < 6)
            s.insert(at, kTokens[pick(kTokens.size())]);
        else if (op < 7)
            s.erase(at, pick(40));
        else if (op < 9)
            s.insert(at, s.substr(pick(s.size()), pick(200)));
        else
            s.resize(std::min(s.size(), at));
    }
    return s;
}

// Adds nothing to GuiFixture, which supplies the host window; it only gives the test its own suite
// name.
class SkinFuzz : public GuiFixture {};

TEST_F(SkinFuzz, RandomAndMutatedSkinsBuildWithoutAFault) {
    FakeHost::reset();
    TestEffect effect{FakeHost::request, {false, ""}};
    effect.initialize();
    auto* editor = new SkinEditor(&effect, effect.parameterModel(), nullptr);
    editor->m_nQpxParameters = 2;
    // A fatal check, because every later step reaches through the editor to its frame.
    ASSERT_EQ(editor->open(host), 1);
    std::mt19937 rng(20261219);
    int built = 0;
    {
        // The untouched seed goes to the build as plain text, without the cipher. If it failed
        // here, the mutations would start from a broken skin and prove little.
        std::stringstream seed(kSeedSkin);
        editor->buildFromSkin(seed, 0x0F);
        ASSERT_EQ(editor->lastSkinError(), "");
        ASSERT_EQ(editor->recordCount(), 13);
    }
    for (int round = 0; round < 2000; ++round) {
        // Every tenth round is noise of 0 to 299 bytes, so an empty skin can occur; the bytes are
        // filled in below.
        std::string plain = round % 10 == 0 ? std::string(rng() % 300, '\0') : mutate(kSeedSkin, rng);
        if (round % 10 == 0)
            for (char& c : plain)
                c = char(rng());
        // most rounds under the skin key (a text reaches the parser), some as raw noise
        std::istringstream enciphered(round % 7 == 3 ? plain : skintest::encipher(plain, kSkinKey));
        // Both streams are new in each round, so no error state or unread text carries over.
        std::stringstream deciphered;
        editor->decryptSkin(enciphered, deciphered);
        editor->buildFromSkin(deciphered, round % 3 == 0 ? SkinEditor::kSkinDropped : 0x0F);
        // Counts only rounds that left no error and put something in the frame; the final check
        // uses it to show that the run did not merely collect rejections.
        if (editor->lastSkinError().empty() && editor->frame()->childCount() > 0)
            ++built;
        ASSERT_LE(editor->recordCount(), SkinDescription::kMaxControls);
        // Not an equality: a control nested in a container has a record without having to be a
        // direct child of the frame.
        ASSERT_LE(editor->frame()->childCount(), editor->recordCount());
        // Indices 0 to 5, values 0.00 to 0.99 and offsets 0 to 3 are applied after failed builds
        // as well, so the editor must cope with them whatever controls it has.
        effect.setParameter(int32_t(rng() % 6), float(rng() % 100) / 100.0f);
        editor->setParameterOffset(int32_t(rng() % 4));
        editor->idle();
        if (round % 50 == 0)
            ws::stage::reset();  // the box log grows otherwise
    }
    editor->close();
    EXPECT_GT(built, 50) << "the mutations must still reach the build";
}

}  // namespace
