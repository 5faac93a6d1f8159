#pragma once
// The upper halves of the vector registers, cleared where engine work starts.
//
// The library is built for plain x86-64, so its arithmetic runs in legacy
// SSE instructions, while glibc picks AVX/FMA builds of exp, log and pow at
// run time. On many Intel processors every switch between the two kinds
// costs dearly while the upper halves of the ymm registers are "dirty":
// written by some 256-bit instruction and not cleared since by vzeroupper.
// Qt's start-up and its seeded string hashing leave them so, threads started
// afterwards inherit it, and the Longley-Rice engines then ran three to four
// times slower inside the program than in a bare process. AMD processors pay
// nothing for it.
//
// ClearUpperVectors() runs vzeroupper, from a function built for AVX and
// only where the processor has AVX (checked once); elsewhere, and off
// x86-64, it does nothing. It changes no value any computation sees: it is
// called where no vector value is live (at a call), so results stay the same
// to the bit. Callers: each worker's start and each radial, block, row or
// link an engine hands out, the library's entry points, and the library
// after the program's progress function returns (which runs Qt's events).
//
// Header only: the library (no Qt) and the program's folders above it both
// use it, and neither links the other.
#include <cstdint>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VLT_VECTOR_STATE_X86_64 1
#include <cpuid.h>
#endif

namespace vltdlx32 {

#ifdef VLT_VECTOR_STATE_X86_64

// True where the processor and the system support AVX (the system saves the
// ymm registers); asked once per process.
inline bool ProcessorHasAvx() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx") != 0;
    }();
    return has;
}

// vzeroupper. Built for AVX: never call it where the processor lacks it.
__attribute__((target("avx"))) inline void ZeroUpperHalves() { __builtin_ia32_vzeroupper(); }

#else

inline bool ProcessorHasAvx() { return false; }

#endif

// Clears the upper halves when `processorHasAvx`; tests pass false to run
// the path of a processor without AVX.
inline void ClearUpperVectors(bool processorHasAvx) {
#ifdef VLT_VECTOR_STATE_X86_64
    if (processorHasAvx) ZeroUpperHalves();
#else
    (void)processorHasAvx;
#endif
}

inline void ClearUpperVectors() { ClearUpperVectors(ProcessorHasAvx()); }

// ---- for tests and benchmarks

#ifdef VLT_VECTOR_STATE_X86_64

// Leaves the upper halves dirty as Qt's start-up does: one 256-bit
// instruction and no vzeroupper after it. Not built for AVX on purpose: a
// function built for AVX that touches a ymm register gets a vzeroupper
// before it returns. Call it only where the processor has AVX.
inline void WriteUpperHalves() {
    // All ones in ymm0 (compare "true"); xmm0 is free at a call.
    __asm__ volatile("vcmpps $15, %%ymm0, %%ymm0, %%ymm0" ::: "xmm0");
}

inline void MakeUpperVectorsDirty() {
    if (ProcessorHasAvx()) WriteUpperHalves();
}

// Whether the processor tells which register states are in use (XGETBV
// with ECX = 1).
inline bool CanReadStateInUse() {
    static const bool can = [] {
        unsigned a = 0, b = 0, c = 0, d = 0;
        return ProcessorHasAvx() && __get_cpuid_count(0xD, 1, &a, &b, &c, &d) != 0 && (a & (1u << 2)) != 0;
    }();
    return can;
}

// True while the upper halves of ymm0-15 are not in their cleared state
// (bit 2 of XINUSE); false where that cannot be read.
inline bool UpperVectorsInUse() {
    if (!CanReadStateInUse()) return false;
    std::uint32_t low = 0, high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(1));
    return (low & (1u << 2)) != 0;
}

#else

inline void MakeUpperVectorsDirty() {}
inline bool CanReadStateInUse() { return false; }
inline bool UpperVectorsInUse() { return false; }

#endif

} // namespace vltdlx32
