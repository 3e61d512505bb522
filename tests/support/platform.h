// Which platform the tests run on, for the few rows that only one of them can stage.
#pragma once

#ifdef _WIN32
inline constexpr bool kOnWindows = true;
#else
inline constexpr bool kOnWindows = false;
#endif
