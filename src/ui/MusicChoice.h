#pragma once

#include <string>
#include <utility>

// The music a screen wants while it is shown.
struct MusicChoice {
    enum class Kind {
        bed,     // the named music bed plays
        menu,    // the menu music plays
        silence, // music fades out
        keep,    // whatever plays goes on
    };

    Kind kind = Kind::menu;
    std::string name; // the bed's name, for Kind::bed only

    static MusicChoice bed(std::string name) { return {Kind::bed, std::move(name)}; }
    static MusicChoice menu() { return {Kind::menu, {}}; }
    static MusicChoice silence() { return {Kind::silence, {}}; }
    static MusicChoice keep() { return {Kind::keep, {}}; }

    bool operator==(const MusicChoice& other) const {
        return kind == other.kind && (kind != Kind::bed || name == other.name);
    }
};
