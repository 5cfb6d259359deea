// Where the linker places a static.
#pragma once

// A large zero-filled static of which a start touches little or nothing: it goes after every
// other zero-filled static, so that the small ones a start writes share fewer pages (each page
// a start first touches costs it a fault).
#define ZV_LARGE_ZERO_STATIC __attribute__((section(".lbss")))
