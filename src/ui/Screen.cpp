#include "ui/Screen.h"

#include "speech/Speaker.h"
#include "ui/MainWindow.h"

Screen::Screen(std::string title)
    : title(std::move(title)) {}

Screen::~Screen() {
    // Later, not now: a screen often goes while one of its own widgets is
    // still handling the key or click that closed it.
    if (body_)
        body_->deleteLater();
}

QWidget* Screen::body() {
    if (!bodyMade_) {
        bodyMade_ = true;
        body_ = makeView();
    }
    return body_.data();
}

void Screen::setBody(QWidget* view) {
    bodyMade_ = true;
    if (body_ && body_ != view)
        body_->deleteLater();
    body_ = view;
}

void Screen::cancel() {
    if (window)
        window->pop();
}

bool Screen::handle(Command) {
    return false;
}

bool Screen::canHandle(Command) {
    return false;
}

void Screen::didAppear() {
    ++appearances;
    announceArrival(appearances == 1 && !queueArrival);
}

void Screen::announceArrival(bool first) {
    Speaker::shared().arrive(title, detail, std::nullopt, first);
}
