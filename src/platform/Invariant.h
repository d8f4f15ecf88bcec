// Invariant checks at three levels, for conditions the code relies on and that only a fault in
// the program itself can break (never for bad input, which is handled where it is read):
//
// - WIRBELIX_DEBUG_ASSERT(cond): checked in debug builds only; compiled out, and cond not
//   evaluated, when NDEBUG is defined (the packaged build). For hot paths such as per-pixel
//   access, where a release build must not pay for the check.
// - WIRBELIX_VERIFY(cond): evaluated in every build and yields cond as a bool; when it is false,
//   the first failure at that place writes file:line and the condition to stderr and the caller
//   recovers as it sees fit, e.g. `if (!WIRBELIX_VERIFY(index < n)) return false;`. The usual
//   level: the program goes on in a defined state.
// - WIRBELIX_RELEASE_ASSERT(cond): evaluated in every build; when false, writes file:line and
//   the condition to stderr and aborts. Only where going on would do worse than ending the game
//   (memory would be corrupted and no recovery exists).
//
// Thread contract: all three may be used on any thread, the device's audio thread included;
// a check that holds takes no lock and makes no call.
#pragma once

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace wirbelix::invariant {

// Writes the broken condition to stderr once per place (reported is that place's flag) and
// returns false for the caller's recovery.
[[gnu::cold]] inline bool ReportOnce(std::atomic_flag& reported, const char* condition,
                                     const char* file, int line) {
    // Relaxed: the flag only picks the one caller that writes; nothing is published through it.
    if (!reported.test_and_set(std::memory_order_relaxed)) {
        std::fprintf(stderr, "wirbelix: %s:%d: invariant broken: %s\n", file, line, condition);
    }
    return false;
}

// Writes the broken condition to stderr and ends the process.
[[noreturn, gnu::cold]] inline void Fail(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "wirbelix: %s:%d: fatal: invariant broken: %s\n", file, line, condition);
    std::fflush(stderr);
    std::abort();
}

}  // namespace wirbelix::invariant

// Macros only because they capture the condition's text, file and line, and so that the debug
// level can vanish from release builds. Each VERIFY place gets its own flag: the static inside
// the lambda belongs to that one lambda expression.
#define WIRBELIX_VERIFY(cond)                                                                  \
    (__builtin_expect(static_cast<bool>(cond), 1) ||                                           \
     ::wirbelix::invariant::ReportOnce(                                                        \
         []() -> std::atomic_flag& {                                                           \
             static std::atomic_flag reported;                                                 \
             return reported;                                                                  \
         }(),                                                                                  \
         #cond, __FILE__, __LINE__))

#define WIRBELIX_RELEASE_ASSERT(cond)                                                          \
    (__builtin_expect(static_cast<bool>(cond), 1)                                              \
         ? static_cast<void>(0)                                                                \
         : ::wirbelix::invariant::Fail(#cond, __FILE__, __LINE__))

#ifdef NDEBUG
// Not evaluated (sizeof's operand never is), but its names count as used, so a variable that
// only the check reads raises no warning in release builds.
#define WIRBELIX_DEBUG_ASSERT(cond) static_cast<void>(sizeof(static_cast<bool>(cond)))
#else
#define WIRBELIX_DEBUG_ASSERT(cond) WIRBELIX_RELEASE_ASSERT(cond)
#endif
