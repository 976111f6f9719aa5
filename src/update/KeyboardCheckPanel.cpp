#include "update/KeyboardCheckPanel.h"

#include "app/App.h"
#include "app/ModalKeys.h"
#include "data/Unicode.h"
#include "platform/KeyEvent.h"
#include "platform/PlatformWords.h"
#include "speech/Speaker.h"
#include "ui/KeyMap.h"
#include "ui/KeyPress.h"
#include "ui/MainWindow.h"

#include <QDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <map>

namespace {

// Names of the keys that type nothing, by key code; Linux keyboards call the
// key before the cursor Backspace and the one after it Delete.
const std::map<std::uint16_t, std::string_view>& keyNames() {
    namespace K = platform::KeyCode;
    static const std::map<std::uint16_t, std::string_view> names{
        {K::escape, "Escape"},
        {K::space, "Space"},
        {K::returnKey, "Return"},
        {K::keypadEnter, "Enter"},
        {K::deleteKey, PlatformWords::backspaceKey},
        {K::forwardDelete, PlatformWords::forwardDeleteKey},
        {K::tab, "Tab"},
        {K::pageUp, "Page Up"},
        {K::pageDown, "Page Down"},
        {K::home, "Home"},
        {K::end, "End"},
        {K::up, "Up"},
        {K::down, "Down"},
        {K::left, "Left"},
        {K::right, "Right"},
        // Where other keyboards have Help, a PC keyboard has Insert: Orca's own key.
        {K::help, "Insert"},
        {K::contextMenu, "Menu"},
        {K::f1, "F1"},
        {K::f2, "F2"},
        {K::f3, "F3"},
        {K::f4, "F4"},
        {K::f5, "F5"},
        {K::f6, "F6"},
        {K::f7, "F7"},
        {K::f8, "F8"},
        {K::f9, "F9"},
        {K::f10, "F10"},
        {K::f11, "F11"},
        {K::f12, "F12"},
    };
    return names;
}

// Characters of keys that type nothing (arrows, function keys) come in a private-use block.
bool reportsCharacters(const std::string& text) {
    if (text.empty())
        return false;
    const auto c = static_cast<unsigned char>(text[0]);
    // U+F700 to U+F8FF are three bytes starting EF 9C..EF A3.
    return !(c == 0xEF && text.size() >= 3 && static_cast<unsigned char>(text[1]) >= 0x9C &&
             static_cast<unsigned char>(text[1]) <= 0xA3);
}

std::string joined() {
    std::string out;
    for (const auto& [key, use] : KeyboardCheckPanel::wanted()) {
        if (!out.empty())
            out += ",  ";
        out += key;
    }
    return out;
}

std::string str(std::string_view s) {
    return std::string(s);
}

} // namespace

const std::vector<std::pair<std::string, std::string>>& KeyboardCheckPanel::wanted() {
    static const auto keys = [] {
        const std::string alt = str(PlatformWords::optionKey) + " ";
        return std::vector<std::pair<std::string, std::string>>{
            {"A", "a letter, as in a game or a lesson"},
            {"Shift A", "a capital letter, lesson 39"},
            {"Space", "a space"},
            {"Return", "submit an answer"},
            {str(PlatformWords::backspaceKey), "delete a letter"},
            {"Tab", "skip a word in Word Scramble"},
            {alt + "H", "a hint in a game"},
            {alt + "R", "repeat the prompt in a game or lesson"},
            {alt + "S", "your score, or spell slowly in a lesson"},
            // Layouts with dead keys start an accent with it, and an input method may keep it.
            {str(PlatformWords::keyWord("'")),
             "a key that starts an accent on some layouts; must still arrive as itself"},
            {str(PlatformWords::commandKey) + " R", "repeat, everywhere"},
            {"Escape", "leave, or stop"},
            {"F1", "help, when the function keys are not set to media keys"},
            {"F9", "switch speech output"},
            {"Page Up", "speak faster (Fn Up on a laptop)"},
        };
    }();
    return keys;
}

std::string KeyboardCheckPanel::describe(const KeyPress& press) {
    std::string out = KeyMap::modifierWords(press.mods(), ' ');

    const auto& names = keyNames();
    if (auto it = names.find(press.keyCode()); it != names.end()) {
        out += it->second;
    } else if (const std::string& base = press.event.charactersIgnoringModifiers; reportsCharacters(base)) {
        const std::string upper = Unicode::upper(base);
        const std::string_view inWords = PlatformWords::keyWord(upper);
        out += inWords.empty() ? upper : str(inWords);
    } else {
        out += "key " + std::to_string(press.keyCode());
    }
    return out;
}

bool KeyboardCheckPanel::handle(const KeyPress& press) {
    if (!dialog || press.event.type != platform::KeyEvent::Type::keyDown)
        return false;
    const std::string description = describe(press);
    seen.insert(description);
    if (log) {
        log->moveCursor(QTextCursor::End);
        log->insertPlainText(
            QString::fromStdString(description + (press.isRepeat() ? " (repeat)" : "") + "\n"));
        log->verticalScrollBar()->setValue(log->verticalScrollBar()->maximum());
    }
    // Each key that arrived is said: Orca does not read text the program adds to the focused log,
    // and its own key echo says a key whether or not it reached us; the system voice has no one
    // else to read the log.
    Speaker::shared().answer(description, true);
    if (press.keyCode() == platform::KeyCode::escape) {
        if (escapedOnce) {
            // The second in a row closes the dialog: the outcome is said before
            // it closes, so it comes before the screen reader reads the window behind.
            tellOutcome();
            return false;
        }
        escapedOnce = true;
        return true;
    }
    escapedOnce = false;
    return true;
}

std::string KeyboardCheckPanel::outcome() const {
    std::string missing;
    for (const auto& [key, use] : wanted()) {
        if (seen.count(key))
            continue;
        if (!missing.empty())
            missing += ". ";
        missing += key + ", which would be " + use;
    }
    return missing.empty() ? "Every key checked arrived." : "These never arrived: " + missing;
}

void KeyboardCheckPanel::build() {
    auto* d = new QDialog(App::shared().window);
    dialog = d;
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setWindowTitle(QStringLiteral("Check the Keyboard"));
    d->setModal(true);

    auto* message = new QLabel(QStringLiteral("Check the Keyboard"));
    QFont bold = message->font();
    bold.setBold(true);
    message->setFont(bold);
    const std::string instructions =
        "Press each key below. Every key that reaches Tarvelo is listed as it arrives, so a key missing from "
        "the list is one something else on this " +
        str(PlatformWords::computer) + " took first, usually " + str(PlatformWords::screenReader) +
        " or the desktop. Nothing here plays or saves anything. Escape is one of the keys being checked, so "
        "press it twice in a row to leave.";
    const std::string tries = "Try: " + joined();
    auto* info = new QLabel(QString::fromStdString(instructions));
    info->setWordWrap(true);
    auto* tryLabel = new QLabel(QString::fromStdString(tries));
    tryLabel->setWordWrap(true);
    tryLabel->setMinimumWidth(560);

    log = new QPlainTextEdit;
    log->setReadOnly(true);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSize(13);
    log->setFont(mono);
    log->setPlainText(QStringLiteral("Waiting for a key.\n"));
    log->setAccessibleName(QStringLiteral("Keys that arrived"));
    log->setMinimumSize(560, 254);
    log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* done = new QPushButton(QStringLiteral("Done"));
    QObject::connect(done, &QPushButton::clicked, d, [this, d] {
        tellOutcome();
        d->accept();
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(done);

    auto* column = new QVBoxLayout(d);
    column->addWidget(message);
    column->addWidget(info);
    column->addWidget(tryLabel);
    column->addWidget(log, 1);
    column->addLayout(buttons);
    // No description for the dialog: Orca reads its labels with it, and the
    // same text as a description was heard twice.
    // The list has the focus, so the screen reader reads what arrives.
    log->setFocus(Qt::OtherFocusReason);
    // Orca reads the dialog as it takes the keys; the system voice is told.
    Speaker::shared().focus("Check the Keyboard. " + instructions + " " + tries + ".", true);
}

void KeyboardCheckPanel::run() {
    build();
    ModalKeys::claim([this](const KeyPress& press) { return handle(press); },
                     [this] {
                         if (dialog)
                             dialog->exec();
                     });
    log = nullptr;
    // The keys go back to the main window, also where no window manager hands them over.
    if (MainWindow* main = App::shared().window; main && main->isVisible()) {
        main->raise();
        main->activateWindow();
    }
    // Closed some other way (by the window manager).
    tellOutcome();
}

void KeyboardCheckPanel::tellOutcome() {
    if (std::exchange(told, true))
        return;
    Speaker::shared().answer(outcome(), true);
}
