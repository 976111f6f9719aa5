#pragma once

#include "platform/KeyboardLayout.h"

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;
struct xcb_connection_t;

namespace platform::desktop {

// The XKB rule names that select a keymap: rules, model, layout, variant,
// options. Layout and variant may be comma-separated lists, one per group.
struct XkbNames {
    std::string rules;
    std::string model;
    std::string layout;
    std::string variant;
    std::string options;

    bool operator==(const XkbNames&) const = default;

    // "xkb:gb", "xkb:us(intl)": the group's layout and variant.
    std::string sourceID(unsigned group) const;
    // pc102 and pc105 are the ISO keyboards.
    bool isISO() const;
    // From the X server's "_XKB_RULES_NAMES" value: five strings, each ending in a zero byte.
    static XkbNames fromServerProperty(const std::string& bytes);
    // The layout the desktop is configured with, for a session without an X
    // server to ask: the XKB_DEFAULT_* environment, GNOME's or KDE's input
    // source, the system's keyboard file, else US.
    static XkbNames configured();
};

// One keymap at one group, asked what each key types at the four levels the tutor uses.
class XkbLayout : public KeyboardLayout {
public:
    // Takes a reference of its own on the keymap. isoModel is what the keyboard model says; a US layout
    // that needs no key beside left Shift is still taken as ANSI.
    XkbLayout(xkb_keymap* keymap, unsigned group, std::string sourceID, bool isoModel);
    ~XkbLayout() override;
    XkbLayout(const XkbLayout&) = delete;
    XkbLayout& operator=(const XkbLayout&) = delete;

    // A keymap compiled from rule names, as the XKB tools would; none when it does not compile.
    static std::shared_ptr<XkbLayout> fromNames(const XkbNames& names, unsigned group = 0);

    std::string sourceID() const override { return sourceID_; }
    bool isISO() const override { return iso_; }
    std::string translate(std::uint16_t keyCode, bool shift, bool thirdLevel) const override;

    // "xkb:us" and its variants.
    static bool isUSFamily(const std::string& sourceID);

private:
    // The key beside left Shift types, without AltGr, a character no other key of the main block types.
    bool typesOnlyBesideLeftShift() const;

    xkb_keymap* keymap_ = nullptr;
    std::array<xkb_state*, 4> states_{}; // none, Shift, third level, both
    std::string sourceID_;
    bool iso_ = false;
};

// The XKB key code (evdev code + 8) of a program key code; 0 when the key has none.
std::uint32_t xkbKeycode(std::uint16_t keyCode);
// The character a dead key stands for when typed on its own ("´" for a dead acute); 0 for other keysyms.
char32_t spacingCharacter(std::uint32_t keysym);
xkb_context* sharedXkbContext();

// The live layout of this session. On X11 (Xvfb too) it holds the server's
// keymap and active group, read on Qt's own X connection and kept current by
// the XKB notify events Qt already asks for; a switch is told to the
// watchers once it has settled. Without an X server it compiles the
// configured layout, read again at each read().
class XkbLiveKeyboard : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    enum class Mode { server, configured };

    // The session's keyboard: server mode when Qt runs on X11.
    static XkbLiveKeyboard& shared();
    // Installs the shared keyboard as the program's layout source.
    static void install();

    XkbLiveKeyboard(Mode mode, xcb_connection_t* connection, std::function<XkbNames()> configured);
    ~XkbLiveKeyboard() override;

    Mode mode() const { return mode_; }
    std::shared_ptr<const KeyboardLayout> read();
    void watch(std::function<void()> changed);
    std::optional<bool> capsLockOn();

    // What the notify handling does with a new keymap from the server (and its
    // names) or a new active group; the watchers hear of it after a short quiet time.
    void keymapChanged(xkb_keymap* keymap, XkbNames names);
    void groupChanged(unsigned group);
    // The server's keymap changed: it is fetched again at the next read.
    void forgetKeymap();
    // Tells the watchers now about a change still waiting for its quiet time.
    void flushPendingChange();
    bool changePending() const { return debounce_.isActive(); }

    // How long a burst of XKB events must be quiet before the layout is read again.
    static constexpr int settleMilliseconds = 150;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void fetchFromServer();
    void scheduleChange();
    void notifyWatchers();

    Mode mode_;
    xcb_connection_t* connection_ = nullptr;
    std::function<XkbNames()> configured_;
    xkb_keymap* keymap_ = nullptr;
    XkbNames names_;
    unsigned group_ = 0;
    std::int32_t deviceID_ = -1;
    std::uint8_t xkbEventBase_ = 0;
    bool filtering_ = false;
    std::vector<std::function<void()>> watchers_;
    QTimer debounce_;
};

} // namespace platform::desktop
