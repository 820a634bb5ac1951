#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace qinglan {

// Dates and wall-clock times of the draw day, without a time zone: the game runs on Beijing time
// and the program shows the local clock as it stands.
using Date = std::chrono::year_month_day;
using LocalTime = std::chrono::local_seconds;

std::string FormatDate(Date date);             // yyyy-MM-dd
std::string FormatDateTime(LocalTime time);    // yyyy-MM-dd HH:mm:ss
std::string FormatTimestamp14(LocalTime time); // yyyyMMddHHmmss, the cache-buster form
// A count of seconds as HH:mm:ss; hours keep two digits at least.
std::string FormatDuration(std::chrono::seconds duration);

std::optional<Date> ParseDate(std::string_view text);          // yyyy-MM-dd, a real calendar day
std::optional<LocalTime> ParseDateTime(std::string_view text); // yyyy-MM-dd HH:mm:ss

Date DateOf(LocalTime time);
LocalTime StartOf(Date date);
Date AddDays(Date date, int days);

} // namespace qinglan
