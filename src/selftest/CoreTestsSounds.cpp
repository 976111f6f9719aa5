// The sounds suite: every built-in sound decodes on this computer's mixer, and
// the user's sounds folder works both ways: a good file replaces a built-in
// sound, a broken one is named and the built-in sound plays instead.
#include "data/Paths.h"
#include "selftest/CoreTests.h"
#include "selftest/SelfTester.h"
#include "speech/Audio.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool isFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

void removeFile(const fs::path& path) {
    std::error_code ec;
    fs::remove(path, ec);
}

void write(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool contains(const std::vector<std::string>& list, std::string_view item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

} // namespace

namespace CoreTests {

void sounds(SelfTester& t) {
    t.section("Sounds");
    auto& audio = Audio::shared();

    std::vector<std::string> failed;
    for (auto name : Audio::effects)
        if (!audio.decodes(name))
            failed.emplace_back(name);
    for (auto name : Audio::musicBeds)
        if (!audio.decodes(name))
            failed.emplace_back(name);
    const auto count = Audio::effects.size() + Audio::musicBeds.size();
    t.check("every effect and music bed decodes (" + std::to_string(count) + ")", failed.empty(), [&] {
        std::string note;
        for (const auto& name : failed)
            note += (note.empty() ? "" : ", ") + name;
        return note;
    });

    // The built-in sounds are WAV here: a format the mixer plays everywhere.
    const std::string bundled = Paths::resource("sounds/menu_music.wav");
    t.check("music is WAV in the bundle", isFile(bundled));

    const fs::path folder = Paths::soundsDir();
    std::error_code ec;
    fs::create_directories(folder, ec);
    const fs::path copy = folder / "correct.wav";
    fs::copy_file(bundled, copy, fs::copy_options::overwrite_existing, ec);
    t.equal("a .wav in the sounds folder overrides", audio.resolve("correct"), std::optional(copy.string()));

    removeFile(copy);
    write(folder / "wrong.ogg", "not audio");
    t.equal("a broken override falls back to the built-in sound", audio.resolve("wrong"),
            std::optional(Paths::resource("sounds/wrong.wav")));
    t.check("and is named for the welcome", contains(audio.brokenOverrides(), "wrong.ogg"));

    // Sounds brought over from a Mac are often AAC, which the mixer cannot play.
    removeFile(folder / "wrong.ogg");
    write(folder / "hint.m4a", std::string_view("\0\0\0\x18"
                                                "ftypM4A \0\0\0\0M4A mp42isom",
                                                24));
    t.check("an .m4a the mixer cannot play is named too",
            audio.resolve("hint") == Paths::resource("sounds/hint.wav") &&
                contains(audio.brokenOverrides(), "hint.m4a"));

    removeFile(folder / "hint.m4a");
    const auto rows = audio.soundTestList();
    t.check("the Sound Test lists music too",
            std::any_of(rows.begin(), rows.end(), [](const auto& row) { return row.isMusic; }));
    t.check("the sound guide ships", isFile(Paths::resource("SOUND_GUIDE.md")));
}

} // namespace CoreTests
