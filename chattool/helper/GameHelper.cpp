// The chat tool's helper on Linux: a Windows console program that the tool starts in the game's
// own Wine where the kernel keeps the tool out of the game's memory. Wine's server reaches the
// memory of its processes, and carries out this program's ReadProcessMemory and
// WriteProcessMemory, so the helper reads and writes for the tool what it asks over standard
// input, and ends when that closes.
#include "game/HelperProtocol.h"
#include "game/Win32GameAccess.h"

#include <windows.h>

#include <string>
#include <vector>

namespace {

using namespace glimmer::helper;

bool readAll(HANDLE in, unsigned char* buffer, DWORD size) {
    while (size > 0) {
        DWORD got = 0;
        if (!ReadFile(in, buffer, size, &got, nullptr) || got == 0) {
            return false;
        }
        buffer += got;
        size -= got;
    }
    return true;
}

bool writeAll(HANDLE out, const unsigned char* buffer, DWORD size) {
    while (size > 0) {
        DWORD done = 0;
        if (!WriteFile(out, buffer, size, &done, nullptr) || done == 0) {
            return false;
        }
        buffer += done;
        size -= done;
    }
    return true;
}

bool sayHello(HANDLE out, std::uint32_t status, std::string reason) {
    if (reason.size() > kMaxReason) {
        reason.resize(kMaxReason);
    }
    std::vector<unsigned char> hello(kHelloSize + reason.size());
    for (int i = 0; i < 4; ++i) {
        hello[i] = static_cast<unsigned char>(kHelloMagic[i]);
    }
    putU32(&hello[4], status);
    putU32(&hello[8], static_cast<std::uint32_t>(reason.size()));
    for (std::size_t i = 0; i < reason.size(); ++i) {
        hello[kHelloSize + i] = static_cast<unsigned char>(reason[i]);
    }
    return writeAll(out, hello.data(), static_cast<DWORD>(hello.size()));
}

} // namespace

int main() {
    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    // Found as the Windows tool finds it: the owner of the "DDwndClass" window, in this server.
    glimmer::Win32GameAccess access;
    glimmer::GameOpening opening = access.open();
    if (opening.status != glimmer::GameOpening::Status::Opened) {
        const std::uint32_t status =
            opening.status == glimmer::GameOpening::Status::NotFound ? NotFound : NoHandle;
        sayHello(out, status,
                 opening.status == glimmer::GameOpening::Status::NotFound
                     ? "no window of class DDwndClass in this wineserver"
                     : opening.reason);
        return 1;
    }
    if (!sayHello(out, Opened, {})) {
        return 1;
    }
    glimmer::GameProcess& game = *opening.process;
    // The reply and the bytes read go out in one write, so that the tool takes them in one read.
    std::vector<unsigned char> reply(kReplySize + kMaxTransfer);
    unsigned char* const data = &reply[kReplySize];
    unsigned char request[kRequestSize];
    while (readAll(in, request, kRequestSize)) {
        const std::uint8_t op = request[4];
        const std::uint32_t address = getU32(&request[8]);
        const std::uint32_t size = getU32(&request[12]);
        if ((op != kRead && op != kWrite) || size > kMaxTransfer) {
            return 2; // not the tool's: nothing more is taken from it
        }
        if (op == kWrite && !readAll(in, data, size)) {
            return 0;
        }
        const bool ok =
            op == kRead ? game.read(address, data, size) : game.write(address, data, size);
        for (int i = 0; i < 4; ++i) {
            reply[i] = request[i];
        }
        reply[4] = op;
        reply[5] = ok ? 1 : 0;
        reply[6] = reply[7] = 0;
        putU32(&reply[8], ok ? size : 0);
        if (!writeAll(out, reply.data(), kReplySize + (op == kRead && ok ? size : 0))) {
            return 0;
        }
    }
    return 0;
}
