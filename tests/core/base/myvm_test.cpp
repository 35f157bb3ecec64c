#include "core/base/myvm.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>

#include "core/base/failure_codes.h"
#include "platform/fonts/display_dc.h"

#include "support/address_sanitizer.h"

namespace {

TEST(Myvm, AllocOfZeroIsNullAndBlocksAreUsable) {
    EXPECT_EQ(the_vm.alloc(0), nullptr);
    auto* block = static_cast<char*>(the_vm.alloc(16));
    ASSERT_NE(block, nullptr);
    std::memcpy(block, "0123456789abcdef", 16);
    block = static_cast<char*>(the_vm.realloc(block, 4096));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::memcmp(block, "0123456789abcdef", 16), 0);
    the_vm.free(block);
}

TEST(Myvm, ReallocOfNullAllocatesNothing) { EXPECT_EQ(the_vm.realloc(nullptr, 8), nullptr); }

TEST(Myvm, FreeIgnoresMarkerValuesAtEveryWidth) {
    const std::uintptr_t markers[] = {0,           1,           0xFFFFFFFFu,
                                      UINTPTR_MAX, 0xEDEDEDEDu, static_cast<std::uintptr_t>(0xEDEDEDEDEDEDEDEDull)};
    for (std::uintptr_t marker : markers) {
        // Any real free() of these would crash (or be reported by the sanitizer).
        the_vm.free(reinterpret_cast<void*>(marker));
        EXPECT_EQ(the_vm.realloc(reinterpret_cast<void*>(marker), 8), nullptr) << marker;
    }
}

TEST(Myvm, ExhaustedHeapThrowsOutOfMemory) {
#ifdef QV_ADDRESS_SANITIZER
    GTEST_SKIP() << "the sanitizer's allocator aborts on impossible sizes instead of failing";
#else
    const std::size_t impossible = std::numeric_limits<std::size_t>::max() - 4096;
    try {
        the_vm.alloc(impossible);
        FAIL() << "alloc of an impossible size returned";
    } catch (std::uint32_t code) {
        EXPECT_EQ(code, fail_out_of_memory);
    }
    void* block = the_vm.alloc(8);
    try {
        the_vm.realloc(block, impossible);
        FAIL() << "realloc to an impossible size returned";
    } catch (std::uint32_t code) {
        EXPECT_EQ(code, fail_out_of_memory);
    }
    the_vm.free(block);  // still ours after a failed realloc
#endif
}

class counting_dc : public qv::platform::display_dc {
public:
    explicit counting_dc(int& destroyed) : destroyed_(destroyed) {}
    ~counting_dc() override { ++destroyed_; }

private:
    int& destroyed_;
};

TEST(Myvm, OwnsTheInstalledDisplayContext) {
    int destroyed = 0;
    {
        myvm_pc vm;
        auto* made = vm.display_dc();
        ASSERT_NE(made, nullptr) << "a default context is made when none was installed";
        EXPECT_EQ(vm.display_dc(), made);
        auto dc = std::make_unique<counting_dc>(destroyed);
        auto* raw = dc.get();
        vm.set_display_dc(std::move(dc));
        EXPECT_EQ(vm.display_dc(), raw);
        vm.set_display_dc(std::make_unique<counting_dc>(destroyed));
        EXPECT_EQ(destroyed, 1);  // the replaced one
    }
    EXPECT_EQ(destroyed, 2);  // and the last one with the allocator
}

TEST(Myvm, InstallingNullGoesBackToTheDefaultContext) {
    int destroyed = 0;
    myvm_pc vm;
    vm.set_display_dc(std::make_unique<counting_dc>(destroyed));
    vm.set_display_dc(nullptr);
    EXPECT_EQ(destroyed, 1);
    auto* dc = vm.display_dc();
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(dynamic_cast<counting_dc*>(dc), nullptr);
    EXPECT_GT(dc->get_text_metrics().ascent, 0) << "the default context measures real fonts";
}

}  // namespace
