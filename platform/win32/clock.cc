/*
 * Reads the Windows system time, either local or UTC, as a SYSTEMTIME and copies it field by field
 * into the platform's DateTime.
 */
#include <windows.h>

#include "platform/clock.h"

namespace tamiral {

namespace {

DateTime fromSystemTime(const SYSTEMTIME& time) {
  DateTime t;
  t.year = time.wYear;
  t.month = time.wMonth;
  t.day = time.wDay;
  // Windows counts the weekday from 0 for Sunday, and the value is passed on unchanged.
  t.weekday = time.wDayOfWeek;
  t.hour = time.wHour;
  t.minute = time.wMinute;
  t.second = time.wSecond;
  t.millisecond = time.wMilliseconds;
  return t;
}

class SystemClock : public Clock {
 public:
  DateTime localNow() override {
    SYSTEMTIME time;
    GetLocalTime(&time);
    return fromSystemTime(time);
  }
  DateTime utcNow() override {
    SYSTEMTIME time;
    GetSystemTime(&time);
    return fromSystemTime(time);
  }
};

}  // namespace

std::unique_ptr<Clock> makeSystemClock() { return std::make_unique<SystemClock>(); }

}  // namespace tamiral
