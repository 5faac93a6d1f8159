#pragma once
// Reading a file the program does not own, in small blocks, never through a
// memory map.
//
// A mapped file that another program shortens while it is read (a save that
// truncates before it writes, a failing USB stick, a network share) turns
// the next touch of a page past its new end into SIGBUS: a 100 MB picture
// cut two seconds into its opening ended the program, and every unsaved
// network, map and picture with it. Here the file is copied through a few
// small blocks with pread(2): a block that comes back short or fails is an
// error the reader reports ("changed while it was read", "cannot be read:
// Input/output error"), and from then on it answers zeros and counts as
// empty, so that whatever walks the bytes stops at once. Only the blocks in
// use are held, whatever the file's size.
#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <vector>

namespace platform {

class BlockFileReader {
public:
    // Opens the file for reading; a file that is no regular file (a FIFO, a
    // device, a folder) is not opened, so that nothing waits on it.
    explicit BlockFileReader(const QString& path);
    ~BlockFileReader();
    BlockFileReader(const BlockFileReader&) = delete;
    BlockFileReader& operator=(const BlockFileReader&) = delete;

    const QString& path() const { return m_path; }
    bool isOpen() const { return m_fd >= 0; }
    // Its size when it was opened: reads stay within it.
    qint64 size() const { return m_size; }
    // True while the file opened and every read gave what was asked.
    bool intact() const { return m_problem.isEmpty(); }
    // Why the file could not be opened or read, without its path ("changed
    // while it was read", "cannot be read: Input/output error"); "" while
    // all is well.
    const QString& problem() const { return m_problem; }
    // The problem after making sure the file is still as it was opened (the
    // same size and modification time): "" when what was read is the file.
    QString finish();

    // The byte at `at` (0 <= at < size()); 0 once the file failed.
    std::uint8_t byte(qint64 at) {
        const qint64 index = at >> kBlockBits;
        Block& block = m_blocks[std::size_t(index) & (kBlocks - 1)];
        if (block.index != index) load(block, index);
        return block.bytes[std::size_t(at) & (kBlockBytes - 1)];
    }
    // `count` bytes from `at`, as far as they lie in the file; empty once
    // the file failed.
    QByteArray read(qint64 at, qint64 count);

    // For tests: called before each block is read from any file, with the
    // file's path and the block's offset, so that a test can change the
    // file at that moment as another program might. Empty: none.
    static void SetBlockReadHook(std::function<void(const QString& path, qint64 offset)> hook);

private:
    static constexpr int kBlockBits = 12;   // 4 kB: random reads cost little
    static constexpr std::size_t kBlockBytes = std::size_t(1) << kBlockBits;
    static constexpr std::size_t kBlocks = 64;   // a power of 2
    struct Block {
        qint64 index = -1;
        std::array<std::uint8_t, kBlockBytes> bytes{};
    };
    void load(Block& block, qint64 index);
    void fail(const QString& problem);

    QString m_path;
    int m_fd = -1;
    qint64 m_size = 0;
    timespec m_modified{};
    QString m_problem;
    std::vector<Block> m_blocks;   // block k of the file in slot k % kBlocks
};

} // namespace platform
