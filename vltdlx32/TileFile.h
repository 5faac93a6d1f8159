#pragma once
// A tile file of the computation library's readers, opened for reading.
#include <cstddef>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vltdlx32 {

// The library's one way into a file its callers name: only a regular file
// (or a link to one) is opened. A FIFO would wait for a writer for ever and
// a link to /dev/zero would never end; both are looked at before anything
// opens them, and the open itself does not wait. nullptr for anything else.
inline std::FILE* OpenRegularFileForReading(const char* path) {
    struct stat info {};
    if (!path || ::stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return nullptr;
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, "rb");
    if (!file) ::close(fd);
    return file;
}

// A tile file opened for reading, closed when it goes out of scope.
class TileFile {
public:
    explicit TileFile(const char* path) : m_file(OpenRegularFileForReading(path)) {
        if (m_file && std::fseek(m_file, 0, SEEK_END) == 0) m_size = std::ftell(m_file);
    }
    ~TileFile() {
        if (m_file) std::fclose(m_file);
    }
    TileFile(const TileFile&) = delete;
    TileFile& operator=(const TileFile&) = delete;

    bool isOpen() const { return m_file != nullptr && m_size >= 0; }
    long size() const { return m_size; }

    // Reads exactly `bytes` bytes at `offset`; false on a short read.
    bool readAt(long offset, void* into, std::size_t bytes) {
        if (offset < 0 || std::fseek(m_file, offset, SEEK_SET) != 0) return false;
        return std::fread(into, 1, bytes, m_file) == bytes;
    }

private:
    std::FILE* m_file = nullptr;
    long m_size = -1;
};

} // namespace vltdlx32
