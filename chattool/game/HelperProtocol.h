#pragma once
// What the Linux chat tool and its Windows helper, started in the game's own Wine, say to each
// other over the helper's standard input and output. Every number is little-endian.
//
//   hello, once, helper to tool: "GLH1", u32 status (HelperHello), u32 n, n bytes of reason
//   request, tool to helper:     u32 sequence, u8 'R' or 'W', 3 zero bytes, u32 address, u32 size,
//                                and for 'W' size bytes to write
//   reply, helper to tool:       u32 sequence, u8 the request's op, u8 ok (0 or 1), 2 zero bytes,
//                                u32 count, and for a read that was ok count (= size) bytes
//
// The helper answers each request before it takes the next, and ends when its input closes.
#include <cstddef>
#include <cstdint>

namespace glimmer::helper {

inline constexpr char kHelloMagic[4] = {'G', 'L', 'H', '1'};
inline constexpr std::size_t kHelloSize = 12;
inline constexpr std::size_t kMaxReason = 512;
inline constexpr std::size_t kRequestSize = 16;
inline constexpr std::size_t kReplySize = 12;
// More than the chat line needs; a request beyond it is garbage.
inline constexpr std::uint32_t kMaxTransfer = 4096;

enum HelloStatus : std::uint32_t { Opened = 0, NotFound = 1, NoHandle = 2 };

inline constexpr std::uint8_t kRead = 'R';
inline constexpr std::uint8_t kWrite = 'W';

inline void putU32(unsigned char* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

inline std::uint32_t getU32(const unsigned char* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

} // namespace glimmer::helper
