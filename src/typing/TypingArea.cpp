#include "typing/TypingArea.h"

#include "app/Command.h"
#include "app/KeyMap.h"
#include "platform/desktop/XkbKeyboard.h"
#include "selftest/TypingTests.h"
#include "typing/TypingText.h"

namespace TypingArea {

void prepare() {
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    platform::desktop::XkbLiveKeyboard::install();
    TypingText::useCommandKeys(
        {KeyMap::spell(Command::repeatPrompt, false), KeyMap::spell(Command::spellSlowly, false)});
}

void selfTest(SelfTester& t) {
    prepare();
    TypingTests::run(t);
}

} // namespace TypingArea
