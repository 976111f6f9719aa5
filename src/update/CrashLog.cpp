#include "update/CrashLog.h"

#include "data/C.h"
#include "data/Dates.h"
#include "data/Paths.h"
#include "platform/PlatformWords.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace CrashLog {

namespace {

// Best effort: the log is only ever appended to.
void append(const std::string& record) {
    std::ofstream out(Paths::file(Paths::crashLog), std::ios::binary | std::ios::app);
    out << record;
}

void appendNote() {
    append("\n===== " + Dates::localStamp() + " =====\nTarvelo did not close cleanly last time.\n");
}

// "support@tarvelo.org" -> "support at tarvelo dot org", so speech reads it as an address.
std::string spokenAddress(std::string_view address) {
    std::string out;
    for (char c : address) {
        if (c == '@')
            out += " at ";
        else if (c == '.')
            out += " dot ";
        else
            out += c;
    }
    return out;
}

} // namespace

std::string marker() {
    return Paths::file(Paths::runningMarker);
}

bool startRun() {
    try {
        Paths::ensureDataDir();
    } catch (const std::exception&) {
        // Without a folder there is no marker; nothing is said.
    }
    std::error_code ec;
    const bool unclean = std::filesystem::exists(marker(), ec);
    if (unclean)
        appendNote();
    std::ofstream out(marker(), std::ios::binary | std::ios::trunc);
    out << Dates::localStamp();
    return unclean;
}

void cleanExit() {
    std::error_code ec;
    std::filesystem::remove(marker(), ec);
}

std::string notice() {
    return "Tarvelo closed unexpectedly last time. Details were saved to crash dot log in your Tarvelo "
           "folder, "
           "which " +
           std::string(PlatformWords::showDataFolderTitle) + " in the File menu opens. Please email it to " +
           spokenAddress(C::supportEmail) + ".";
}

} // namespace CrashLog
