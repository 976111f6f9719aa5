/*
 * Builds one non-modal settings dialog on first use and keeps it in step with the stored settings
 * in both directions. User input goes from a control's signal to changed(), which passes the
 * choice on and ends with refresh(). Notifications about settings, speech mode and voices lead to
 * refresh() too, which copies the current values back into the controls. The refreshing flag keeps
 * the signals raised by that copying from being taken as user input. Row numbers link the
 * drop-down lists to the settings tables, so their orders must agree.
 */
#include "app/PreferencesWindow.h"

#include "app/App.h"
#include "data/C.h"
#include "data/Settings.h"
#include "platform/PlatformWords.h"
#include "speech/Audio.h"
#include "speech/Speaker.h"
#include "ui/Accessibility.h"
#include "ui/MainWindow.h"
#include "ui/Screen.h"
#include "ui/Theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QSlider>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <memory>

namespace {

// Escape and the close button only hide it: the same window comes back next time.
class EscapeWindow : public QDialog {
public:
    using QDialog::QDialog;
};

// Gives show(), shared() and the clean-up routine the same pointer. It is empty before the first
// show() and again after the clean-up.
std::unique_ptr<PreferencesWindow>& instance() {
    static std::unique_ptr<PreferencesWindow> one;
    return one;
}

// Passes the length along because a string_view need not end in a null character.
QString q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The order must match Settings::difficulties, because changed() uses the chosen row as an index
// into that table.
const char* const difficultyItems[] = {"Easy - More time, more hints", "Medium - Balanced",
                                       "Hard - Less time, fewer hints"};

// Arrow keys and Page Up or Page Down move by the same step: 1 for speed and pitch, 10 for the
// volumes. The slider has no parent yet; adding it to the grid gives it one.
QSlider* slider(int minimum, int maximum, int step) {
    auto* s = new QSlider(Qt::Horizontal);
    s->setRange(minimum, maximum);
    s->setSingleStep(step);
    s->setPageStep(step);
    s->setTickInterval(step);
    s->setTickPosition(QSlider::TicksBelow);
    s->setFixedWidth(260);
    return s;
}

} // namespace

PreferencesWindow* PreferencesWindow::shared() {
    return instance().get();
}

void PreferencesWindow::show() {
    if (!instance()) {
        instance() = std::make_unique<PreferencesWindow>();
        instance()->build();
        // Widgets must go while the application object still exists.
        qAddPostRoutine([] { instance().reset(); });
    }
    PreferencesWindow& self = *instance();
    self.refresh();
    self.window->show();
    self.window->raise();
    self.window->activateWindow();
    // Orca reads the window by itself.
    if (!Speaker::shared().isVoiceOver())
        Speaker::shared().help("Preferences. Changes apply at once.", true);
}

// The controls start without a parent. build() places them in the grid, and from then on the
// dialog's widget tree owns them.
PreferencesWindow::PreferencesWindow()
    : output(new QComboBox)
    , level(new QComboBox)
    , voice(new QComboBox)
    , rate(slider(1, 10, 1))
    , pitch(slider(1, 10, 1))
    , echo(new QCheckBox(QStringLiteral("Keyboard echo (says each character you type)")))
    , music(new QCheckBox(QStringLiteral("Music")))
    , musicVol(slider(0, 100, 10))
    , effects(new QCheckBox(QStringLiteral("Sound effects")))
    , effectsVol(slider(0, 100, 10))
    , difficulty(new QComboBox)
    , fontSize(new QComboBox)
    , scheme(new QComboBox)
    , animations(new QCheckBox(QStringLiteral("Animations (the title and the drifting letters)"))) {}

// The dialog has no parent widget to delete it, so that happens here, and its controls go with it.
// The QPointer yields null if the dialog is already gone, which delete accepts.
PreferencesWindow::~PreferencesWindow() {
    delete window.data();
}

QLabel* PreferencesWindow::rowLabel(const QString& text, QWidget* control) {
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setBuddy(control);
    // The colon is dropped so that a value can be joined on cleanly: "Difficulty:" becomes
    // "Difficulty", and the list is then named "Difficulty: Medium - Balanced".
    QString name = text;
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    // The control carries the name, so a screen reader says it once. Orca
    // names a drop-down list by its label and leaves its value out, so the
    // label as assistive technology reads it carries the value too.
    control->setAccessibleName(name);
    if (auto* box = qobject_cast<QComboBox*>(control)) {
        auto named = [box, label, name] {
            const QString withValue = name + QStringLiteral(": ") + box->currentText();
            box->setAccessibleName(withValue);
            label->setAccessibleName(withValue);
        };
        // Follows the text rather than the user's choice, so the name also stays right when
        // refresh() moves the row or fillVoices() replaces the rows.
        QObject::connect(box, &QComboBox::currentTextChanged, box, named);
        // Sets the name for the text already there, since the signal comes only with the next
        // change.
        named();
        // The speech output answers its change itself.
        if (box != output)
            Accessibility::saysChoices(box);
    }
    return label;
}

void PreferencesWindow::build() {
    auto* w = new EscapeWindow;
    window = w;
    w->setWindowTitle(QStringLiteral("Preferences"));
    w->setModal(false);
    // Escape, Control+W or the close button: the keys go back to the main window,
    // which says where the user is, as Orca would on its own.
    QObject::connect(w, &QDialog::finished, w, [] {
        MainWindow* main = App::shared().window;
        if (!main)
            return;
        main->raise();
        main->activateWindow();
        if (Screen* top = main->top(); top && !Speaker::shared().isVoiceOver())
            top->announceArrival(false);
    });

    output->addItem(q(PlatformWords::screenReader));
    output->addItem(q(PlatformWords::systemVoice));
    for (const auto& [key, label] : C::speechLevels)
        level->addItem(q(label));
    // Runs before the voice list is connected and before rowLabel() reads its current text, so the
    // list has its first row by then.
    fillVoices();
    for (const char* item : difficultyItems)
        difficulty->addItem(QString::fromUtf8(item));
    for (const auto& [key, name] : Settings::fontSizeNames)
        fontSize->addItem(q(name));
    for (const auto& [key, name] : Settings::schemeNames)
        scheme->addItem(q(name));

    // activated comes only from the user's choice, so setCurrentIndex() in refresh() does not lead
    // back to changed(). The slider and check box signals below also fire when code sets a new
    // value, and for those the refreshing flag is needed.
    for (QComboBox* box : {output, level, voice, difficulty, fontSize, scheme})
        connect(box, &QComboBox::activated, this, [this, box] { changed(box); });
    for (QSlider* s : {rate, pitch, musicVol, effectsVol})
        connect(s, &QSlider::valueChanged, this, [this, s] { changed(s); });
    for (QCheckBox* box : {echo, music, effects, animations})
        connect(box, &QCheckBox::toggled, this, [this, box] { changed(box); });

    // One grid keeps every label beside its control and every control in one column.
    // At the largest text sizes the controls are taller than a screen: they scroll.
    auto* scroll = new QScrollArea(w);
    // Lets the content widen with the window; without it the content would stay at its own size
    // inside the scroll area.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    scroll->setWidget(content);
    auto* outer = new QVBoxLayout(w);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    // Kept for applyTheme(), which measures the content itself, because the scroll area's own size
    // hint does not have to cover all of it.
    content_ = content;
    auto* grid = new QGridLayout(content);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    grid->setContentsMargins(18, 18, 18, 18);
    grid->setColumnMinimumWidth(0, 260);
    grid->setColumnStretch(2, 1);
    // The next free grid row, shared by the helpers below. Each one advances it once, so the order
    // of the calls further down is the order on screen.
    int line = 0;
    auto heading = [&](const QString& text) {
        auto* label = new QLabel(text);
        headings_.push_back(label);
        grid->addWidget(label, line++, 0, 1, 3);
    };
    auto labelled = [&](const QString& text, QWidget* control) {
        QLabel* label = rowLabel(text, control);
        // The row is advanced only after the control is added as well, so both land in the same
        // row.
        grid->addWidget(label, line, 0);
        grid->addWidget(control, line++, 1, Qt::AlignLeft);
    };
    auto checkbox = [&](QCheckBox* box) { grid->addWidget(box, line++, 1, 1, 2); };

    auto* intro = new QLabel(QStringLiteral("Changes apply at once."));
    grid->addWidget(intro, line++, 0, 1, 3);
    heading(QStringLiteral("Speech"));
    labelled(QStringLiteral("Speech output:"), output);
    labelled(q(C::speechLevelTitle) + QStringLiteral(":"), level);
    labelled(q(PlatformWords::systemVoice) + QStringLiteral(":"), voice);
    labelled(q(PlatformWords::systemVoice) + QStringLiteral(" speed:"), rate);
    labelled(q(PlatformWords::systemVoice) + QStringLiteral(" pitch:"), pitch);
    checkbox(echo);
    heading(QStringLiteral("Sound"));
    checkbox(music);
    labelled(QStringLiteral("Music volume:"), musicVol);
    checkbox(effects);
    labelled(QStringLiteral("Sound effects volume:"), effectsVol);
    heading(QStringLiteral("Games"));
    labelled(QStringLiteral("Difficulty:"), difficulty);
    heading(QStringLiteral("Seeing the screen"));
    labelled(QStringLiteral("Text size:"), fontSize);
    labelled(QStringLiteral("Color scheme:"), scheme);
    checkbox(animations);
    // The empty row after the last control takes any spare height, which keeps the controls
    // together at the top.
    grid->setRowStretch(line, 1);

    w->resize(640, 600);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        w->move(screen->availableGeometry().center() - w->rect().center());
    output->setFocus(Qt::OtherFocusReason);

    // The observers are members, so they are held as long as the object their handlers use.
    auto follow = [this](const Notifications::Notification&) { refresh(); };
    settingsObserver_ = Notifications::Observer(tvSettingsChanged, follow);
    speechObserver_ = Notifications::Observer(tvSpeechModeChanged, follow);
    themeObserver_ =
        Notifications::Observer(tvThemeChanged, [this](const Notifications::Notification&) { applyTheme(); });
    voicesObserver_ = Notifications::Observer(tvVoicesListed, [this](const Notifications::Notification&) {
        // The rows must come first: refresh() finds the chosen voice by its place in the list, and
        // refilling the box loses the selection.
        fillVoices();
        refresh();
    });
    applyTheme();
}

void PreferencesWindow::fillVoices() {
    auto listed = Speaker::shared().voices();
    // Rows are rebuilt only when the box is still empty or the number of voices has changed.
    // Otherwise the box and its selection are left alone.
    if (voice->count() > 0 && listed.size() == voices.size())
        return;
    voices = std::move(listed);
    voice->clear();
    // Row 0 stands for no particular voice, so voices[i] is shown in row i + 1. refresh() and
    // changed() both rely on this shift.
    voice->addItem(QStringLiteral("System default"));
    for (const auto& v : voices)
        voice->addItem(q(v.name) + QStringLiteral(" (") + q(v.language) + QStringLiteral(")"));
}

void PreferencesWindow::applyTheme() {
    if (!window)
        return;
    // Colours, edges and the focus ring are the application's, as in every
    // window; the panel font is set on each control so the headings can be bold.
    const QFont panel = Theme::panelFont();
    QFont bold = panel;
    bold.setBold(true);
    window->setFont(panel);
    // This reaches the headings too, so their bold font has to be set afterwards.
    for (QWidget* child : window->findChildren<QWidget*>())
        child->setFont(panel);
    for (QLabel* label : headings_)
        label->setFont(bold);
    // As large as the controls want, within the screen.
    content_->adjustSize();
    // The extra size leaves room around the content. With a hint of 900 by 1400 and 1920 by 1080
    // available, 924 by 1408 is cut to 924 by 1020, and the rest scrolls.
    QSize wanted = content_->sizeHint() + QSize(24, 8);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen)
        wanted = wanted.boundedTo(screen->availableGeometry().size() - QSize(40, 60));
    // The minimum is applied last, so it wins over the screen limit on a very small screen.
    window->resize(wanted.expandedTo(QSize(640, 400)));
    if (screen)
        window->move(screen->availableGeometry().center() - window->rect().center());
}

// Safe to call from changed() and from notifications alike: a call made while another is under way
// returns at once, as does one without a window.
void PreferencesWindow::refresh() {
    if (!window || refreshing)
        return;
    refreshing = true;
    const auto& s = App::shared().settings;
    auto& speaker = Speaker::shared();

    output->setCurrentIndex(speaker.isVoiceOver() ? 0 : 1);
    // The screen reader row can be chosen only while one is running. The cast checks that the list
    // really uses the standard item model, which has items that can be disabled.
    if (auto* model = qobject_cast<QStandardItemModel*>(output->model()))
        if (QStandardItem* item = model->item(0))
            item->setEnabled(speaker.voiceOverRunning);

    // A stored level that matches no entry shows the first row; the setting itself is not altered.
    int levelRow = 0;
    for (std::size_t i = 0; i < C::speechLevels.size(); ++i)
        if (C::speechLevels[i].first == s.speechLevel)
            levelRow = static_cast<int>(i);
    level->setCurrentIndex(levelRow);

    // An empty or unlisted voice shows as "System default". The stored identifier stays, so the
    // voice is selected again if a later list contains it.
    int voiceRow = 0;
    for (std::size_t i = 0; i < voices.size(); ++i)
        if (!s.voiceID.empty() && voices[i].identifier == s.voiceID)
            voiceRow = static_cast<int>(i) + 1;
    voice->setCurrentIndex(voiceRow);

    rate->setValue(static_cast<int>(s.speechRate));
    rate->setAccessibleDescription(q(s.rateName()));
    pitch->setValue(static_cast<int>(s.speechPitch));
    pitch->setAccessibleDescription(q(s.pitchName()));
    // changed() stores this tick separately for the screen reader and for the program's own voice,
    // so the box may change when the speech output does.
    echo->setChecked(speaker.echoOn());
    music->setChecked(s.musicEnabled);
    effects->setChecked(s.soundEnabled);
    musicVol->setValue(static_cast<int>(s.musicVolume));
    musicVol->setAccessibleDescription(QString::number(s.musicVolume) + QStringLiteral(" percent"));
    effectsVol->setValue(static_cast<int>(s.soundVolume));
    effectsVol->setAccessibleDescription(QString::number(s.soundVolume) + QStringLiteral(" percent"));
    difficulty->setCurrentIndex(static_cast<int>(s.difficultyIndex()));
    fontSize->setCurrentIndex(static_cast<int>(s.fontSizeIndex()));
    scheme->setCurrentIndex(static_cast<int>(s.schemeIndex()));
    animations->setChecked(s.animations);
    // Every path through the code above must reach this line. If the flag stayed set, changed()
    // would ignore all controls from then on.
    refreshing = false;
}

void PreferencesWindow::changed(QWidget* control) {
    if (refreshing)
        return;
    auto& app = App::shared();
    auto& s = app.settings;
    auto& speaker = Speaker::shared();

    if (control == output) {
        const bool screenReader = output->currentIndex() == 0;
        // Nothing is stored in this case; the refresh() at the end moves the list back to the
        // output still in use.
        if (screenReader && !speaker.voiceOverRunning) {
            speaker.answer(std::string(PlatformWords::screenReader) + " is not running.", true);
        } else {
            speaker.setOutput(screenReader ? Speaker::Output::voiceOver : Speaker::Output::macVoice);
            app.saveSettings();
            speaker.answer("Speech output: " + speaker.outputLabel(), true);
        }
    } else if (control == level) {
        // No selection is index -1, which is raised to 0 before the conversion to an unsigned
        // type.
        const auto row = static_cast<std::size_t>(std::max(0, level->currentIndex()));
        if (row < C::speechLevels.size()) {
            s.speechLevel = std::string(C::speechLevels[row].first);
            app.saveSettings();
        }
    } else if (control == voice) {
        const int row = voice->currentIndex();
        // Undoes the shift made in fillVoices(): row 3 is voices[2]. Row 0, no selection or a row
        // past the list stores an empty identifier.
        s.voiceID = row <= 0 || row > static_cast<int>(voices.size())
                        ? std::string()
                        : voices[static_cast<std::size_t>(row - 1)].identifier;
        app.saveSettings();
        if (!speaker.isVoiceOver())
            speaker.answer("This is the voice Tarvelo will use.", true);
    } else if (control == rate) {
        s.speechRate = rate->value();
        app.saveSettings();
    } else if (control == pitch) {
        s.speechPitch = pitch->value();
        app.saveSettings();
    } else if (control == echo) {
        (speaker.isVoiceOver() ? s.keyboardEchoVoiceOver : s.keyboardEcho) = echo->isChecked();
        app.saveSettings();
    } else if (control == music) {
        // The call carries no wanted state, so it is made only when the box and the setting
        // differ.
        if (music->isChecked() != s.musicEnabled)
            app.toggleMusic();
    } else if (control == musicVol) {
        // Whole-number division rounds down to a multiple of ten, so dragging to 57 stores 50. The
        // refresh() at the end then moves the slider to 50.
        s.musicVolume = musicVol->value() / 10 * 10;
        app.saveSettings();
        Audio::shared().applyMusicVolume();
    } else if (control == effects) {
        if (effects->isChecked() != s.soundEnabled)
            app.toggleEffects();
    } else if (control == effectsVol) {
        s.soundVolume = effectsVol->value() / 10 * 10;
        app.saveSettings();
        Audio::shared().applyEffectsVolume();
        // Played after the new volume is applied, so it serves as a sample of that level.
        Audio::shared().play("menu_move");
    } else if (control == difficulty) {
        if (const int row = difficulty->currentIndex(); row >= 0 && row < 3) {
            s.difficulty = std::string(Settings::difficulties[static_cast<std::size_t>(row)]);
            app.saveSettings();
        }
    } else if (control == fontSize) {
        // The rows were filled from Settings::fontSizeNames but index Settings::fontSizes here, so
        // the two tables must keep the same order. The limit of 4 has to follow any change in
        // their length.
        if (const int row = fontSize->currentIndex(); row >= 0 && row < 4) {
            s.fontSize = std::string(Settings::fontSizes[static_cast<std::size_t>(row)]);
            app.saveSettings();
            app.applyTheme();
        }
    } else if (control == scheme) {
        if (const int row = scheme->currentIndex(); row >= 0 && row < 5) {
            s.colorScheme = std::string(Settings::schemes[static_cast<std::size_t>(row)]);
            // Recorded beside the value, so a scheme picked here can be told from one that was
            // never chosen.
            s.schemeChosen = true;
            app.saveSettings();
            app.applyTheme();
        }
    } else if (control == animations) {
        s.animations = animations->isChecked();
        s.animationsChosen = true;
        app.saveSettings();
        app.applyTheme();
    }
    // Runs after every branch, so refused or rounded input is corrected on screen and the spoken
    // slider descriptions match the stored values.
    refresh();
}
