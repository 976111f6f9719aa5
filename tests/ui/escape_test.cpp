// Escape alone (or Control+period) goes back; Escape with a modifier held,
// Shift included, goes back from no screen, whichever view has the keys.
#include "KeyInput.h"
#include "UiTestSupport.h"
#include "ui/ListScreen.h"
#include "ui/ListTable.h"
#include "ui/MainWindow.h"
#include "ui/PromptField.h"
#include "ui/TextPromptScreen.h"
#include "ui/TypingSurface.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <memory>

namespace {

// The override does not call the base class, so a cancel only adds to the count and the list stays
// where it is.
class CancelCountingList : public ListScreen {
public:
    // The counter belongs to the caller and is held by reference, so it must outlive the screen.
    // That lets the test set it back to zero between presses.
    CancelCountingList(int& cancels)
        : ListScreen("List", std::nullopt,
                     [] {
                         return std::vector<ListItem>{{.label = "One"}, {.label = "Two"}};
                     })
        , cancels_(cancels) {}
    void cancel() override { ++cancels_; }

private:
    int& cancels_;
};

// A screen whose body is a typing field, as the games and lessons have.
class TypingScreen : public Screen {
public:
    TypingScreen(int& cancels)
        : Screen("Typing")
        , cancels_(cancels) {}
    void cancel() override { ++cancels_; }
    // The field is made in makeView, so body() comes first: the pointer returned would be null if
    // no view had been built yet.
    QWidget* firstResponder() override {
        body();
        return surface;
    }
    // Null until makeView runs. After that the view owns the field through its layout, so this
    // pointer is good only while the view lives.
    TypingSurface* surface = nullptr;

protected:
    QWidget* makeView() override {
        auto* view = new QWidget;
        surface = new TypingSurface(QStringLiteral("Answer"));
        // The field's own cancel and the screen's cancel() raise the same counter, so a press that
        // reached both would count two and fail.
        surface->onCancel = [this] { ++cancels_; };
        (new QVBoxLayout(view))->addWidget(surface);
        return view;
    }

private:
    int& cancels_;
};

using EscapeTest = MainWindowTest;

} // namespace

TEST_F(EscapeTest, OnlyEscapeAloneOrControlPeriodCancelsTheScreenWhateverHasTheKeys) {
    int cancels = 0;
    // Each kind of view that can have the keys on a screen, and how to reach it.
    const std::vector<std::pair<const char*, std::function<QWidget*()>>> views{
        {"list",
         [&]() -> QWidget* {
             // The table is the window's own, so it is returned after setRoot has put the list in
             // place.
             window->setRoot(std::make_shared<CancelCountingList>(cancels));
             return window->table;
         }},
        {"prompt",
         [&]() -> QWidget* {
             auto prompt = std::make_shared<TextPromptScreen>(
                 "Name", "Type your name.", "Name", [](const std::string&) {},
                 TextPromptOptions{.onCancel = [&] { ++cancels; }});
             window->setRoot(prompt);
             return prompt->field;
         }},
        {"typing field",
         [&]() -> QWidget* {
             auto typing = std::make_shared<TypingScreen>(cancels);
             window->setRoot(typing);
             return typing->surface;
         }},
    };
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        bool cancels;
    } keys[] = {
        {Qt::Key_Escape, Qt::NoModifier, true},     {Qt::Key_Period, Qt::ControlModifier, true},
        {Qt::Key_Escape, Qt::ShiftModifier, false}, {Qt::Key_Escape, Qt::ControlModifier, false},
        {Qt::Key_Escape, Qt::AltModifier, false},   {Qt::Key_Escape, Qt::MetaModifier, false},
    };
    for (const auto& [name, show] : views) {
        for (const auto& k : keys) {
            // Each key gets a newly built screen, so one press can't affect the next. The counter
            // is cleared after this, which keeps out anything counted during the change of screen.
            QWidget* focus = show();
            ASSERT_NE(focus, nullptr) << name;
            cancels = 0;
            keys::click(focus, k.key, k.mods);
            // Work queued by the press runs before the count is read.
            QApplication::processEvents();
            // The exact count matters: Escape must give 1, not 2, and Shift+Escape must give 0.
            EXPECT_EQ(cancels, k.cancels ? 1 : 0)
                << name << ": " << QKeySequence(k.key | k.mods).toString().toStdString();
        }
    }
}
