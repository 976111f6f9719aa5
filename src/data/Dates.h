#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

// Date texts of the data files and messages: English month names and ASCII
// digits whatever the user's language, in the current time zone. Only a date
// read out to the user (longDate) follows the user's locale.
namespace Dates {

using Date = std::chrono::system_clock::time_point;

// "yyyy-MM-dd'T'HH:mm:ss.SSSSSS", local time without a zone designator.
std::string localStamp(Date date = std::chrono::system_clock::now());

// The date written with an ICU date pattern, such as "yyyy-MM-dd HH:mm".
std::string format(Date date, std::string_view pattern);

// Reads a text written with an ICU pattern in the POSIX locale; the whole
// text must match it, or there is no date.
std::optional<Date> parse(std::string_view text, std::string_view pattern);

// The date alone in the locale's long style: "January 31, 2025" in American
// English, "31. Januar 2025" in German; no weekday, no time.
std::string longDate(Date date, std::string_view locale);

// The locale dates are read out in: LC_ALL, else LC_TIME, else LANG, as an
// ICU locale name ("de_DE"); the C and POSIX locales, or none, read as American English.
std::string userLocale();

} // namespace Dates
