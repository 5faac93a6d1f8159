/*
 * Returns two paths fixed at compile time; their macros must expand to string literals.
 */
#include "bench/BenchFolders.h"

namespace bench {

QString ProgramFolder() { return QStringLiteral(VLT_BENCH_PROGRAM_DIR); }

QString ComputationLibraryFile() { return QStringLiteral(VLT_LIBRARY_FILE); }

}   // namespace bench
