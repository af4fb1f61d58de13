// The skin editor's loading half: skin resources and dropped files are deciphered, parsed and
// built into bitmaps, control records, parameters and the controls of the open frame.
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "EditorFrame.h"
#include "GuiBitmap.h"
#include "GuiDropTarget.h"
#include "ParameterModel.h"
#include "SkinCipher.h"
#include "SkinDescription.h"
#include "SkinEditor.h"
#include "win_resource.h"

namespace {

constexpr char kSkinResourceType[] = "BINARY";

// At most the skin limit of a stream's bytes.
std::string readBounded(std::istream& in) {
    std::string bytes(size_t(SkinEditor::kMaxSkinBytes), '\0');
    in.read(bytes.data(), SkinEditor::kMaxSkinBytes);
    bytes.resize(size_t(in.gcount()));
    return bytes;
}

// The real path of a skin file (dropped or named) that is a regular file whose names fit the drop's
// name buffer; empty otherwise.
std::string skinFilePath(const char* name) {
    if (!name || std::strlen(name) >= GuiDropTarget::kNameCapacity)
        return {};
    char real[PATH_MAX];
    struct stat info {};
    if (!realpath(name, real) || std::strlen(real) >= GuiDropTarget::kNameCapacity)
        return {};
    if (stat(real, &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    return real;
}

}  // namespace

int32_t SkinEditor::loadSkinDescription() {
    if (!hasSkin_) {
        std::fill(skinIds_, skinIds_ + 3, -1);
        return 0;
    }
    description_ = std::make_unique<SkinDescription>();
    // Resource numbers are 16-bit: a wider range would only repeat them.
    int64_t last = std::min<int64_t>(skinIds_[2], int64_t(skinIds_[0]) + 0xFFFF);
    for (int64_t id = skinIds_[0]; id <= last; ++id)
        loadSkinResource(int32_t(id), 0);
    loadSkinResource(skinIds_[1], kSkinBitmaps | kSkinControls | kSkinParameters | kSkinParameterValues);
    sizeToDefaultBitmap();
    bitmaps_.clear();  // loaded again at each open
    return 0;
}

void SkinEditor::loadSkinResource(int32_t id, int32_t parts) {
    static const int anchor = 0;
    win::ResourceData r = win::FindModuleResource(win::moduleFromAddress(&anchor), kSkinResourceType, id);
    if (!r.data)
        throw std::runtime_error("Resource Not Found");
    size_t size = std::min(r.size, size_t(kMaxSkinBytes));
    std::istringstream enciphered(std::string(static_cast<const char*>(r.data), size));
    std::stringstream plain;
    decryptSkin(enciphered, plain);
    buildFromSkin(plain, parts);
}

void SkinEditor::decryptSkin(std::istream& input, std::ostream& output) {
    SkinCipher(skinKey_).decrypt(input, output);
}

int32_t SkinEditor::buildFromSkin(std::istream& skin, int32_t parts) {
    lastSkinError_.clear();
    // Parsed into a copy, taken only when the whole skin reads: a refused one adds nothing.
    auto parsed = description_ ? std::make_unique<SkinDescription>(*description_) : std::make_unique<SkinDescription>();
    try {
        parsed->parse(skin);
    } catch (const std::exception& e) {
        return refuseSkin(e.what());
    } catch (...) {
        return refuseSkin("unknown error");
    }
    description_ = std::move(parsed);
    description_->printWarnings();
    showAllControls();  // hidden controls go with the others, before the records change
    takeSkin(parts);
    if (frame_) {
        frame_->removeAll(true);
        buildControls();
        frame_->setNeedsRedraw(true);
        redrawNow();
    }
    return 0;
}

// A skin that did not parse changes nothing, its description included.
int32_t SkinEditor::refuseSkin(const char* why) {
    lastSkinError_ = why;
    assertBox(false, "Error 21", "TaveloDTSEncoder");
    return 0;
}

// The parsed description's bitmaps, records and parameters, as the parts say.
void SkinEditor::takeSkin(int32_t parts) {
    defaultBitmapId_ = description_->backgroundBitmapId();
    if (parts & kSkinBitmaps) {
        std::vector<int32_t> ids = description_->resourceIds();
        bitmaps_.buildFromIds(ids.data(), int32_t(ids.size()), defaultBitmapId_);
        sizeToDefaultBitmap();
    }
    const std::vector<ControlRecord>& controls = description_->controls();
    if (parts & kSkinControls)
        setControlRecords(controls.data(), int32_t(controls.size()));
    const std::vector<ParameterRecord>& parameters = description_->parameters();
    if ((parts & kSkinParameters) && model_)
        model_->redefineParameters(parameters.data(), std::min(int32_t(parameters.size()), model_->count()),
                                   !(parts & kSkinParameterValues));
}

void SkinEditor::sizeToDefaultBitmap() {
    rect_ = {0, 0, int16_t(bitmaps_.heightById(defaultBitmapId_)), int16_t(bitmaps_.widthById(defaultBitmapId_))};
}

intptr_t SkinEditor::open(void* parentWindow) {
    if (frame_)
        close();  // the old window goes as at every close, hidden controls with it
    if (hasSkin_) {
        try {
            loadSkinResource(skinIds_[1], kSkinOpen);
        } catch (const std::exception& e) {
            assertBox(false, e.what(), nullptr);
            return 0;
        }
    }
    sizeToDefaultBitmap();
    GuiEditor::open(parentWindow);
    forgetControls();  // a close waiting for an event handler kept the old frame, and the load rebuilt it
    auto* frame = new EditorFrame({0, 0, rect_.right, rect_.bottom}, parentWindow, this);
    if (!frame->window()) {
        delete frame;
        return 0;
    }
    setFrame(frame);
    buildControls();
    requestRefresh();
    frame->setDropListener(this);
    return 1;
}

bool SkinEditor::skinParameterInRange(int32_t parameter) const {
    return parameter < 0 || (model_ && parameter < model_->count());
}

bool SkinEditor::buildControls() {
    if (!frame_)
        return false;
    GuiBitmap* background = bitmaps_.defaultBitmap();
    frame_->setBackground(background);
    frame_->resize(background ? background->width() : 0, background ? background->height() : 0);
    aboutBox_ = nullptr;
    containers_.fill(nullptr);
    controls_.assign(records_.size(), nullptr);
    for (int32_t i = 0; i < recordCount(); ++i) {
        const ControlRecord& r = records_[size_t(i)];
        assertBox(r.tag == i, "iControlTag!=i", r.text);
        if (!skinParameterInRange(r.parameter))
            continue;  // a parameter the effect does not have
        if (model_)
            model_->setControlTag(r.parameter, i);
        if (createControlFromSkin(r.x, r.y, r.width, r.height, i, r.parameter, bitmaps_.bitmapById(r.backgroundId),
                                  bitmaps_.bitmapById(r.handleId)))
            placeBuiltControl(i);
    }
    built_ = true;
    for (int32_t j = 0; model_ && j < model_->count(); ++j)
        parameterChanged(j, model_->getNormalized(j));
    return true;
}

bool SkinEditor::filesDropped(const void* data, int32_t count, DropKind kind, const GuiPoint&) {
    if (kind == kDropFiles && data && count >= 1)
        loadSkinFile(static_cast<const char* const*>(data)[0], kSkinDropped);
    return true;
}

bool SkinEditor::loadSkinFile(const char* name, int32_t parts) {
    std::string path = skinFilePath(name);
    std::ifstream file(path, std::ios::binary);
    std::string bytes = path.empty() || !file ? std::string() : readBounded(file);
    if (bytes.empty())
        return false;  // nothing readable: the editor stays as it is
    std::istringstream enciphered(bytes);
    std::stringstream plain;
    decryptSkin(enciphered, plain);
    buildFromSkin(plain, parts);
    return true;
}
