// SPDX-License-Identifier: GPL-3.0-or-later
// Built into the program only under KVOTARIUM_SANITIZE: what the sanitizers must not blame on
// us when the real program runs on a real display (the end-to-end tests). Both lists add to
// the suppression files named in ASAN_OPTIONS and LSAN_OPTIONS; they replace nothing.
//
// - libxkbcommon-x11 passes strndup() atom names that are not NUL-terminated (their length is
//   given), which AddressSanitizer's strict_string_checks reports as a read past the end.
// - Qt's D-Bus thread leaves libdbus's read buffer to the end of the process.

// The sanitizer runtimes look these hooks up by their reserved names.
extern "C" {

const char* __asan_default_suppressions() { // NOLINT(bugprone-reserved-identifier)
    return "interceptor_via_lib:libxkbcommon-x11.so\n";
}

const char* __lsan_default_suppressions() { // NOLINT(bugprone-reserved-identifier)
    return "leak:libdbus-1.so\n";
}
}
