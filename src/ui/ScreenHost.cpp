/*
 * Keeps the one installed host that the window talks to, and carries out a screen's music choice
 * when no application host overrides that.
 */
#include "ui/ScreenHost.h"

#include "speech/Audio.h"
#include "ui/Screen.h"

namespace {
std::shared_ptr<ScreenHost>& installed() {
    // Made on first use and never left null, so current() can dereference it. Installing another
    // host may destroy the old one, so don't keep the reference.
    static std::shared_ptr<ScreenHost> host = std::make_shared<ScreenHost>();
    return host;
}
} // namespace

void ScreenHost::playMusic(const Screen& screen) {
    switch (screen.music.kind) {
    case MusicChoice::Kind::bed:
        Audio::shared().playMusic(screen.music.name);
        break;
    case MusicChoice::Kind::menu:
        Audio::shared().playMusic("menu_music");
        break;
    case MusicChoice::Kind::silence:
        Audio::shared().stopMusic(true);
        break;
    case MusicChoice::Kind::keep:
        break;
    }
}

ScreenHost& ScreenHost::current() {
    return *installed();
}

void ScreenHost::install(std::shared_ptr<ScreenHost> host) {
    installed() = host ? std::move(host) : std::make_shared<ScreenHost>();
}
