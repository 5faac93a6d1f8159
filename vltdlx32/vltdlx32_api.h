/* How the library's C functions are exported: visible from the shared
 * library when it is built, plain declarations for its callers. */
#ifndef VLTDLX32_API_H
#define VLTDLX32_API_H

#if defined(VLTDLX32_BUILDING)
#define VLTDLX32_API __attribute__((visibility("default")))
#else
#define VLTDLX32_API
#endif

#endif /* VLTDLX32_API_H */
