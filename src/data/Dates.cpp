/*
 * Converts between the system clock and ICU's dates to write and read date texts. Stamps, patterns
 * and parsing all use the en_US_POSIX locale, so files read the same whatever the user's language;
 * only the long date takes a locale from its caller, which userLocale() can supply from the
 * environment. Failures come back as an empty text, no date or an English fallback, not as
 * exceptions.
 */
#include "data/Dates.h"

#include <cstdlib>
#include <memory>
#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

namespace Dates {

namespace {

UDate toUDate(Date date) {
    using namespace std::chrono;
    // ICU counts milliseconds since 1970 as a double, so the clock's finer ticks become a
    // fraction.
    return duration<double, std::milli>(date.time_since_epoch()).count();
}

Date fromUDate(UDate date) {
    using namespace std::chrono;
    return Date(duration_cast<Date::duration>(duration<double, std::milli>(date)));
}

icu::UnicodeString unicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

// A formatter per call: ICU formatters are not safe to share between threads.
std::string write(Date date, std::string_view pattern, bool gregorian) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale posix("en_US_POSIX");
    icu::SimpleDateFormat formatter(unicode(pattern), posix, status);
    if (U_FAILURE(status))
        return {};
    if (gregorian) {
        // The formatter takes ownership of an adopted calendar, hence the release. If creating it
        // failed, the formatter keeps the calendar it already has, and the status is cleared.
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

std::optional<Date> parse(std::string_view text, std::string_view pattern) {
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat parser(unicode(pattern), icu::Locale("en_US_POSIX"), status);
    if (U_FAILURE(status))
        return std::nullopt;
    // Strict reading refuses February 30 instead of rolling it over into March.
    parser.setLenient(false);
    const icu::UnicodeString input = unicode(text);
    icu::ParsePosition position(0);
    const UDate date = parser.parse(input, position);
    // The error index stays at -1 on success. The second test refuses trailing text: "2025-01-31x"
    // read with "yyyy-MM-dd" stops at 10 of 11 characters.
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length())
        return std::nullopt;
    return fromUDate(date);
}

std::string longDate(Date date, std::string_view locale) {
    const std::unique_ptr<icu::DateFormat> formatter(icu::DateFormat::createDateInstance(
        icu::DateFormat::kLong, icu::Locale(std::string(locale).c_str())));
    // ICU returns null when it cannot build a formatter; the date is then written in English.
    if (!formatter)
        return format(date, "MMMM d, y");
    icu::UnicodeString text;
    formatter->format(toUDate(date), text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::string userLocale() {
    std::string name;
    // The first variable that is set and not empty wins, so an empty LC_ALL does not hide LANG.
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"})
        if (const char* value = std::getenv(variable); value && *value) {
            name = value;
            break;
        }
    // "de_DE.UTF-8@euro": ICU wants neither the character set nor a POSIX modifier.
    name = name.substr(0, name.find_first_of(".@"));
    // The cut above has already turned "C.UTF-8" into "C", so that is caught here as well.
    if (name.empty() || name == "C" || name == "POSIX")
        return "en_US_POSIX";
    return icu::Locale::createCanonical(name.c_str()).getName();
}

} // namespace Dates
