// Every window the program shows takes the scheme's colours, the chosen text
// size and a focus ring as strong as the list's: the question sheet, a menu,
// Preferences and a dialog written without any styling of its own, which
// stands for the panels other parts of the program add.
#include "ShellFixture.h"
#include "app/AppDelegate.h"
#include "app/PreferencesWindow.h"
#include "app/QuestionDialog.h"
#include "ui/AppStyle.h"
#include "ui/Theme.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

const char* const schemes[] = {"default", "dark", "light", "high-contrast"};

// How many pixels of a colour run from a point in one direction.
int run(const QImage& image, QPoint at, QPoint step, const QColor& colour) {
    int n = 0;
    for (; image.rect().contains(at) && image.pixelColor(at) == colour; at += step)
        ++n;
    return n;
}

// The run inward from the left edge of a widget, halfway down: the width of its ring.
int edgeRun(const QImage& image, const QRect& widget, const QColor& colour) {
    return run(image, QPoint(widget.left(), widget.center().y()), QPoint(1, 0), colour);
}

// The run down from the top edge, halfway across.
int topRun(const QImage& image, const QRect& widget, const QColor& colour) {
    return run(image, QPoint(widget.center().x(), widget.top()), QPoint(0, 1), colour);
}

QRect inWindow(const QWidget* w) {
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

bool activate(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
    return QTest::qWaitFor([&] { return QApplication::activeWindow() == window; }, 2000);
}

} // namespace

class WindowLook : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        Theme::useSettings([]() -> const Settings& { return App::shared().settings; });
    }
    void TearDown() override {
        App::shared().settings = Settings();
        AppStyle::apply();
        ShellTest::TearDown();
    }

    // The user's scheme at the largest text size, put in force as the program does.
    Palette use(const std::string& scheme) {
        auto& s = App::shared().settings;
        s.colorScheme = scheme;
        s.schemeChosen = true;
        s.fontSize = "extra-large";
        App::shared().applyTheme();
        return Theme::current();
    }
};

TEST_F(WindowLook, TheQuestionSheetTakesTheSchemeTheTextSizeAndAStrongFocusRing) {
    for (const char* scheme : schemes) {
        const Palette p = use(scheme);
        Shell::confirm("Are you sure you want to quit?", [](bool) {});
        auto* sheet = qobject_cast<QuestionDialog*>(Shell::currentSheet());
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(activate(sheet)) << scheme;
        sheet->yesButton()->setFocus();
        QApplication::processEvents();
        const QImage image = sheet->grab().toImage();

        EXPECT_EQ(image.pixelColor(2, 2), p.bg) << scheme;
        auto* label = sheet->findChild<QLabel*>();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->palette().color(QPalette::WindowText), p.text) << scheme;
        EXPECT_EQ(label->font().pixelSize(), Theme::size().body) << scheme;
        EXPECT_EQ(sheet->yesButton()->font().pixelSize(), Theme::size().body) << scheme;
        // The answer with the keyboard is ringed in the highlight colour, as wide as the list's ring.
        EXPECT_GE(edgeRun(image, inWindow(sheet->yesButton()), p.highlight), AppStyle::focusRing) << scheme;
        EXPECT_EQ(edgeRun(image, inWindow(sheet->noButton()), p.highlight), 0) << scheme;
        sheet->answer(false);
        QApplication::processEvents();
    }
}

TEST_F(WindowLook, MenusAndTheMenuBarTakeTheSchemeAndTheTextSize) {
    AppDelegate delegate;
    QMenuBar* bar = delegate.buildMenus();
    window->setMenuBar(bar);
    QMenu* sound = nullptr;
    for (QAction* a : bar->actions())
        if (a->text() == "Sound")
            sound = a->menu();
    ASSERT_NE(sound, nullptr);

    for (const char* scheme : schemes) {
        const Palette p = use(scheme);
        EXPECT_EQ(bar->font().pixelSize(), Theme::panelFont().pixelSize()) << scheme;
        EXPECT_EQ(sound->font().pixelSize(), Theme::panelFont().pixelSize()) << scheme;

        sound->popup(QPoint(0, 0));
        QApplication::processEvents();
        QAction* first = sound->actions().front();
        sound->setActiveAction(first);
        QApplication::processEvents();
        const QImage image = sound->grab().toImage();
        const QRect item = sound->actionGeometry(first);
        const QRect other = sound->actionGeometry(sound->actions().at(1));

        EXPECT_EQ(image.pixelColor(other.center().x(), other.bottom()), p.bg) << scheme;
        // The item under the keyboard: the list's own selection, highlight inside a line in the text colour.
        EXPECT_GE(topRun(image, item, p.text), 2) << scheme;
        EXPECT_EQ(image.pixelColor(item.center().x(), item.top() + 3), p.highlight) << scheme;
        sound->hide();
    }
    window->setMenuBar(nullptr);
}

TEST_F(WindowLook, TheWindowIsWideEnoughForEveryMenuAsFarAsTheScreenAllows) {
    AppDelegate delegate;
    QMenuBar* bar = delegate.buildMenus();
    window->setMenuBar(bar);
    window->resize(640, 480);
    window->show();
    const int room = window->screen()->availableGeometry().width() -
                     (window->frameGeometry().width() - window->geometry().width());
    for (const char* size : {"small", "medium", "large", "extra-large"}) {
        App::shared().settings.fontSize = size;
        App::shared().applyTheme();
        QApplication::processEvents();
        if (bar->sizeHint().width() > room) {
            EXPECT_EQ(window->minimumWidth(), room) << size;
            continue;
        }
        // Under a window manager the wider window arrives a moment later.
        const auto allShown = [&] {
            const auto menus = bar->actions();
            return std::all_of(menus.begin(), menus.end(), [&](QAction* menu) {
                return bar->rect().contains(bar->actionGeometry(menu));
            });
        };
        if (QTest::qWaitFor(allShown, 2000))
            continue;
        for (QAction* menu : bar->actions())
            EXPECT_TRUE(bar->rect().contains(bar->actionGeometry(menu)))
                << size << ": " << menu->text().toStdString();
    }
    window->hide();
    window->setMenuBar(nullptr);
}

TEST_F(WindowLook, PreferencesTakesTheSchemeTheTextSizeAndAStrongFocusRing) {
    PreferencesWindow::show();
    QDialog* prefs = PreferencesWindow::shared()->window;
    ASSERT_TRUE(activate(prefs));
    QComboBox* output = PreferencesWindow::shared()->output;
    // The scheme changed while the window is open, as from its own pop-up or the menu bar.
    for (const char* scheme : schemes) {
        const Palette p = use(scheme);
        output->setFocus();
        QApplication::processEvents();
        const QImage image = prefs->grab().toImage();

        EXPECT_EQ(image.pixelColor(2, 2), p.bg) << scheme;
        EXPECT_EQ(output->font().pixelSize(), Theme::panelFont().pixelSize()) << scheme;
        EXPECT_GE(edgeRun(image, inWindow(output), p.highlight), AppStyle::focusRing) << scheme;
    }
    prefs->hide();
}

TEST_F(WindowLook, ADialogWithoutStylingOfItsOwnTakesTheLookToo) {
    for (const char* scheme : schemes) {
        const Palette p = use(scheme);
        // Written as any new panel would be: plain widgets, no fonts, colours or style.
        QDialog panel;
        auto* column = new QVBoxLayout(&panel);
        auto* label = new QLabel("Type a note:");
        auto* field = new QLineEdit;
        auto* button = new QPushButton("Save");
        column->addWidget(label);
        column->addWidget(field);
        column->addWidget(button);
        ASSERT_TRUE(activate(&panel)) << scheme;
        field->setFocus();
        QApplication::processEvents();
        const QImage image = panel.grab().toImage();

        EXPECT_EQ(image.pixelColor(1, 1), p.bg) << scheme;
        EXPECT_EQ(label->palette().color(QPalette::WindowText), p.text) << scheme;
        for (QWidget* w : std::initializer_list<QWidget*>{label, field, button})
            EXPECT_EQ(w->font().pixelSize(), Theme::panelFont().pixelSize()) << scheme;
        EXPECT_GE(edgeRun(image, inWindow(field), p.highlight), AppStyle::focusRing) << scheme;
        EXPECT_EQ(edgeRun(image, inWindow(button), p.highlight), 0) << scheme;
    }
}
