// readChatLine's fallback: when the one read of 57 bytes fails, each byte is read on its own
// and a byte that cannot be read ends the line. The fake game's page cannot fail in part, so
// a small memory with holes stands in for it here.
#include "game/ChatLine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace {

class MemoryWithHoles : public glimmer::GameProcess {
public:
    bool read(std::uintptr_t address, void* buffer, std::size_t size) override {
        ++reads;
        for (std::size_t i = 0; i < size; ++i) {
            if (holes.count(address + i) || address + i < base || address + i >= base + 64) {
                return false;
            }
        }
        std::memcpy(buffer, bytes.data() + (address - base), size);
        return true;
    }
    bool write(std::uintptr_t address, const void*, std::size_t size) override {
        writes.push_back({address, size});
        return !holes.count(address);
    }

    static constexpr std::uintptr_t base = glimmer::ChatLineAddress;
    std::string bytes = std::string(64, 'x');
    std::set<std::uintptr_t> holes;
    int reads = 0;
    std::vector<std::pair<std::uintptr_t, std::size_t>> writes;
};

TEST(ChatLine, OneReadWhenTheWholeLineCanBeRead) {
    MemoryWithHoles memory;
    memory.bytes.replace(0, 6, std::string("hello\0", 6));
    EXPECT_EQ(glimmer::readChatLine(memory), "hello");
    EXPECT_EQ(memory.reads, 1);
}

TEST(ChatLine, AByteThatCannotBeReadEndsTheLine) {
    MemoryWithHoles memory;
    memory.holes = {MemoryWithHoles::base + 3, MemoryWithHoles::base + 10};
    EXPECT_EQ(glimmer::readChatLine(memory), "xxx");
    EXPECT_EQ(memory.reads, 1 + 57) << "every byte is tried after the bulk read failed";
}

TEST(ChatLine, WritesOneCallPerByteAndGoesOnAfterAFailure) {
    MemoryWithHoles memory;
    memory.holes = {MemoryWithHoles::base + 1};
    glimmer::writeChatLine(memory, "abc");
    ASSERT_EQ(memory.writes.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(memory.writes[k].first, MemoryWithHoles::base + k);
        EXPECT_EQ(memory.writes[k].second, 1u);
    }
}

} // namespace

// A write-back with nothing to change asks the game nothing (through the helper each request
// costs the game's wineserver a stop of the game); one with a change reads the line once, then
// the byte again just before it is written.
TEST(ChatLine, AWriteBackWithNothingToChangeAsksNothing) {
    MemoryWithHoles memory;
    memory.bytes.replace(0, 3, "abc");
    glimmer::writeChatLineChanges(memory, "abc", "abc");
    EXPECT_EQ(memory.reads, 0);
    EXPECT_TRUE(memory.writes.empty());
    glimmer::writeChatLineChanges(memory, "abc",
                                  "a\xe9"
                                  "c");
    EXPECT_EQ(memory.reads, 2);
    ASSERT_EQ(memory.writes.size(), 1u);
    EXPECT_EQ(memory.writes[0].first, MemoryWithHoles::base + 1);
}
