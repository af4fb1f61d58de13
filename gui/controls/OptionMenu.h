// A display of one entry of a list that pops up a menu of all entries and reports the choice.
#pragma once

#include <array>
#include <vector>

#include "ValueDisplay.h"
#include "WindowSystem.h"

class OptionMenu : public ValueDisplay {
public:
    static constexpr int32_t kMaxEntries = 1024;
    // The popup's command ids fit in 16 bits; 0 means that nothing was chosen.
    static constexpr int32_t kFirstCommandId = 1;
    static constexpr int32_t kLastCommandId = 0xFFFF;

    // pressed: drawn as the background while the popup opens (null allowed).
    OptionMenu(const GuiRect& bounds, ControlListener* listener, int32_t tag, GuiBitmap* background, GuiBitmap* pressed,
               uint32_t style);
    ~OptionMenu() override;

    void draw(PaintContext& context) override;
    void mouseDown(PaintContext& context, const GuiPoint& point) override;
    void focusOut(PaintContext* context) override;
    // Shows the popup and waits for it to close.
    void focusIn(PaintContext* context) override;
    // The truncated value selects an entry; out of range changes nothing.
    void setValue(float value) override;

    // Texts go into buffers of kDisplayTextSize bytes: longer ones are cut, every copy is terminated.
    virtual bool addEntry(const char* text, int32_t index = -1);
    virtual bool addSubmenu(OptionMenu* menu, const char* title);
    // text: null or a buffer of kDisplayTextSize bytes.
    virtual int32_t currentEntry(char* text, bool raw) const;
    virtual bool setCurrentEntry(int32_t index, bool raw);
    virtual bool getEntry(int32_t index, char* text) const;
    virtual bool setEntry(int32_t index, const char* text);
    virtual bool removeEntry(int32_t index);
    virtual bool removeAllEntries();
    virtual int32_t entryCount() const { return static_cast<int32_t>(entries_.size()); }
    virtual int32_t findEntry(const char* text) const;
    virtual void setEntryChecked(int32_t index, bool checked);
    virtual void checkOnly(int32_t index);
    virtual bool isEntryChecked(int32_t index) const;
    virtual void setColumnLength(int32_t length) { columnLength_ = length; }
    virtual int32_t columnLength() const { return columnLength_; }
    virtual void* menuItemHandler() const { return nullptr; }

    // The popup's model: this menu's items take ids nextId + raw index, submenus the ranges after.
    int32_t buildMenu(ws::PopupMenu& popup, int32_t& nextId) const;
    // The menu (this one or a submenu) that owns a command id; base advances past each menu's range.
    OptionMenu* findMenuOfId(int32_t id, int32_t& localIndex, int32_t& base);
    int32_t submenuCount() const { return static_cast<int32_t>(submenus_.size()); }
    int32_t openButtons() const { return openButtons_; }

private:
    using EntryText = std::array<char, kDisplayTextSize>;
    bool valid(int32_t index) const { return index >= 0 && index < entryCount(); }
    static bool isSelectable(const EntryText& text);
    bool reaches(const OptionMenu* menu) const;
    ws::MenuItem itemOf(int32_t index, int32_t id, int32_t position) const;
    // The chosen command id of the popup shown at the control; 0 for none.
    int32_t trackPopup(PaintContext* context);
    // Only an enabled item of the popup counts as a choice.
    static bool choosable(const ws::PopupMenu& popup, int32_t id);
    void takeChoice(PaintContext* context, int32_t id);

    std::vector<EntryText> entries_;
    std::vector<uint8_t> checked_;
    std::vector<OptionMenu*> submenus_;
    int32_t current_ = -1;
    Counted<GuiBitmap> pressed_;
    int32_t openButtons_ = kRightButton;
    int32_t columnLength_ = -1;
    bool popupOpen_ = false;
};
