// Whether this build runs under AddressSanitizer: its quarantine keeps freed
// memory on purpose, so resident-size checks mean nothing there (LeakSanitizer
// checks leaks instead).
#pragma once

namespace orvo::test {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

}  // namespace orvo::test
