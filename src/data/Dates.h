#pragma once

#include <chrono>
#include <string>
#include <string_view>

// Date texts of the data files and messages: English month names and ASCII
// digits whatever the user's language, in the current time zone.
namespace Dates {

using Date = std::chrono::system_clock::time_point;

// "yyyy-MM-dd'T'HH:mm:ss.SSSSSS", local time without a zone designator.
std::string localStamp(Date date = std::chrono::system_clock::now());

// The date written with an ICU date pattern, such as "yyyy-MM-dd HH:mm".
std::string format(Date date, std::string_view pattern);

} // namespace Dates
