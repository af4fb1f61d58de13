// The editor base that maps controls to the effect's parameters: control changes go to the effect,
// parameter changes come back to the controls, idle polls, factories make the standard controls.
#pragma once

#include <array>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "BitmapTable.h"
#include "ControlListener.h"
#include "ControlRecord.h"
#include "FileDropListener.h"
#include "GuiEditor.h"
#include "GuiTypes.h"

class AboutBox;
class AnimKnob;
class GuiControl;
class HorizontalSlider;
class Knob;
class SliderBase;
class TextEdit;
class ValueTextEdit;
class VerticalSlider;
class ParameterModel;
class PluginEffect;
class SkinDescription;
class ViewContainer;
class ToggleButton;
class ValueDisplay;

// Shows a box (never blocking) when the condition is false; title null: "Assertion".
void assertBox(bool condition, const char* text, const char* title);
// "r,g,b,a": each number's low byte.
GuiColor parseColor(const char* text);
GuiColor colorFromText(const char* text, const GuiColor& fallback);
// The first font id whose default size is size; 5 when none is.
int32_t fontIdForSize(int32_t size);
// Converters that controls call with themselves as data: the editor of the control's frame formats
// the text by the control's tag; without one the text stays as it is.
void editorValueToText(float value, char* text, void* control);
void editorStringToText(const char* source, char* text, void* control);

class SkinEditor : public GuiEditor, public ControlListener, public FileDropListener {
public:
    // The parts of a skin that a build takes (a bit set).
    enum SkinParts : int32_t {
        kSkinBitmaps = 0x01,
        kSkinControls = 0x02,
        kSkinParameters = 0x04,
        kSkinParameterValues = 0x08,  // the parameters take the skin's values
        kSkinOpen = kSkinBitmaps | kSkinControls,
        kSkinDropped = 0xF7,
    };
    // The largest skin text read from a resource or a dropped file.
    static constexpr int32_t kMaxSkinBytes = 1 << 20;

    // skinIds: first resource id, main id, last resource id; null for an editor without a skin.
    SkinEditor(PluginEffect* effect, ParameterModel* model, const int32_t* skinIds);
    ~SkinEditor() override;

    // With a skin: the bitmaps and controls of the main resource; 0 when no frame can be made.
    intptr_t open(void* parentWindow) override;
    // Hidden controls go back to the frame, so that they go with it.
    void close() override;
    void idle() override;
    // The effect's snapshot key.
    intptr_t keyDown(KeyRecord* key) override;
    // value: normalised.
    void parameterChanged(int32_t index, float value) override;
    void valueToText(float value, char* text, int32_t tag) override;
    void stringToText(const char* source, char* text, int32_t tag) override;
    void onControlChange(PaintContext* context, GuiControl* control) override;

    // Once before the first open of a skin-driven editor: every resource of the skin ids.
    virtual int32_t loadSkinDescription();
    // The "BINARY" resource id of the plug-in module, deciphered and built with the parts; throws
    // std::runtime_error("Resource Not Found") when the module has no such resource.
    virtual void loadSkinResource(int32_t id, int32_t parts);
    // A description that does not parse leaves the editor and its description as they were ("Error 21").
    virtual int32_t buildFromSkin(std::istream& skin, int32_t parts);
    virtual bool buildControls();
    // Makes the control of record index by its kind; false when the record gets none.
    virtual bool createControlFromSkin(int32_t x, int32_t y, int32_t width, int32_t height, int32_t index,
                                       int32_t parameter, GuiBitmap* background, GuiBitmap* handle);
    virtual void decryptSkin(std::istream& input, std::ostream& output);
    // A dropped skin file rebuilds the open editor.
    bool filesDropped(const void* data, int32_t count, DropKind kind, const GuiPoint& point) override;
    // A skin file (enciphered, by its real path, a regular file, at most kMaxSkinBytes read) built
    // with the parts; false when nothing could be read. A skin that does not parse is refused as
    // buildFromSkin refuses it.
    bool loadSkinFile(const char* name, int32_t parts);
    // The key skins are deciphered with; kSkinKey unless set.
    void setSkinKey(const uint8_t key[16]);

    virtual void setControlRecords(const ControlRecord* records, int32_t count);
    // The control made for record index (added to the frame or a container by its maker); false
    // for an index without a record.
    bool setControl(int32_t index, GuiControl* control);
    virtual void hideControl(int32_t index);
    virtual void showControl(int32_t index);
    virtual void setParameterOffset(int32_t offset);

    // Factories: each control is added to the frame (the displays only with add); out receives it.
    // Without a frame nothing is made.
    virtual void addButton(ToggleButton** out, int32_t x, int32_t y, int32_t tag, int32_t bitmapId);
    virtual void addToggleButton(ToggleButton** out, int32_t x, int32_t y, int32_t tag, int32_t bitmapId);
    virtual void addKnob(Knob** out, const GuiRect& bounds, int32_t tag, int32_t handleId);
    // backgroundId -1: the editor's background, from x, y.
    virtual void addKnobWithBackground(Knob** out, int32_t x, int32_t y, int32_t width, int32_t height, int32_t tag,
                                       int32_t handleId, int32_t backgroundId);
    // add false: made but left to the caller to place (the skin build places it).
    virtual void addAnimKnob(AnimKnob** out, const GuiRect& bounds, int32_t tag, GuiBitmap* bitmap,
                             const GuiPoint& source, bool add = true);
    virtual void addVerticalSlider(VerticalSlider** out, int32_t x, int32_t y, int32_t tag, int32_t handleId,
                                   int32_t backgroundId, bool add);
    virtual void addHorizontalSlider(HorizontalSlider** out, int32_t x, int32_t y, int32_t tag, int32_t handleId,
                                     int32_t backgroundId, bool add);
    virtual void addDisplay(ValueDisplay** out, const GuiRect& bounds, void (*converter)(float, char*));
    virtual void addParameterDisplay(ValueDisplay** out, const GuiRect& bounds, int32_t tag, bool add);
    virtual void addValueTextEdit(ValueTextEdit** out, const GuiRect& bounds, int32_t tag);
    virtual void addTextEdit(TextEdit** out, const GuiRect& bounds, int32_t tag);
    virtual void addAboutBox(const GuiRect& clickBounds, int32_t bitmapId, const GuiRect& lineRect,
                             const GuiRect& secondLineRect, const GuiColor& color, TextAlign align);
    // The about box's lines: the file version in lineRect, the legal notice in secondLineRect; a
    // rect whose width + height is not above 0 gets no line.
    virtual void showVersion(const GuiRect& lineRect, const GuiRect& secondLineRect, const GuiColor& color,
                             TextAlign align);

    ParameterModel* model() const { return model_; }
    PluginEffect* pluginEffect() const { return plugin_; }
    const BitmapTable& bitmaps() const { return bitmaps_; }
    AboutBox* aboutBox() const { return aboutBox_; }
    bool isBuilt() const { return built_; }
    bool hasSkin() const { return hasSkin_; }
    int32_t recordCount() const { return static_cast<int32_t>(records_.size()); }
    const ControlRecord* recordAt(int32_t index) const;
    SkinDescription* description() const { return description_.get(); }
    // The parser's text for the last skin that did not parse (shown only as "Error 21").
    const std::string& lastSkinError() const { return lastSkinError_; }
    GuiControl* controlAt(int32_t index) const;

    // The highest parameter whose control changes are also announced to the host.
    int32_t m_nQpxParameters = 0;

protected:
    // Adds a made control to the frame, or gives it back when there is none.
    bool place(GuiControl* control);
    // The controls went with the frame: not built, and no pointer to them is kept.
    virtual void forgetControls();
    bool finishFactorySlider(SliderBase* slider, bool add);

    PluginEffect* plugin_;
    ParameterModel* model_;
    BitmapTable bitmaps_;
    AboutBox* aboutBox_ = nullptr;
    int32_t parameterOffset_ = 0;
    bool built_ = false;
    std::vector<ControlRecord> records_;
    std::vector<GuiControl*> controls_;
    GuiColor defaultFontColor_ = kWhiteColor;
    GuiColor defaultBackColor_ = kBlackColor;
    int32_t defaultBitmapId_ = 0;
    bool hasSkin_;
    int32_t skinIds_[3] = {-1, -1, -1};
    std::unique_ptr<SkinDescription> description_;
    // Containers of the last build by number (1 to 63); they belong to the frame.
    std::array<ViewContainer*, 64> containers_{};

private:
    friend class SkinKinds;  // the kind table of createControlFromSkin

    // The parameter a record's control drives, with the offset for parameters that have tracks.
    int32_t parameterOf(const ControlRecord& record) const;
    float valueToSend(const ControlRecord& record, int32_t parameter, float value) const;
    void mirror(GuiControl& control, const ControlRecord& record, int32_t index, float value);
    void warnOnceWithoutQpxParameters();
    void showAllControls();
    void takeSkin(int32_t parts);
    int32_t refuseSkin(const char* why);
    void placeBuiltControl(int32_t index);
    // The container that holds record index's control; null: the frame.
    ViewContainer* containerOf(int32_t index) const;
    void sizeToDefaultBitmap();
    bool skinParameterInRange(int32_t parameter) const;

    bool qpxWarningShown_ = false;
    uint8_t skinKey_[16];
    std::string lastSkinError_;
};
