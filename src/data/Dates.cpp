#include "data/Dates.h"

#include <memory>
#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

namespace Dates {

namespace {

UDate toUDate(Date date) {
    using namespace std::chrono;
    return duration<double, std::milli>(date.time_since_epoch()).count();
}

// A formatter per call: ICU formatters are not safe to share between threads.
std::string write(Date date, std::string_view pattern, bool gregorian) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale posix("en_US_POSIX");
    icu::SimpleDateFormat formatter(
        icu::UnicodeString::fromUTF8(icu::StringPiece(pattern.data(), pattern.size())), posix, status);
    if (U_FAILURE(status))
        return {};
    if (gregorian) {
        auto calendar = std::make_unique<icu::GregorianCalendar>(posix, status);
        if (U_SUCCESS(status))
            formatter.adoptCalendar(calendar.release());
        status = U_ZERO_ERROR;
    }
    icu::UnicodeString text;
    formatter.format(toUDate(date), text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

} // namespace

std::string localStamp(Date date) {
    return write(date, "yyyy-MM-dd'T'HH:mm:ss.SSSSSS", true);
}

std::string format(Date date, std::string_view pattern) {
    return write(date, pattern, false);
}

} // namespace Dates
