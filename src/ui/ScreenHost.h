#pragma once

#include <memory>

class Screen;

// What the window needs of the application object: carrying out a screen's
// music and hearing that a menu is back on top. The application installs
// itself as the host at launch; until then a plain host plays the music
// itself and has no notices to give.
class ScreenHost {
public:
    virtual ~ScreenHost() = default;

    virtual void playMusic(const Screen& screen);
    // After pop() and popToRoot(): pending notices may be announced now.
    virtual void backAtMenu() {}
    // While the application says goodbye the stack stays as it is: no screen
    // arrives after the goodbye.
    virtual bool quitting() const { return false; }

    static ScreenHost& current();
    // None puts the plain host back.
    static void install(std::shared_ptr<ScreenHost> host);
};
