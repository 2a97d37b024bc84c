// The device's calendar date in its own time zone: the only clock the daily puzzle reads.
#pragma once
#include <cstdint>

namespace sq {

struct LocalDate {
    int32_t year = 0, month = 0, day = 0;  // 0 when the clock could not be read
};
LocalDate TodayOnThisDevice();

}  // namespace sq
