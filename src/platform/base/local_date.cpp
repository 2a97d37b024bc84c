/*
 * Turns the clock into a local calendar date, undoing tm's offsets: tm_year 124, tm_mon 0 become
 * 2024, 1.
 */
#include "platform/base/local_date.h"

#include <ctime>

namespace sq {

LocalDate TodayOnThisDevice() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (now == std::time_t(-1) || !localtime_r(&now, &local)) return {};
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace sq
