// A picture decoder for tests: speaks the decoder program's messages and
// fails as the picture's name asks, as a damaged library might.
//   "crash"    ends with a segmentation fault
//   "spin"     never answers
//   "exit"     ends with exit code 3
//   "grow"     takes memory until none is given, and answers how much it got
//   "size"     answers a 16 x 16 picture, whatever the file
//   "unsealed" hands the pixels over in a memory file not sealed against resizing
//   "short"    hands over a sealed memory file too short for its picture
//   "busy"     works without end, using processor time
//   "slow"     works, using processor time, until a file named as the
//              picture with ".go" added appears; then answers 16 x 16
#include "vltdecode/PictureDecoding.h"

#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace pictures::decoding;

namespace {

bool readAll(int fd, void* data, std::size_t size) {
    auto* at = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::read(fd, at, size);
        if (n <= 0) return false;
        at += n;
        size -= std::size_t(n);
    }
    return true;
}

// A millisecond or so of processor time.
void work() {
    volatile unsigned sum = 0;
    for (unsigned i = 0; i < 1'000'000; ++i) sum = sum + i;
}

void reply(ReplyHead head, const std::string& error, int fd) {
    head.errorBytes = std::uint32_t(error.size());
    if (SendReplyHead(kDecoderSocket, head, fd) != ssize_t(sizeof head)) std::_Exit(4);
    if (!error.empty() && ::send(kDecoderSocket, error.data(), error.size(), MSG_NOSIGNAL) != ssize_t(error.size()))
        std::_Exit(4);
}

} // namespace

int main() {
    for (;;) {
        RequestHead head;
        if (!readAll(kDecoderSocket, &head, sizeof head)) return 0;
        std::string name(head.nameBytes, '\0');
        std::vector<char> payload(head.payloadBytes);
        if (!readAll(kDecoderSocket, name.data(), name.size()) || !readAll(kDecoderSocket, payload.data(), payload.size()))
            return 0;
        const std::string file = name.substr(name.rfind('/') + 1);
        if (file.find("crash") != std::string::npos) std::raise(SIGSEGV);
        if (file.find("exit") != std::string::npos) std::_Exit(3);
        if (file.find("spin") != std::string::npos)
            for (;;) pause();
        if (file.find("busy") != std::string::npos)
            for (;;) work();
        if (file.find("slow") != std::string::npos)
            while (::access((name + ".go").c_str(), F_OK) != 0) work();
        ReplyHead answer;
        if (file.find("grow") != std::string::npos) {
            constexpr std::size_t kStep = 16u << 20;
            std::vector<void*> blocks;
            blocks.reserve(4096);
            // The limit is on address space, which a block takes whole as
            // it is given: one byte written keeps the block, without
            // making the machine find 2 GB of memory for the test.
            while (void* block = std::malloc(kStep)) {
                static_cast<volatile char*>(block)[0] = 1;
                blocks.push_back(block);
            }
            for (void* block : blocks) std::free(block);
            reply(answer, name + ": got " + std::to_string(blocks.size() * kStep / 1000000) + " MB", -1);
            continue;
        }
        // A 16 x 16 grey picture.
        const int fd = memfd_create("picture", MFD_CLOEXEC | MFD_ALLOW_SEALING);
        const bool tooShort = file.find("short") != std::string::npos;
        if (fd < 0 || ftruncate(fd, tooShort ? 16 * 8 * 4 : 16 * 16 * 4) != 0) return 5;
        if (file.find("unsealed") == std::string::npos && !SealPixelFile(fd)) return 6;
        answer.ok = 1;
        answer.width = answer.height = 16;
        reply(answer, {}, fd);
        close(fd);
    }
}
