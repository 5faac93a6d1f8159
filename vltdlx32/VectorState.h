#pragma once
// The upper halves of the vector registers, cleared at the boundaries where
// engine work starts, and checked where it runs.
//
// The library is built for plain x86-64, so its arithmetic runs in legacy
// SSE instructions, while glibc picks AVX/FMA builds of exp, log and pow at
// run time. On many Intel processors every switch between the two kinds
// costs dearly while the upper halves of the ymm registers are "dirty":
// written by some 256-bit instruction and not cleared since by vzeroupper.
// Qt's start-up, its seeded string hashing and its raster painting leave
// them so, threads started afterwards inherit it, and the Longley-Rice
// engines then ran three to four times slower inside the program than in a
// bare process. AMD processors pay nothing for it.
//
// ClearUpperVectors() runs vzeroupper, from a function built for AVX and
// only where the processor has AVX (checked once); elsewhere, and off
// x86-64, it does nothing. It changes no value any computation sees: it is
// called where no vector value is live (at a call), so results stay the same
// to the bit. It is called at a few boundaries only:
//   - task control, after every run of the window system's events and every
//     signal that may repaint a window at once: every yield, progress
//     report, status text and task start and end goes through it
//     (core/TaskControl.cpp), so the step after a painted row or radial
//     starts clean;
//   - the start of each worker thread of an engine;
//   - an engine entered from a window's handler (the start of a loop over
//     rows or radials), and an engine step that paints inside its own loop
//     without yielding (each line of the 3D cells, each visual radial);
//   - the library's entry points.
//
// The rule is kept by a check, not by memory: in builds with checks on
// (VLT_CHECK_VECTOR_STATE, on in the sanitizer build), ExpectUpperVectorsClear()
// at the start of every engine loop step (a row or radial the window thread
// takes or a worker computes, a best-site block, a Fresnel ray, a route
// point, the library's next step after a progress report) reads the
// processor's in-use state (XGETBV with ECX = 1) and stops the process with
// a message naming the place when the upper halves are in use there: a
// boundary lost its clear.
//
// Header only: the library (no Qt) and the program's folders above it both
// use it, and neither links the other.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Checks are on in the sanitizer build (CMake's VLT_SANITIZE) and wherever
// CMake's VLT_CHECK_VECTOR_STATE defines the name.
#if !defined(VLT_CHECK_VECTOR_STATE) && defined(__SANITIZE_ADDRESS__)
#define VLT_CHECK_VECTOR_STATE 1
#endif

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

#ifdef VLT_VECTOR_STATE_X86_64

// Dirties the upper halves as Qt's start-up does: 256-bit instructions and
// no vzeroupper after them. All of ymm8-ymm15 are written, which no libm
// call touches, so the state stays dirty across the calls that follow on
// every processor (a processor may track the registers one by one).
// Not built for AVX on purpose: a function built for AVX that touches a ymm
// register gets a vzeroupper before it returns. Call it only where the
// processor has AVX.
inline void WriteUpperHalves() {
    // All ones (compare "true"); xmm8-15 are free at a call.
    __asm__ volatile("vcmpps $15, %%ymm8, %%ymm8, %%ymm8\n\t"
                     "vcmpps $15, %%ymm9, %%ymm9, %%ymm9\n\t"
                     "vcmpps $15, %%ymm10, %%ymm10, %%ymm10\n\t"
                     "vcmpps $15, %%ymm11, %%ymm11, %%ymm11\n\t"
                     "vcmpps $15, %%ymm12, %%ymm12, %%ymm12\n\t"
                     "vcmpps $15, %%ymm13, %%ymm13, %%ymm13\n\t"
                     "vcmpps $15, %%ymm14, %%ymm14, %%ymm14\n\t"
                     "vcmpps $15, %%ymm15, %%ymm15, %%ymm15" ::
                         : "xmm8", "xmm9", "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15");
}

// For tests and benchmarks.
inline void MakeUpperVectorsDirty() {
    if (ProcessorHasAvx()) WriteUpperHalves();
}

// Bit 2 of XINUSE: the upper halves of ymm0-15 are not in their cleared state.
inline bool readUpperStateInUse() {
    std::uint32_t low = 0, high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(1));
    return (low & (1u << 2)) != 0;
}

// Whether the processor has XGETBV with ECX = 1 (CPUID leaf 0xD sub-leaf 1,
// EAX bit 2). Asked once.
inline bool ProcessorReportsStateInUse() {
    static const bool has = [] {
        unsigned a = 0, b = 0, c = 0, d = 0;
        return ProcessorHasAvx() && __get_cpuid_count(0xD, 1, &a, &b, &c, &d) != 0 && (a & (1u << 2)) != 0;
    }();
    return has;
}

// Whether the processor tells which register states are in use and tells
// it usefully: dirty after 256-bit writes, clear after vzeroupper. A
// processor that keeps reporting the state in use after vzeroupper cannot
// be checked. Asked once; the first asking leaves the upper halves cleared.
inline bool CanReadStateInUse() {
    static const bool can = [] {
        if (!ProcessorReportsStateInUse()) return false;
        WriteUpperHalves();
        const bool dirty = readUpperStateInUse();
        ZeroUpperHalves();
        return dirty && !readUpperStateInUse();
    }();
    return can;
}

// True while the upper halves of ymm0-15 are in use; false where that
// cannot be read. The state is read before anything else runs.
inline bool UpperVectorsInUse() {
    if (!ProcessorReportsStateInUse()) return false;
    const bool inUse = readUpperStateInUse();
    return inUse && CanReadStateInUse();
}

#else

inline void MakeUpperVectorsDirty() {}
inline bool CanReadStateInUse() { return false; }
inline bool UpperVectorsInUse() { return false; }

#endif

// The check at the start of an engine loop step (see above). `where` names
// the step in the message. Nothing in builds without checks.
inline void ExpectUpperVectorsClear([[maybe_unused]] const char* where) {
#ifdef VLT_CHECK_VECTOR_STATE
    if (UpperVectorsInUse()) {
        std::fprintf(stderr,
                     "vector state check: the upper halves of the ymm registers are in use at the start of %s; "
                     "a clear (ClearUpperVectors) is missing on the way here\n",
                     where);
        std::fflush(stderr);
        std::abort();
    }
#endif
}

} // namespace vltdlx32
