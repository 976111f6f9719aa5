#include "app/SpeechSetup.h"

#include "platform/SpeechRecorder.h"
#include "platform/desktop/A11yAnnouncer.h"
#include "platform/desktop/A11yScreenReaderPresence.h"
#include "platform/desktop/SpeechdAnnouncer.h"
#include "platform/desktop/SpeechdMarker.h"
#include "platform/desktop/SpeechdClient.h"
#include "platform/desktop/SpeechdVoice.h"
#include "speech/Speaker.h"

#include <QCoreApplication>
#include <cstdlib>
#include <cstring>

namespace SpeechSetup {

namespace {
std::shared_ptr<platform::SpeechRecorder> installedRecorder;
std::weak_ptr<SpeechdVoice> installedVoice;

// The desktop outputs hold threads and a D-Bus watch: they go while the
// application object still exists, not at the very end of the process.
void release() {
    installedRecorder.reset();
    Speaker::shared().use(nullptr, nullptr, nullptr);
}
} // namespace

void install() {
    static bool registered = false;
    if (!registered && QCoreApplication::instance()) {
        qAddPostRoutine(release);
        registered = true;
    }
    auto presence = std::make_shared<A11yScreenReaderPresence>();
    const char* mode = std::getenv("TARVELO_SPEECH");
    if (mode && std::strcmp(mode, "record") == 0) {
        installedRecorder = platform::SpeechRecorder::fromEnvironment();
        Speaker::shared().use(installedRecorder, installedRecorder, presence);
        return;
    }
    installedRecorder.reset();
    // Announcements go to Orca through the accessibility bus; a speech-dispatcher
    // connection of their own is made only when the bus cannot carry them.
    // When Orca has said them is seen through speech-dispatcher.
    auto announcer = std::make_shared<A11yAnnouncer>([] { return std::make_shared<SpeechdAnnouncer>(); },
                                                     [] { return std::make_shared<SpeechdMarker>(); });
    auto voice = std::make_shared<SpeechdVoice>();
    installedVoice = voice;
    Speaker::shared().use(voice, announcer, presence);
}

void connectVoice() {
    if (auto voice = installedVoice.lock())
        voice->client().connectSoon();
}

std::shared_ptr<platform::SpeechRecorder> recorder() {
    return installedRecorder;
}

} // namespace SpeechSetup
