/*
 * Keeps one shared set of reader functions, created on first use.
 */
#include "coordinates/DataFileReaders.h"

DataFileReaders& dataFileReaders() {
    static DataFileReaders readers;
    return readers;
}
