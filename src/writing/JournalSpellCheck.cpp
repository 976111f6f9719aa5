#include "writing/JournalSpellCheck.h"

#include "platform/Dispatch.h"
#include "platform/Uptime.h"
#include "speech/Audio.h"
#include "speech/Speaker.h"
#include "writing/JournalEditorHost.h"
#include "writing/SpellCheckRun.h"

namespace {

Speaker& speaker() {
    return Speaker::shared();
}

void play(const char* sound) {
    Audio::shared().play(sound);
}

} // namespace

JournalSpellCheck::JournalSpellCheck(JournalEditorHost& editor, std::shared_ptr<SpellChecker> checker)
    : editor_(editor)
    , checker_(std::move(checker)) {}

JournalSpellCheck::~JournalSpellCheck() {
    if (run_)
        run_->cancelled = true;
}

void JournalSpellCheck::stop() {
    if (run_)
        run_->cancelled = true;
}

void JournalSpellCheck::start() {
    if (run_)
        return;
    const std::string copy = editor_.content();
    auto run = std::make_shared<SpellCheckRun>();
    run_ = run;
    // A personal word file that could not be used explains why accepted words come up again.
    const auto problem = checker_->takePersonalProblem();
    speaker().answer((problem ? *problem + " " : std::string()) + "Checking spelling, please wait.", true);
    const double start = platform::uptime();
    const std::weak_ptr<JournalEditorHost> weak = editor_.weakEditor();
    auto spellChecker = checker_;
    Dispatch::toGlobal([this, weak, run, spellChecker, copy, start] {
        const auto problems = spellChecker->check(
            copy,
            [run, start](std::int64_t done, std::int64_t total) {
                if (run->shouldStop())
                    return false;
                if (auto sentence = run->progress(done, total, platform::uptime() - start))
                    Dispatch::toMain([sentence = *sentence] { speaker().answer(sentence, false); });
                return true;
            },
            [run] { return run->shouldStop(); });
        // Back on the main thread, this check's owner is alive exactly when its editor is.
        Dispatch::toMain([this, weak, run, copy, problems] {
            if (const auto editor = weak.lock())
                ended(run, copy, problems);
        });
    });
}

void JournalSpellCheck::ended(const std::shared_ptr<SpellCheckRun>& run, const std::string& copy,
                              const std::optional<std::vector<SpellChecker::Problem>>& problems) {
    run_.reset();
    if (run->cancelled || !problems) {
        play("menu_back");
        speaker().answer("Spell check cancelled.", true);
        return;
    }
    if (editor_.content() != copy) {
        speaker().answer("The entry changed while it was being checked. Check spelling again.", true);
        return;
    }
    if (!problems->empty()) {
        editor_.reviewSpelling(*problems);
        return;
    }
    play("correct");
    speaker().answer("Spell check complete. No spelling errors found. Great job!", true);
}
