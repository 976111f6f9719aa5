/*
 * Adds optional steps to the base list's arrival and cancelling, each switched by a public member.
 */
#include "typing/TypingList.h"

#include "speech/Audio.h"

void TypingList::didAppear() {
    // Rows are rebuilt before the base class handles the appearance, so it works with the new
    // ones.
    if (rebuildOnAppear)
        rebuild();
    ListScreen::didAppear();
}

void TypingList::announceArrival(bool first) {
    ListScreen::announceArrival(first && !queueFirstArrival);
}

void TypingList::cancel() {
    Audio::shared().play("menu_back");
    if (onCancel) {
        // Running a copy keeps the callable alive even if the action replaces onCancel or destroys
        // this list.
        auto action = onCancel;
        action();
        return;
    }
    ListScreen::cancel();
}
