// The option menu: its entry list, the popup model with ids, columns and checks, and the choice.
#include "OptionMenu.h"

#include <cstdio>
#include <cstring>

#include "GuiBitmap.h"
#include "GuiFrame.h"
#include "HostInput.h"
#include "ScopeGuard.h"

namespace {

// Keeps a list of fixed-size texts whose prefixes decide how each one appears in the popup, and
// turns it into a tree of menus with command ids. A click paints the pressed look, builds the
// model, waits for the popup and maps the returned id back to a menu and a raw index. That mapping
// works only because building and searching walk the menus in the same order and reserve one id
// per entry. The owning menu then takes the index as its value, and the listener of the menu that
// was opened is told.
constexpr size_t kEntryGrowth = 32;
constexpr size_t kSubmenuGrowth = 10;
// Menus with this many entries or more get no column breaks, whatever the column length.
constexpr int32_t kColumnBreakLimit = 160;

bool startsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Adds room only when the vector is full, and then by a fixed step, so that memory grows in even
// steps.
template <class V>
void growBy(V& v, size_t step) {
    if (v.size() == v.capacity())
        v.reserve(v.capacity() + step);
}

}  // namespace

OptionMenu::OptionMenu(const GuiRect& bounds, ControlListener* listener, int32_t tag, GuiBitmap* background,
                       GuiBitmap* pressed, uint32_t style)
    : ValueDisplay(bounds, background, style), pressed_(Counted<GuiBitmap>::retain(pressed)) {
    listener_ = listener;
    tag_ = tag;
}

OptionMenu::~OptionMenu() {
    removeAllEntries();
}

// Separators and "-T" titles do not count in the non-raw numbering; "-G" and "-M" entries do.
bool OptionMenu::isSelectable(const EntryText& text) {
    return std::strcmp(text.data(), "-") != 0 && !startsWith(text.data(), "-T");
}

// ---- the list ----

bool OptionMenu::addEntry(const char* text, int32_t index) {
    if (entryCount() >= kMaxEntries)
        return false;
    growBy(entries_, kEntryGrowth);
    growBy(checked_, kEntryGrowth);
    EntryText entry;
    HostInput::copyText(entry.data(), entry.size(), text);
    checked_.push_back(0);  // the flags stay where they are
    // entries_ has not grown yet, so an index equal to the old count appends, as a negative one
    // does.
    if (index < 0 || index >= entryCount()) {
        entries_.push_back(entry);
    } else {
        entries_.insert(entries_.begin() + index, entry);
        // Keeps the same entry current: with entry 2 current, an insertion at 1 makes it 3.
        if (current_ >= index)
            ++current_;
    }
    // The first entry added to an empty menu becomes the current one.
    if (current_ < 0)
        current_ = 0;
    return true;
}

// A menu that already holds this one (directly or below) would make the popup endless.
bool OptionMenu::addSubmenu(OptionMenu* menu, const char* title) {
    if (!menu || !title || entryCount() >= kMaxEntries || menu->reaches(this))
        return false;
    char text[kDisplayTextSize];
    std::snprintf(text, sizeof text, "-M%s", title);
    growBy(submenus_, kSubmenuGrowth);
    addEntry(text);
    submenus_.push_back(menu);
    menu->addRef();
    return true;
}

// Searches depth first. The recursion ends because addSubmenu() refuses a menu from which this one
// can be reached.
bool OptionMenu::reaches(const OptionMenu* menu) const {
    if (menu == this)
        return true;
    for (const OptionMenu* sub : submenus_)
        if (sub->reaches(menu))
            return true;
    return false;
}

int32_t OptionMenu::currentEntry(char* text, bool raw) const {
    if (!valid(current_))
        return -1;
    if (text)
        std::memcpy(text, entries_[size_t(current_)].data(), kDisplayTextSize);
    if (raw)
        return current_;
    // Counts the selectable entries before the current one: in "A", "-", "B" with B current, the
    // raw index is 2 and this result is 1.
    int32_t selectable = 0;
    for (int32_t i = 0; i < current_; ++i)
        selectable += isSelectable(entries_[size_t(i)]);
    return selectable;
}

bool OptionMenu::setCurrentEntry(int32_t index, bool raw) {
    if (!valid(index))
        return false;
    if (raw) {
        // A raw index may land on a "-T" title; only a plain separator is refused.
        if (std::strcmp(entries_[size_t(index)].data(), "-") == 0)
            return false;
        current_ = index;
    } else {
        // The last entry is the fallback when fewer than index + 1 entries are selectable. In "A",
        // "-", "B", index 1 skips the separator and finds position 2.
        int32_t position = entryCount() - 1;
        for (int32_t i = 0, seen = 0; i < entryCount(); ++i) {
            if (isSelectable(entries_[size_t(i)]) && seen++ == index) {
                position = i;
                break;
            }
        }
        current_ = position;
    }
    setNeedsRedraw(true);
    return true;
}

bool OptionMenu::getEntry(int32_t index, char* text) const {
    if (!valid(index))
        return false;
    if (text)
        std::memcpy(text, entries_[size_t(index)].data(), kDisplayTextSize);
    return true;
}

bool OptionMenu::setEntry(int32_t index, const char* text) {
    if (!valid(index))
        return false;
    HostInput::copyText(entries_[size_t(index)].data(), entries_[size_t(index)].size(), text);
    return true;
}

bool OptionMenu::removeEntry(int32_t index) {
    if (!valid(index))
        return false;
    entries_.erase(entries_.begin() + index);
    checked_.erase(checked_.begin() + index);
    // Follows the shift: with entry 3 current, removing entry 1 leaves 2 current. Removing the
    // current entry selects the one before it, or none if it was the first.
    if (current_ >= index)
        --current_;
    if (entries_.empty())
        current_ = -1;
    return true;
}

bool OptionMenu::removeAllEntries() {
    entries_.clear();
    checked_.clear();
    // Gives back the reference that addSubmenu() took for each submenu.
    for (OptionMenu* sub : submenus_)
        sub->release();
    submenus_.clear();
    current_ = -1;
    return true;
}

int32_t OptionMenu::findEntry(const char* text) const {
    if (!text)
        return -1;
    for (int32_t i = 0; i < entryCount(); ++i)
        if (std::strcmp(entries_[size_t(i)].data(), text) == 0)
            return i;
    return -1;
}

void OptionMenu::setEntryChecked(int32_t index, bool checked) {
    if (valid(index))
        checked_[size_t(index)] = checked;
}

void OptionMenu::checkOnly(int32_t index) {
    std::fill(checked_.begin(), checked_.end(), 0);
    setEntryChecked(index, true);
}

bool OptionMenu::isEntryChecked(int32_t index) const {
    return valid(index) && checked_[size_t(index)];
}

void OptionMenu::setValue(float value) {
    // The range is tested before the cast because converting a float that does not fit an int32_t
    // is undefined. Values between -1 and 0 truncate to entry 0.
    if (!(value > -1.0f && value < float(entryCount())))
        return;  // also refuses NaN
    int32_t i = static_cast<int32_t>(value);
    if (!valid(i))
        return;
    current_ = i;
    // In this style a choice flips the entry's own check mark and leaves the others alone.
    if (style_ & kStyleCheckAll)
        checked_[size_t(i)] = !checked_[size_t(i)];
    value_ = value;
    setNeedsRedraw(true);
}

// ---- drawing and the popup ----

void OptionMenu::draw(PaintContext& context) {
    if (valid(current_))
        drawText(context, entries_[size_t(current_)].data(), nullptr);
}

void OptionMenu::mouseDown(PaintContext& context, const GuiPoint&) {
    if (!acceptsMouse() || !frame_)
        return;
    openButtons_ = pressButtons();
    if (!(openButtons_ & (kLeftButton | kRightButton)))
        return;
    if (pressed_ && valid(current_))
        drawText(context, entries_[size_t(current_)].data(), pressed_.get());
    frame_->setFocusView(this);
    focusIn(&context);
}

void OptionMenu::focusOut(PaintContext*) {
    popupOpen_ = false;
}

ws::MenuItem OptionMenu::itemOf(int32_t index, int32_t id, int32_t position) const {
    const char* text = entries_[size_t(index)].data();
    ws::MenuItem item;
    // Ids past 16 bits become 0, the code for no choice, so such an item is shown but disabled.
    item.id = id <= kLastCommandId ? id : 0;
    item.disabled = item.id == 0;
    // A column length of 10 breaks before positions 10, 20 and so on, and never before the first
    // item. The position counts items already placed in this menu, not raw entries.
    item.columnBreak =
        entryCount() < kColumnBreakLimit && columnLength_ >= 1 && position > 0 && position % columnLength_ == 0;
    // "-G" items are greyed and disabled, while "-T" titles are disabled without being greyed.
    // Neither can carry a check mark.
    if (startsWith(text, "-G")) {
        item.text = text + 2;
        item.disabled = item.greyed = true;
    } else if (startsWith(text, "-T")) {
        item.text = text + 2;
        item.disabled = true;
    } else {
        item.text = text;
        item.checked = ((style_ & kStyleCheckAll) && checked_[size_t(index)]) ||
                       ((style_ & kStyleCheckCurrent) && index == current_);
    }
    return item;
}

// Builds this menu and, recursively, its submenus, and returns its index in popup.menus. An index
// is kept instead of a reference because nested calls append to that list.
int32_t OptionMenu::buildMenu(ws::PopupMenu& popup, int32_t& nextId) const {
    int32_t self = static_cast<int32_t>(popup.menus.size());
    popup.menus.emplace_back();
    const int32_t first = nextId;
    // The whole id range is reserved before any submenu is built. A menu of 3 entries starting at
    // 1 takes 1 to 3, and its first submenu starts at 4. Separators use up an id too, so id minus
    // first is the raw index.
    nextId += entryCount();
    size_t nextSubmenu = 0;
    for (int32_t i = 0; i < entryCount(); ++i) {
        const char* text = entries_[size_t(i)].data();
        int32_t position = static_cast<int32_t>(popup.menus[size_t(self)].size());
        if (std::strcmp(text, "-") == 0) {
            ws::MenuItem separator;
            separator.separator = true;
            popup.menus[size_t(self)].push_back(separator);
            continue;
        }
        ws::MenuItem item = itemOf(i, first + i, position);
        if (startsWith(text, "-M")) {
            // Past the last command id nothing below could be chosen: no further submenus are built.
            if (nextSubmenu >= submenus_.size() || nextId > kLastCommandId)
                continue;
            bool columnBreak = item.columnBreak;
            // Starts again from an empty item, so that an entry opening a submenu has no command
            // id or check mark; only the column break is carried over.
            item = {};
            item.columnBreak = columnBreak;
            item.text = text + 2;
            item.submenu = submenus_[nextSubmenu++]->buildMenu(popup, nextId);
        }
        popup.menus[size_t(self)].push_back(item);
    }
    return self;
}

// Walks the menus in the order of buildMenu(), so base must start at the same first id and id must
// not lie below it. With 3 entries here and 2 in a submenu, id 5 passes the range 1 to 3 and falls
// in 4 to 5, giving local index 1 in the submenu.
OptionMenu* OptionMenu::findMenuOfId(int32_t id, int32_t& localIndex, int32_t& base) {
    int32_t old = base;
    base += entryCount();
    if (id < base) {
        localIndex = id - old;
        return this;
    }
    for (OptionMenu* sub : submenus_)
        if (OptionMenu* found = sub->findMenuOfId(id, localIndex, base))
            return found;
    return nullptr;
}

int32_t OptionMenu::trackPopup(PaintContext* context) {
    ws::Window window = context && context->window() ? context->window() : frame_->window();
    ws::Rect origin = window ? ws::screenRect(window) : ws::Rect{0, 0, 0, 0};
    ws::PopupMenu popup;
    int32_t nextId = kFirstCommandId;
    buildMenu(popup, nextId);
    popupOpen_ = true;
    // The bounds are relative to the window, so the window's screen origin is added. The popup is
    // anchored at the control's bottom edge, or at its top edge in the above style.
    ws::Point at{origin.left + bounds_.left, origin.top + ((style_ & kStylePopupAbove) ? bounds_.top : bounds_.bottom)};
    uint32_t flags = (openButtons_ & kRightButton) ? uint32_t(ws::kPopupRightButton) : 0u;
    int32_t id = ws::trackPopupMenu(frame_->window(), popup, at, flags);
    // The clicks that closed the popup are not clicks on the editor.
    ws::Message message;
    for (int i = 0; i < 2; ++i)
        ws::peekMessage(&message, frame_->window(), ws::kMsgLButtonDown, ws::kMsgMButtonUp, true);
    return choosable(popup, id) ? id : 0;
}

// Looks the id up in the model that was shown, so titles, greyed items, separators and submenu
// openers are refused.
bool OptionMenu::choosable(const ws::PopupMenu& popup, int32_t id) {
    if (id < kFirstCommandId || id > kLastCommandId)
        return false;
    for (const auto& menu : popup.menus)
        for (const ws::MenuItem& item : menu)
            if (item.id == id && item.submenu < 0)
                return !item.disabled && !item.separator;
    return false;
}

void OptionMenu::focusIn(PaintContext* context) {
    if (!frame_)
        return;
    int32_t id = trackPopup(context);
    frame_->setFocusView(nullptr);
    // With no choice and no pressed image nothing has changed on screen. With a pressed image the
    // normal look has to come back even after a cancelled popup.
    if (id == 0 && !pressed_)
        return;
    if (pressed_)
        setNeedsRedraw(true);
    if (id != 0)
        takeChoice(context, id);
    idle();
    setNeedsRedraw(false);
}

void OptionMenu::takeChoice(PaintContext* context, int32_t id) {
    // base starts where trackPopup() started numbering; any other start would shift every index.
    int32_t local = 0, base = kFirstCommandId;
    OptionMenu* owner = findMenuOfId(id, local, base);
    if (!owner)
        return;
    // The choice goes to the menu that owns the entry, which may be a submenu, and the listener
    // receives that menu as the changed control.
    owner->setValue(float(local));
    if (!listener_)
        return;
    if (context) {
        listener_->onControlChange(context, owner);
        return;
    }
    ws::Window window = frame_->window();
    ws::DC dc = ws::getDC(window);
    // Declared before the paint context, so that the context is destroyed first and the device
    // context is released after it.
    ScopeGuard released([&] { ws::releaseDC(window, dc); });
    PaintContext made(this, dc, window);
    listener_->onControlChange(&made, owner);
}
