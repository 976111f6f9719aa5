#pragma once

#include "platform/Notifications.h"
#include "platform/SpeechEngine.h"

#include <QObject>
#include <QPointer>
#include <vector>

class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class QSlider;
class QString;
class QWidget;

// The one Preferences window: every setting as an ordinary control, for
// mouse users, users with some sight and screen-reader navigation. A change
// applies and is saved at once; the controls follow changes made anywhere
// else while the window is open. Escape closes it; it stays for the next showing.
class PreferencesWindow : public QObject {
    Q_OBJECT
public:
    // Makes the window on first use, brings its controls up to date and shows it in front.
    static void show();
    // The one instance, once it has been shown.
    static PreferencesWindow* shared();

    PreferencesWindow();
    ~PreferencesWindow() override;

    QPointer<QDialog> window;
    QComboBox* output = nullptr;
    QComboBox* level = nullptr;
    QComboBox* voice = nullptr;
    QSlider* rate = nullptr;
    QSlider* pitch = nullptr;
    QCheckBox* echo = nullptr;
    QCheckBox* music = nullptr;
    QSlider* musicVol = nullptr;
    QCheckBox* effects = nullptr;
    QSlider* effectsVol = nullptr;
    QComboBox* difficulty = nullptr;
    QComboBox* fontSize = nullptr;
    QComboBox* scheme = nullptr;
    QCheckBox* animations = nullptr;
    std::vector<platform::SpeechVoice> voices;
    bool refreshing = false;

    // Sets every control from the current settings.
    void refresh();
    // The one action of every control.
    void changed(QWidget* control);
    // Takes the user's colour scheme and text size.
    void applyTheme();

private:
    void build();
    // The voice chooser's rows from the voices known now; the own voice reads
    // its list in the background, so the rows come when it is there.
    void fillVoices();
    // A label for a control, right-aligned beside it; the control takes its name.
    QLabel* rowLabel(const QString& text, QWidget* control);

    Notifications::Observer settingsObserver_;
    Notifications::Observer speechObserver_;
    Notifications::Observer themeObserver_;
    Notifications::Observer voicesObserver_;
    std::vector<QLabel*> headings_;
    QWidget* content_ = nullptr;
};
