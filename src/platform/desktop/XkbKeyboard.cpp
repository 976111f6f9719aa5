/*
 * Works out which keyboard layout the session uses and what character each key types in it. In
 * server mode the live keyboard caches the X server's keymap, rule names and active group, and XKB
 * events update that cache or drop it; in configured mode it compiles names found in the
 * environment, desktop settings or system file. read() wraps the cached keymap and group in an
 * XkbLayout, which answers translate() from modifier states prepared in its constructor. Changes
 * pass through one timer before the watchers run, and a watcher receives no data, so it has to
 * call read() for the new layout.
 */
#include "platform/desktop/XkbKeyboard.h"

#include "platform/KeyEvent.h"
#include "platform/desktop/QtKeyEvents.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <cstdlib>
#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>
// xcb's XKB header uses "explicit" as a field name.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace platform::desktop {

namespace {

// Empty entries are kept because the position in the list is the group number: ",intl" gives ""
// and "intl", so the variant stays with group 1. An empty list gives one empty entry.
std::vector<std::string> splitList(const std::string& list) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = list.find(',', start);
        out.push_back(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            return out;
        start = comma + 1;
    }
}

// An unset variable and an empty one look the same to callers. The check is needed because a
// std::string cannot be built from a null pointer.
std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Strips one matching pair of quotes, so "gb" in double or single quotes becomes gb. The size
// check stops a lone quote character from counting as both ends of a pair.
std::string unquoted(QString value) {
    value = value.trimmed();
    if (value.size() >= 2 && (value.startsWith('"') || value.startsWith('\'')) &&
        value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value.toStdString();
}

// Debian's /etc/default/keyboard: shell assignments of XKBMODEL, XKBLAYOUT and so on.
XkbNames systemKeyboardFile() {
    XkbNames names;
    QFile file(QStringLiteral("/etc/default/keyboard"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return names;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const auto eq = line.indexOf('=');
        if (line.startsWith('#') || eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const std::string value = unquoted(line.mid(eq + 1));
        if (key == QLatin1String("XKBMODEL"))
            names.model = value;
        else if (key == QLatin1String("XKBLAYOUT"))
            names.layout = value;
        else if (key == QLatin1String("XKBVARIANT"))
            names.variant = value;
        else if (key == QLatin1String("XKBOPTIONS"))
            names.options = value;
    }
    return names;
}

// GNOME keeps its input sources as [('xkb', 'gb'), ('xkb', 'de+nodeadkeys')], most recent first in
// mru-sources.
std::optional<std::pair<std::string, std::string>> gnomeSource() {
    const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (gsettings.isEmpty() || env("XDG_CURRENT_DESKTOP").find("GNOME") == std::string::npos)
        return std::nullopt;
    // Captures the name of an xkb source and passes over entries of other types, so the first
    // match is the first real XKB layout in the list.
    static const QRegularExpression xkbSource(QStringLiteral("\\('xkb', '([^']+)'\\)"));
    // The most recently used source is the best guess at the active one; the plain list is asked
    // when the first key gives no xkb entry or no answer in time.
    for (const char* key : {"mru-sources", "sources"}) {
        QProcess process;
        process.start(gsettings, {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.input-sources"),
                                  QString::fromLatin1(key)});
        // A gsettings that hangs costs at most about a second per key. It is killed and waited for
        // briefly, because destroying a QProcess that is still running blocks until it ends.
        if (!process.waitForFinished(1000)) {
            process.kill();
            process.waitForFinished(200);
            continue;
        }
        const auto match = xkbSource.match(QString::fromUtf8(process.readAllStandardOutput()));
        if (!match.hasMatch())
            continue;
        const QString source = match.captured(1);
        // The part after the plus sign is the variant: "de+nodeadkeys" gives de and nodeadkeys,
        // while "gb" gives gb and an empty variant.
        const auto plus = source.indexOf('+');
        if (plus < 0)
            return std::pair{source.toStdString(), std::string()};
        return std::pair{source.left(plus).toStdString(), source.mid(plus + 1).toStdString()};
    }
    return std::nullopt;
}

// An empty layout in the result tells configured() to look elsewhere. That is the answer when
// kxkbrc is absent or its "Use" setting is not on.
XkbNames kdeLayout() {
    XkbNames names;
    QString config = QString::fromStdString(env("XDG_CONFIG_HOME"));
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    const QString path = config + QStringLiteral("/kxkbrc");
    if (!QFile::exists(path))
        return names;
    QSettings kxkb(path, QSettings::IniFormat);
    kxkb.beginGroup(QStringLiteral("Layout"));
    if (!kxkb.value(QStringLiteral("Use"), false).toBool())
        return names;
    // QSettings splits an unquoted value at its commas, so the list is joined again into the
    // comma-separated form that XkbNames holds. Empty variants must keep their place to match
    // their layouts.
    names.layout = kxkb.value(QStringLiteral("LayoutList")).toStringList().join(',').toStdString();
    names.variant = kxkb.value(QStringLiteral("VariantList")).toStringList().join(',').toStdString();
    names.model = kxkb.value(QStringLiteral("Model")).toString().toStdString();
    names.options = kxkb.value(QStringLiteral("Options")).toString().toStdString();
    return names;
}

// Owns one keymap reference and drops it on every way out of the scope. It must not be copied,
// since both copies would release the same reference.
struct KeymapRef {
    xkb_keymap* keymap = nullptr;
    ~KeymapRef() {
        if (keymap)
            xkb_keymap_unref(keymap);
    }
};

// Empty names are passed as null, which makes libxkbcommon use its default for that field. The
// caller owns the returned reference; the result is null when the names do not compile.
xkb_keymap* compile(const XkbNames& names) {
    const auto c = [](const std::string& s) { return s.empty() ? nullptr : s.c_str(); };
    const xkb_rule_names rmlvo{c(names.rules), c(names.model), c(names.layout), c(names.variant),
                               c(names.options)};
    return xkb_keymap_new_from_names(sharedXkbContext(), &rmlvo, XKB_KEYMAP_COMPILE_NO_FLAGS);
}

// The program key code of every X key code, read once from the one key table.
const std::array<std::uint32_t, 128>& xkbKeycodes() {
    static const std::array<std::uint32_t, 128> table = [] {
        std::array<std::uint32_t, 128> t{};
        // X key codes run from 8 to 255, so 0 is free to mean that no key was found.
        for (std::uint32_t native = 8; native < 256; ++native) {
            const std::uint16_t code = QtKeyEvents::keyCodeFromNative(native);
            // The first X key code wins when several map to the same program code. The size check
            // comes first, so a code of 128 or more never indexes the table.
            if (code < t.size() && t[code] == 0)
                t[code] = native;
        }
        return t;
    }();
    return table;
}

} // namespace

// ---------------------------------------------------------------------------

std::string XkbNames::sourceID(unsigned group) const {
    const auto layouts = splitList(layout);
    const auto variants = splitList(variant);
    // A group beyond the list, or an empty entry, is named as US. With layout "us,de" and variant
    // ",nodeadkeys", group 0 gives "xkb:us" and group 1 gives "xkb:de(nodeadkeys)".
    const std::string name = group < layouts.size() && !layouts[group].empty() ? layouts[group] : "us";
    const std::string var = group < variants.size() ? variants[group] : "";
    return "xkb:" + name + (var.empty() ? "" : "(" + var + ")");
}

bool XkbNames::isISO() const {
    return model == "pc102" || model == "pc105";
}

XkbNames XkbNames::fromServerProperty(const std::string& bytes) {
    std::array<std::string, 5> fields;
    std::size_t field = 0;
    for (char c : bytes) {
        if (c == '\0') {
            // A zero byte moves to the next field even when the current one is empty, so a missing
            // variant does not shift the options into its place. Stopping after the fifth keeps
            // the index inside the array, whatever follows.
            if (++field == fields.size())
                break;
            continue;
        }
        fields[field] += c;
    }
    return {fields[0], fields[1], fields[2], fields[3], fields[4]};
}

// The first source that names a layout wins, and fields from different sources are mixed in few
// places. The environment comes first and is taken whole, so its empty fields are not filled from
// elsewhere.
XkbNames XkbNames::configured() {
    if (const std::string layout = env("XKB_DEFAULT_LAYOUT"); !layout.empty())
        return {env("XKB_DEFAULT_RULES"), env("XKB_DEFAULT_MODEL"), layout, env("XKB_DEFAULT_VARIANT"),
                env("XKB_DEFAULT_OPTIONS")};
    // Read before the desktop settings because they borrow from it: GNOME's source has no model or
    // options here, and KDE's model may be empty.
    const XkbNames system = systemKeyboardFile();
    if (auto gnome = gnomeSource())
        return {"", system.model, gnome->first, gnome->second, system.options};
    if (XkbNames kde = kdeLayout(); !kde.layout.empty()) {
        if (kde.model.empty())
            kde.model = system.model;
        return kde;
    }
    if (!system.layout.empty())
        return system;
    // The model is kept even without a layout, since isISO() depends on it.
    return {"", system.model, "us", "", ""};
}

// ---------------------------------------------------------------------------

xkb_context* sharedXkbContext() {
    // The environment's default names are read by XkbNames::configured(), not behind its back.
    static xkb_context* context = [] {
        xkb_context* c = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
        // A layout that does not compile falls back to the US table; the compiler's own notes are not for
        // users.
        if (c)
            xkb_context_set_log_level(c, XKB_LOG_LEVEL_CRITICAL);
        return c;
    }();
    // The one context is shared by every keymap made here and is never released. It is null if its
    // creation failed.
    return context;
}

// Codes outside the table and codes without a key both give 0, which translate() treats as a key
// that types nothing.
std::uint32_t xkbKeycode(std::uint16_t keyCode) {
    const auto& table = xkbKeycodes();
    return keyCode < table.size() ? table[keyCode] : 0;
}

// Dead keysyms have no character of their own in xkb_keysym_to_utf32(), so translate() asks here
// first and turns to that function when the result is 0.
char32_t spacingCharacter(std::uint32_t keysym) {
    switch (keysym) {
    case XKB_KEY_dead_grave:
        return U'`';
    case XKB_KEY_dead_acute:
        return U'\u00B4';
    case XKB_KEY_dead_circumflex:
        return U'^';
    case XKB_KEY_dead_tilde:
        return U'~';
    case XKB_KEY_dead_macron:
        return U'\u00AF';
    case XKB_KEY_dead_breve:
        return U'\u02D8';
    case XKB_KEY_dead_abovedot:
        return U'\u02D9';
    case XKB_KEY_dead_diaeresis:
        return U'\u00A8';
    case XKB_KEY_dead_abovering:
        return U'\u02DA';
    case XKB_KEY_dead_doubleacute:
        return U'\u02DD';
    case XKB_KEY_dead_caron:
        return U'\u02C7';
    case XKB_KEY_dead_cedilla:
        return U'\u00B8';
    case XKB_KEY_dead_ogonek:
        return U'\u02DB';
    case XKB_KEY_dead_iota:
        return U'\u037A';
    case XKB_KEY_dead_voiced_sound:
        return U'\u309B';
    case XKB_KEY_dead_semivoiced_sound:
        return U'\u309C';
    default:
        return 0;
    }
}

// Prepares one state for each combination of Shift and third level, so that translate() only has
// to pick one. The keymap reference taken here is released in the destructor.
XkbLayout::XkbLayout(xkb_keymap* keymap, unsigned group, std::string sourceID, bool isoModel)
    : keymap_(xkb_keymap_ref(keymap))
    , sourceID_(std::move(sourceID))
    , iso_(isoModel) {
    // The third level is what holding the layout's level-three key does, wherever
    // the keymap puts that modifier; a layout without such a key has no third level.
    xkb_mod_mask_t thirdLevel = 0;
    if (xkb_state* probe = xkb_state_new(keymap_)) {
        const xkb_keycode_t min = xkb_keymap_min_keycode(keymap_);
        const xkb_keycode_t max = xkb_keymap_max_keycode(keymap_);
        // Right Alt is tried first because it is the usual place for the level-three key. The
        // other keys follow, limited to those the program has a code for.
        const xkb_keycode_t rightAlt = xkbKeycode(KeyCode::rightOption);
        std::vector<xkb_keycode_t> candidates{rightAlt};
        for (xkb_keycode_t kc = min; kc <= max; ++kc)
            if (kc != rightAlt && QtKeyEvents::keyCodeFromNative(kc) != KeyCode::unknown)
                candidates.push_back(kc);
        for (xkb_keycode_t kc : candidates) {
            const xkb_keysym_t* syms = nullptr;
            if (xkb_keymap_key_get_syms_by_level(keymap_, kc, group, 0, &syms) == 1 &&
                syms[0] == XKB_KEY_ISO_Level3_Shift) {
                // The group is locked before the key is pressed, so the key acts as it does in
                // this group. The modifiers then read from the state are the ones this keymap
                // really uses for the third level.
                xkb_state_update_mask(probe, 0, 0, 0, 0, 0, group);
                xkb_state_update_key(probe, kc, XKB_KEY_DOWN);
                thirdLevel = xkb_state_serialize_mods(probe, XKB_STATE_MODS_DEPRESSED);
                break;
            }
        }
        xkb_state_unref(probe);
    }
    const xkb_mod_index_t shiftIndex = xkb_keymap_mod_get_index(keymap_, XKB_MOD_NAME_SHIFT);
    const xkb_mod_mask_t shift = shiftIndex == XKB_MOD_INVALID ? 0 : (1u << shiftIndex);
    // The order must match the index in translate(). With Shift on bit 0 and the third level on
    // Mod5, which is bit 7, the masks are 0, 0x01, 0x80 and 0x81.
    const xkb_mod_mask_t masks[4] = {0, shift, thirdLevel, shift | thirdLevel};
    for (std::size_t i = 0; i < states_.size(); ++i) {
        states_[i] = xkb_state_new(keymap_);
        // Without a third-level key those two states stay empty: nothing is typed there.
        if (states_[i] && (i < 2 || thirdLevel))
            xkb_state_update_mask(states_[i], masks[i], 0, 0, 0, 0, group);
    }
    // A null state is how translate() knows that a level does not exist. Left in place, these two
    // would carry no modifiers and repeat the plain characters.
    if (!thirdLevel) {
        xkb_state_unref(states_[2]);
        xkb_state_unref(states_[3]);
        states_[2] = states_[3] = nullptr;
    }
    // pc105 is what Debian and the X server set for every layout, so the model alone does not say the
    // keyboard has a key beside left Shift. A US layout only repeats there what other keys type; it is
    // taken as ANSI unless it puts a character of its own on that key.
    if (iso_ && isUSFamily(sourceID_) && !typesOnlyBesideLeftShift())
        iso_ = false;
}

bool XkbLayout::isUSFamily(const std::string& sourceID) {
    return sourceID == "xkb:us" || sourceID.starts_with("xkb:us(");
}

// Collects what the key types plain and with Shift, then strikes out whatever another key types at
// any of the four levels; a leftover is unique to this key. If it types < and >, and the comma and
// period keys give these with Shift, nothing is left and the answer is false. It calls
// translate(), so the constructor may use it only after the states are ready.
bool XkbLayout::typesOnlyBesideLeftShift() const {
    // Only what the key types without AltGr counts: with a third-level key added, a US layout gets the
    // generic PC keymap's broken bar there, which nobody needs the key for.
    std::vector<std::string> own;
    for (bool shift : {false, true})
        if (std::string ch = translate(KeyCode::isoSection, shift, false); !ch.empty())
            own.push_back(std::move(ch));
    for (std::uint16_t code = 0; code <= KeyCode::grave && !own.empty(); ++code) {
        // The key itself has to be skipped, or it would strike out its own characters.
        if (code == KeyCode::isoSection || code == KeyCode::returnKey || code == KeyCode::tab)
            continue;
        for (bool shift : {false, true})
            for (bool third : {false, true})
                std::erase(own, translate(code, shift, third));
    }
    return !own.empty();
}

XkbLayout::~XkbLayout() {
    for (xkb_state* s : states_)
        if (s)
            xkb_state_unref(s);
    xkb_keymap_unref(keymap_);
}

std::shared_ptr<XkbLayout> XkbLayout::fromNames(const XkbNames& names, unsigned group) {
    KeymapRef compiled{compile(names)};
    if (!compiled.keymap)
        return nullptr;
    // A group the keymap lacks falls back to the first one, and the source ID below is built from
    // the corrected number.
    if (group >= xkb_keymap_num_layouts(compiled.keymap))
        group = 0;
    // The layout takes its own reference, so the one held by compiled can go when this returns.
    return std::make_shared<XkbLayout>(compiled.keymap, group, names.sourceID(group), names.isISO());
}

std::string XkbLayout::translate(std::uint16_t keyCode, bool shift, bool thirdLevel) const {
    // Shift adds 1 and the third level adds 2, so both together select state 3.
    xkb_state* state = states_[(shift ? 1 : 0) + (thirdLevel ? 2 : 0)];
    const xkb_keycode_t kc = xkbKeycode(keyCode);
    if (!state || kc == 0)
        return {};
    // A key that gives several keysyms at once also yields NoSymbol here, and so counts as typing
    // nothing.
    const xkb_keysym_t sym = xkb_state_key_get_one_sym(state, kc);
    if (sym == XKB_KEY_NoSymbol)
        return {};
    char32_t ch = spacingCharacter(sym);
    if (!ch)
        ch = xkb_keysym_to_utf32(sym);
    // Nothing, or a control character (Return, Tab, Backspace): no character to learn.
    if (ch < 0x20 || (ch >= 0x7F && ch < 0xA0))
        return {};
    // The result is UTF-8 and may be longer than one byte: é takes two.
    return QString::fromUcs4(&ch, 1).toStdString();
}

// ---------------------------------------------------------------------------

XkbLiveKeyboard& XkbLiveKeyboard::shared() {
    static XkbLiveKeyboard* keyboard = [] {
        xcb_connection_t* connection = nullptr;
        // Without an application object, or on a platform other than X11, there is no connection
        // and configured mode is chosen. The choice is made once, so the first call has to come
        // after the QGuiApplication exists.
        if (auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
            connection = x11->connection();
        // Lives as long as the program: the watchers and the event filter need it to the end.
        return new XkbLiveKeyboard(connection ? Mode::server : Mode::configured, connection,
                                   &XkbNames::configured);
    }();
    return *keyboard;
}

// shared() is called inside the lambdas, so installing does not itself create the keyboard or fix
// its mode; that happens when one of them first runs.
void XkbLiveKeyboard::install() {
    KeyboardLayoutSource source;
    source.read = [] { return shared().read(); };
    source.watch = [](std::function<void()> changed) { shared().watch(std::move(changed)); };
    source.capsLockOn = [] { return shared().capsLockOn(); };
    installKeyboardLayoutSource(std::move(source));
}

XkbLiveKeyboard::XkbLiveKeyboard(Mode mode, xcb_connection_t* connection,
                                 std::function<XkbNames()> configured)
    : mode_(mode)
    , connection_(connection)
    , configured_(std::move(configured)) {
    debounce_.setSingleShot(true);
    debounce_.setInterval(settleMilliseconds);
    connect(&debounce_, &QTimer::timeout, this, &XkbLiveKeyboard::notifyWatchers);
    if (mode_ == Mode::server && connection_) {
        // Qt has set the extension up and asked for its notify events on this connection already;
        // this only learns where the XKB events are numbered.
        std::uint8_t eventBase = 0;
        // If this fails, the event base stays 0 and the device ID stays -1. The event filter and
        // the server reads check those values and do nothing.
        if (xkb_x11_setup_xkb_extension(connection_, XKB_X11_MIN_MAJOR_XKB_VERSION,
                                        XKB_X11_MIN_MINOR_XKB_VERSION, XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS,
                                        nullptr, nullptr, &eventBase, nullptr)) {
            xkbEventBase_ = eventBase;
            deviceID_ = xkb_x11_get_core_keyboard_device_id(connection_);
        }
    }
}

XkbLiveKeyboard::~XkbLiveKeyboard() {
    // The application object may already be gone at this point, and then there is nothing to
    // remove the filter from.
    if (filtering_ && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    if (keymap_)
        xkb_keymap_unref(keymap_);
}

// Replaces the cached keymap and names only once a new keymap has arrived; on failure the old
// values stay as they were.
void XkbLiveKeyboard::fetchFromServer() {
    if (!connection_ || deviceID_ < 0)
        return;
    xkb_keymap* keymap = xkb_x11_keymap_new_from_device(sharedXkbContext(), connection_, deviceID_,
                                                        XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap)
        return;
    XkbNames names;
    const char atomName[] = "_XKB_RULES_NAMES";
    // The 1 asks for the atom only if it already exists, so the lookup does not create it. The
    // length leaves out the terminating zero.
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 1, sizeof atomName - 1, atomName), nullptr);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    if (atom && atom->atom != XCB_ATOM_NONE && screen) {
        // The length is counted in 32-bit units, so up to 4096 bytes are read. Without the
        // property the names stay empty, which makes the source ID "xkb:us" and the keyboard not
        // ISO.
        xcb_get_property_reply_t* property = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, screen->root, atom->atom, XCB_ATOM_STRING, 0, 1024),
            nullptr);
        if (property) {
            const auto* bytes = static_cast<const char*>(xcb_get_property_value(property));
            names = XkbNames::fromServerProperty(
                std::string(bytes, static_cast<std::size_t>(xcb_get_property_value_length(property))));
            // xcb replies belong to the caller and are released with free(). The bytes point into
            // the reply, so they are copied into a string before this.
            std::free(property);
        }
    }
    std::free(atom);
    if (keymap_)
        xkb_keymap_unref(keymap_);
    keymap_ = keymap;
    names_ = std::move(names);
    // The server's current state tells which group is active. If it cannot be read, the earlier
    // group is kept, and read() checks it against the new keymap.
    if (xkb_state* state = xkb_x11_state_new_from_device(keymap_, connection_, deviceID_)) {
        group_ = xkb_state_serialize_layout(state, XKB_STATE_LAYOUT_EFFECTIVE);
        xkb_state_unref(state);
    }
}

std::shared_ptr<const KeyboardLayout> XkbLiveKeyboard::read() {
    if (mode_ == Mode::configured) {
        const XkbNames names = configured_ ? configured_() : XkbNames{};
        // The configuration is looked up on each read, but the keymap is compiled again only when
        // the names differ from the last ones.
        if (!keymap_ || !(names == names_)) {
            xkb_keymap* keymap = compile(names);
            // Names that do not compile give no layout for this read, while the earlier keymap and
            // names stay cached.
            if (!keymap)
                return nullptr;
            if (keymap_)
                xkb_keymap_unref(keymap_);
            keymap_ = keymap;
            names_ = names;
            group_ = 0;
        }
    } else if (!keymap_) {
        fetchFromServer();
    }
    if (!keymap_)
        return nullptr;
    // The group can be out of range, since groupChanged() stores it unchecked and a newly fetched
    // keymap may have fewer groups.
    const unsigned group = group_ < xkb_keymap_num_layouts(keymap_) ? group_ : 0;
    return std::make_shared<XkbLayout>(keymap_, group, names_.sourceID(group), names_.isISO());
}

void XkbLiveKeyboard::watch(std::function<void()> changed) {
    watchers_.push_back(std::move(changed));
    // The first watcher on X11 installs the event filter, and filtering_ keeps it from being
    // installed twice. In configured mode no events are followed.
    if (mode_ == Mode::server && connection_ && !filtering_ && QCoreApplication::instance()) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        filtering_ = true;
    }
}

// No value means the state cannot be told, which callers must keep apart from false, meaning that
// Caps Lock is off.
std::optional<bool> XkbLiveKeyboard::capsLockOn() {
    if (mode_ != Mode::server || !connection_ || deviceID_ < 0)
        return std::nullopt;
    if (!keymap_)
        fetchFromServer();
    if (!keymap_)
        return std::nullopt;
    // Modifiers are not tracked in this class, so a fresh state is asked of the server on each
    // call.
    xkb_state* state = xkb_x11_state_new_from_device(keymap_, connection_, deviceID_);
    if (!state)
        return std::nullopt;
    // The library returns -1 when the keymap has no such modifier; comparing with 0 makes that
    // count as off.
    const bool on = xkb_state_mod_name_is_active(state, XKB_MOD_NAME_CAPS, XKB_STATE_MODS_LOCKED) > 0;
    xkb_state_unref(state);
    return on;
}

void XkbLiveKeyboard::keymapChanged(xkb_keymap* keymap, XkbNames names) {
    if (!keymap)
        return;
    // The new reference is taken before the old one is dropped, because both may be the same
    // keymap. The caller keeps its own reference.
    xkb_keymap_ref(keymap);
    if (keymap_)
        xkb_keymap_unref(keymap_);
    keymap_ = keymap;
    names_ = std::move(names);
    if (group_ >= xkb_keymap_num_layouts(keymap_))
        group_ = 0;
    scheduleChange();
}

void XkbLiveKeyboard::groupChanged(unsigned group) {
    // A repeated group must not restart the timer, or it would delay a change already waiting and
    // report one that did not happen.
    if (group == group_)
        return;
    group_ = group;
    scheduleChange();
}

void XkbLiveKeyboard::forgetKeymap() {
    if (keymap_)
        xkb_keymap_unref(keymap_);
    // The null pointer makes the next read() or capsLockOn() fetch again. The old names and group
    // stay until that fetch replaces them.
    keymap_ = nullptr;
}

// Starting a running timer begins its wait anew: with events at 0, 100 and 200 ms and a quiet time
// of 150 ms, the watchers are called once, at about 350 ms.
void XkbLiveKeyboard::scheduleChange() {
    // A switch arrives as a burst of events; the layout is read once it has settled.
    debounce_.start();
}

void XkbLiveKeyboard::flushPendingChange() {
    if (!debounce_.isActive())
        return;
    // Stopped first, so the timer cannot report the same change a second time.
    debounce_.stop();
    notifyWatchers();
}

void XkbLiveKeyboard::notifyWatchers() {
    // Works on a copy because a watcher may call watch(), which can move the vector's contents
    // during the loop.
    const auto watchers = watchers_;
    for (const auto& changed : watchers)
        changed();
}

bool XkbLiveKeyboard::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || !xkbEventBase_)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event sent by another client and is masked off before the comparison.
    if ((event->response_type & 0x7f) != xkbEventBase_)
        return false;
    // Every XKB event starts with its own type after the response type.
    const std::uint8_t xkbType = reinterpret_cast<const std::uint8_t*>(event)[1];
    switch (xkbType) {
    case XCB_XKB_NEW_KEYBOARD_NOTIFY:
    case XCB_XKB_MAP_NOTIFY:
        // The keymap is fetched again when it is next read, after the burst has settled.
        forgetKeymap();
        scheduleChange();
        break;
    case XCB_XKB_STATE_NOTIFY: {
        const auto* state = reinterpret_cast<const xcb_xkb_state_notify_event_t*>(event);
        // State events also arrive for modifier changes such as pressing Shift; those without a
        // group change are ignored here.
        if (state->changed & XCB_XKB_STATE_PART_GROUP_STATE)
            groupChanged(state->group);
        break;
    }
    default:
        break;
    }
    // Qt handles the same events for its own keyboard.
    return false;
}

} // namespace platform::desktop
