/*
 * Runs gtest checks on the base containers. The myarray tests check linear-then-geometric growth,
 * which index and count arguments are refused, when the release callback fires and in what order,
 * and that every store makes the next sort work again. The myclassarray and myclasshashtable tests
 * track deletions through counting subclasses to check which objects each container owns. The
 * myrbtree tests check its shape with a recursive red-black checker. Each fixture's SetUp resets
 * its global counter (released_values or released_keys), so every test sees only its own releases.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <set>
#include <vector>

#include "core/base/failure_codes.h"
#include "core/base/myarray.h"
#include "core/base/myclassarray.h"
#include "core/base/myclasshashtable.h"
#include "core/base/mypoint.h"
#include "core/base/myrbtree.h"
#include "core/base/mystring.h"

namespace {

// ---- myarray ----------------------------------------------------------------------------------

// Records which elements the array released, by value.
std::vector<int> released_values;
// Release callback handed to myarray: it reads the slot as an int and logs the value, so tests can
// compare both which elements were released and in what order.
void record_release(void* slot) { released_values.push_back(*static_cast<int*>(slot)); }

class MyarrayTest : public ::testing::Test {
protected:
    // released_values is global and shared by every test, so it must be emptied before each one.
    void SetUp() override { released_values.clear(); }

    static void fill(myarray<int>& a, std::initializer_list<int> values) {
        // An ASSERT inside this void helper only returns from the helper; the calling test keeps
        // running, but the failure is still recorded.
        for (int v : values) ASSERT_TRUE(a.append(&v, 1));
    }
    // Copies the first count() elements; after clear() data() is null with count 0, which yields
    // an empty vector.
    static std::vector<int> contents(const myarray<int>& a) { return std::vector<int>(a.data(), a.data() + a.count()); }
};

TEST_F(MyarrayTest, GrowsLinearlyByFiveKeepingOneSlotSpare) {
    myarray<int> a;
    std::vector<std::uint32_t> capacities;
    for (int v = 0; v < 16; ++v) {
        ASSERT_TRUE(a.append(&v, 1));
        capacities.push_back(a.capacity());
    }
    // Traced with 5 × floor((count + 5 + added) / 5) + 1: from empty, adding 1 gives 6. Counts 1
    // to 5 fit with one slot spare. The sixth append gives floor(11/5) = 2, so 11, then 16 at the
    // eleventh and 21 at the sixteenth.
    const std::vector<std::uint32_t> expected = {6, 6, 6, 6, 6, 11, 11, 11, 11, 11, 16, 16, 16, 16, 16, 21};
    EXPECT_EQ(capacities, expected);
    for (int v = 0; v < 16; ++v) EXPECT_EQ(a.data()[v], v);

    myarray<int> bulk;
    std::vector<int> many(12, 7);
    ASSERT_TRUE(bulk.append(many.data(), 12));
    EXPECT_EQ(bulk.capacity(), 16u);  // 5 x floor((0 + 5 + 12) / 5) + 1
}

// Appended one at a time, a long array must not move once every five elements: each move copies
// every element, so that building it would cost the square of its length.
TEST_F(MyarrayTest, LongArraysGrowByHalfTheirCapacityAtLeast) {
    // With steps of five, 200000 appends would move the storage about 40000 times; far fewer
    // growths proves the geometric phase.
    constexpr int k_count = 200000;
    myarray<int> a;
    std::uint32_t growths = 0;
    std::uint32_t previous = 0;
    for (int v = 0; v < k_count; ++v) {
        ASSERT_TRUE(a.append(&v, 1));
        // Only appends that changed the capacity count as a growth.
        if (a.capacity() == previous) continue;
        ++growths;
        // Below 256 the step must be exactly the linear one (6 from empty, else +5). From 256 up
        // it must be at least one and a half times the old capacity.
        if (previous < 256) {
            ASSERT_EQ(a.capacity(), previous == 0 ? 6u : previous + 5) << "after " << v + 1 << " elements";
        } else {
            ASSERT_GE(a.capacity(), previous + previous / 2) << "after " << v + 1 << " elements";
        }
        previous = a.capacity();
        // One slot always stays free.
        ASSERT_GT(a.capacity(), a.count());
    }
    // Every value must survive all the moves in its original position.
    for (int v = 0; v < k_count; ++v) ASSERT_EQ(a.data()[v], v);
    // 52 steps of five up to 256, then about log1.5(800) more.
    EXPECT_LT(growths, 52u + 20u);

    // A class array grows the same way.
    myclassarray<mypoint> points(false);
    // One stack point appended 200000 times; the array is built with false, so nothing is deleted
    // and the shared pointer is safe to repeat.
    mypoint p;
    mypoint* at = &p;
    std::set<std::uint32_t> capacities;
    for (int v = 0; v < k_count; ++v) {
        ASSERT_TRUE(points.append(&at, 1));
        // The number of distinct capacities seen equals the number of growths.
        capacities.insert(points.capacity());
    }
    EXPECT_LT(capacities.size(), 52u + 20u);
}

TEST_F(MyarrayTest, GrowthThatCannotBeCountedIn32BitsThrowsOutOfMemory) {
    myarray<int> a;
    fill(a, {1, 2, 3});
    const std::uint32_t capacity = a.capacity();
    try {
        // Asking for nearly 2^32 slots on top of 3 elements needs a capacity that does not fit in
        // 32 bits.
        a.reserve(std::numeric_limits<std::uint32_t>::max() - 1);
        FAIL() << "reserve past 32 bits returned";
    } catch (std::uint32_t code) {
        EXPECT_EQ(code, fail_out_of_memory);
    }
    // The half-grown array keeps its old storage and counts.
    EXPECT_EQ(a.capacity(), capacity);
    EXPECT_EQ(contents(a), (std::vector<int>{1, 2, 3}));
    // reserve(0) is refused.
    EXPECT_FALSE(a.reserve(0));
}

TEST_F(MyarrayTest, IndexErrorsAnswerFalseAndChangeNothing) {
    myarray<int> a(record_release);
    fill(a, {1, 2, 3});
    const int x = 9;
    // Stays -1 after the refused get, proving a failed get writes nothing.
    int out = -1;
    EXPECT_FALSE(a.insert(3, &x, 1));  // insert never appends
    // A zero count is refused even at a valid index, as are the remove and append calls below.
    EXPECT_FALSE(a.insert(0, &x, 0));
    EXPECT_FALSE(a.set(3, &x));
    EXPECT_FALSE(a.replace(3, &x, 1));
    EXPECT_FALSE(a.remove(3, 1));
    EXPECT_FALSE(a.remove(0, 0));
    EXPECT_FALSE(a.get(3, &out));
    EXPECT_FALSE(a.write(3, &x, 1));
    EXPECT_FALSE(a.append(&x, 0));
    EXPECT_EQ(out, -1);
    EXPECT_EQ(contents(a), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(released_values.empty());
}

TEST_F(MyarrayTest, InsertShiftsTheTail) {
    myarray<int> a;
    fill(a, {1, 4, 5});
    const int mid[] = {2, 3};
    // Inserting {2,3} at index 1 of {1,4,5} shifts 4 and 5 right to give {1,2,3,4,5}; the insert
    // at 0 then puts 0 in front.
    ASSERT_TRUE(a.insert(1, mid, 2));
    const int front = 0;
    ASSERT_TRUE(a.insert(0, &front, 1));
    EXPECT_EQ(contents(a), (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST_F(MyarrayTest, RemoveCutsAtTheEndAndReleasesEachRemovedElement) {
    myarray<int> a(record_release);
    fill(a, {10, 20, 30});
    // A count running past the end is cut to the end: from index 1 only 20 and 30 go. Each removed
    // element is released, in index order.
    ASSERT_TRUE(a.remove(1, 10));
    EXPECT_EQ(released_values, (std::vector<int>{20, 30}));
    EXPECT_EQ(contents(a), (std::vector<int>{10}));

    fill(a, {40, 50, 60});
    released_values.clear();
    // Removing from the middle of {10,40,50,60} releases 40 and 50 and shifts 60 down.
    ASSERT_TRUE(a.remove(1, 2));
    EXPECT_EQ(released_values, (std::vector<int>{40, 50}));
    EXPECT_EQ(contents(a), (std::vector<int>{10, 60}));
}

TEST_F(MyarrayTest, ReplaceReleasesOnlyOverwrittenElementsAndExtends) {
    myarray<int> a(record_release);
    fill(a, {1, 2, 3});
    const int src[] = {7, 8, 9};
    // Starting at index 2 of a 3-element array, replace overwrites 3 (so only 3 is released) and
    // appends 8 and 9, giving a count of 5.
    ASSERT_TRUE(a.replace(2, src, 3));
    EXPECT_EQ(released_values, (std::vector<int>{3}));
    EXPECT_EQ(contents(a), (std::vector<int>{1, 2, 7, 8, 9}));

    released_values.clear();
    // Entirely inside the array: exactly the two overwritten values, 1 and 2, are released.
    ASSERT_TRUE(a.replace(0, src, 2));
    EXPECT_EQ(released_values, (std::vector<int>{1, 2}));
    EXPECT_EQ(contents(a), (std::vector<int>{7, 8, 7, 8, 9}));
}

// set and write overwrite slots but, unlike replace and remove, never call the release callback.
TEST_F(MyarrayTest, SetAndWriteOverwriteWithoutReleasing) {
    myarray<int> a(record_release);
    fill(a, {1, 2, 3});
    const int x = 5;
    ASSERT_TRUE(a.set(0, &x));
    const int run[] = {6, 7, 8};
    ASSERT_TRUE(a.write(1, run, 3));  // runs one past the end
    EXPECT_EQ(contents(a), (std::vector<int>{5, 6, 7, 8}));
    ASSERT_TRUE(a.write(0, run, 2));  // entirely inside: count unchanged
    EXPECT_EQ(contents(a), (std::vector<int>{6, 7, 7, 8}));
    EXPECT_TRUE(released_values.empty());
}

TEST_F(MyarrayTest, ClearAndDestructionReleaseEveryElementInOrder) {
    {
        myarray<int> a(record_release);
        fill(a, {1, 2, 3});
        // clear releases every element in order and frees the storage, yet the array stays usable.
        a.clear();
        EXPECT_EQ(released_values, (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(a.data(), nullptr);
        EXPECT_EQ(a.capacity(), 0u);
        EXPECT_EQ(a.count(), 0u);
        fill(a, {4, 5});
    }
    // The destructor releases 4 and 5 after the 1, 2, 3 that clear already released.
    EXPECT_EQ(released_values, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(MyarrayTest, AppendFromItsOwnStorageSurvivesGrowth) {
    myarray<int> a;
    fill(a, {1, 2, 3, 4, 5});  // full: capacity 6, the next bulk append moves the storage
    // The source points into storage that this append replaces (capacity grows from 6 to 16), yet
    // the result must hold the old five values twice.
    ASSERT_TRUE(a.append(a.data(), 5));
    EXPECT_EQ(contents(a), (std::vector<int>{1, 2, 3, 4, 5, 1, 2, 3, 4, 5}));
    // The source {4,5} sits in the tail that the insert shifts; no growth happens, and the
    // expected result shows the values as they were before the shift.
    ASSERT_TRUE(a.insert(1, a.data() + 3, 2));
    EXPECT_EQ(contents(a), (std::vector<int>{1, 4, 5, 2, 3, 4, 5, 1, 2, 3, 4, 5}));
}

TEST_F(MyarrayTest, AppendNullAddsZeroElements) {
    myarray<int> a;
    fill(a, {3});
    // Adds seven zero-filled ints after the existing 3; a zero count is refused below.
    ASSERT_TRUE(a.append_null(7));
    EXPECT_EQ(contents(a), (std::vector<int>{3, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(a.append_null(0));
}

// Numeric order through the overridable compare slot.
class numeric_array : public myarray<std::uint32_t> {
public:
    // Three-way numeric order. The base class calls compare virtually, so sort and is_sorted use
    // this in place of the default byte order.
    int compare(const std::uint32_t* a, const std::uint32_t* b) const override {
        return *a < *b ? -1 : (*a > *b ? 1 : 0);
    }
};

TEST_F(MyarrayTest, HeapSortUsesTheOverriddenCompare) {
    numeric_array a;
    // Fixed seed: 300 values below 1000, compared with the output of std::sort.
    std::mt19937 rng(7);
    std::vector<std::uint32_t> expected;
    for (int k = 0; k < 300; ++k) {
        const std::uint32_t v = rng() % 1000;  // with duplicates
        expected.push_back(v);
        a.append(&v, 1);
    }
    std::sort(expected.begin(), expected.end());
    ASSERT_TRUE(a.sort());
    EXPECT_TRUE(a.is_sorted());
    EXPECT_EQ(std::vector<std::uint32_t>(a.data(), a.data() + a.count()), expected);
    // Sorting an empty array reports false.
    EXPECT_FALSE(numeric_array().sort());
}

// A sort after any store must sort again: a flag left set would make it return at once.
TEST_F(MyarrayTest, EveryStoreMakesTheNextSortWorkAgain) {
    struct Case {
        const char* name;
        // Captureless lambdas convert to this plain function pointer.
        bool (*store)(numeric_array&, const std::uint32_t*);
    };
    const Case cases[] = {
        {"append", [](numeric_array& a, const std::uint32_t* v) { return a.append(v, 1); }},
        {"set", [](numeric_array& a, const std::uint32_t* v) { return a.set(2, v); }},
        {"write", [](numeric_array& a, const std::uint32_t* v) { return a.write(2, v, 1); }},
        {"insert", [](numeric_array& a, const std::uint32_t* v) { return a.insert(2, v, 1); }},
        {"replace", [](numeric_array& a, const std::uint32_t* v) { return a.replace(2, v, 1); }},
    };
    for (const auto& c : cases) {
        numeric_array a;
        // The input starts descending, so the first sort has real work to do.
        for (std::uint32_t v : {50u, 40u, 30u, 20u, 10u}) ASSERT_TRUE(a.append(&v, 1));
        ASSERT_TRUE(a.sort());
        // Storing 1 at index 2, or appending it, always breaks the sorted order, because 1 is
        // below every value already there.
        const std::uint32_t smallest = 1;
        ASSERT_TRUE(c.store(a, &smallest)) << c.name;
        // The store must clear the sorted state, or the next sort would return without reordering.
        EXPECT_FALSE(a.is_sorted()) << c.name;
        ASSERT_TRUE(a.sort());
        EXPECT_TRUE(std::is_sorted(a.data(), a.data() + a.count())) << c.name;
        EXPECT_EQ(a.data()[0], smallest) << c.name;
    }
}

TEST_F(MyarrayTest, DefaultCompareIsByteWiseOverTheWholeElement) {
    myarray<void*> a;
    // Pointers that differ only above the low 32 bits must not compare equal.
    void* low = reinterpret_cast<void*>(std::uintptr_t{1} << 32);
    // The two values differ only above the low 32 bits, so a compare that read just four bytes
    // would call them equal.
    void* high = reinterpret_cast<void*>(std::uintptr_t{2} << 32);
    EXPECT_NE(a.compare(&low, &high), 0);
    // Swapping the arguments must flip the sign.
    EXPECT_EQ(a.compare(&low, &high), -a.compare(&high, &low));
    EXPECT_EQ(a.compare(&low, &low), 0);

    std::mt19937_64 rng(3);
    for (int k = 0; k < 64; ++k) {
        void* p = reinterpret_cast<void*>(static_cast<std::uintptr_t>(rng()));
        a.append(&p, 1);
    }
    ASSERT_TRUE(a.sort());
    for (std::uint32_t k = 1; k < a.count(); ++k) {
        // The sorted order must agree with memcmp over the full pointer size, matching the default
        // byte-wise compare.
        EXPECT_LE(std::memcmp(&a.data()[k - 1], &a.data()[k], sizeof(void*)), 0) << k;
    }
}

// ---- myclassarray -----------------------------------------------------------------------------

class counted_point : public mypoint {
public:
    // Holds a reference to the test's counter; each destruction through a mypoint* bumps it, which
    // relies on mypoint's destructor being virtual.
    explicit counted_point(int& deleted) : deleted_(deleted) {}
    ~counted_point() override { ++deleted_; }

private:
    int& deleted_;
};

TEST(Myclassarray, OwningArrayDeletesItsElementsThroughTheVirtualDestructor) {
    int deleted = 0;
    {
        // Default construction makes the array own its elements, so clear and the destructor
        // delete them.
        myclassarray<mypoint> owning;
        for (int k = 0; k < 7; ++k) {
            mypoint* p = new counted_point(deleted);
            ASSERT_TRUE(owning.append(&p, 1));
        }
        mypoint* none = nullptr;
        owning.append(&none, 1);  // null elements are skipped
        // The null slot still counts: 8 elements, and appending the eighth to 7 gives 5 ×
        // floor(13/5) + 1 = 11.
        EXPECT_EQ(owning.count(), 8u);
        EXPECT_EQ(owning.capacity(), 11u);
        mypoint* out = nullptr;
        EXPECT_TRUE(owning.get(0, &out));
        EXPECT_NE(out, nullptr);
        // Index 8 equals the count and is refused.
        EXPECT_FALSE(owning.get(8, &out));
        owning.clear();
        // Seven deletions: the null slot contributes none.
        EXPECT_EQ(deleted, 7);
        EXPECT_EQ(owning.count(), 0u);
        mypoint* p = new counted_point(deleted);
        owning.append(&p, 1);
    }
    EXPECT_EQ(deleted, 8);  // the destructor clears too
}

TEST(Myclassarray, NonOwningArrayLeavesElementsAlone) {
    int deleted = 0;
    counted_point a(deleted), b(deleted);
    {
        // false makes the array borrow its elements, so stack objects are allowed.
        myclassarray<mypoint> borrowed(false);
        mypoint* items[] = {&a, &b};
        ASSERT_TRUE(borrowed.append(items, 2));
        // A zero-count append is refused here as in myarray.
        EXPECT_FALSE(borrowed.append(items, 0));
    }
    EXPECT_EQ(deleted, 0);
}

// ---- myclasshashtable -------------------------------------------------------------------------

// A value that counts its deletions.
class tracked : public mystring {
public:
    tracked(const char* text, int& deleted) : mystring(text), deleted_(deleted) {}
    ~tracked() override { ++deleted_; }

private:
    int& deleted_;
};

// Returns a new heap key "key<k>" that the caller owns until a key-owning table takes it.
mystring* key_text(int k) {
    auto* key = new mystring("key");
    key->append_int(k);
    return key;
}

TEST(Myclasshashtable, RehashesTo2nPlus1WhenTheThresholdIsReached) {
    int deleted = 0;
    // The first flag makes the table own its keys, the second its values (see the borrowed-keys
    // case below).
    myclasshashtable<tracked> table(true, true);
    EXPECT_EQ(table.bucket_count(), 11u);
    EXPECT_EQ(table.threshold(), 8u);
    for (int k = 1; k <= 18; ++k) {
        EXPECT_EQ(table.put(key_text(k), new tracked("v", deleted)), nullptr);
        // Each threshold is three quarters of the bucket count, rounded down: 11 → 8, 23 → 17, 47
        // → 35. The ninth put grows to 2×11+1 = 23 and the eighteenth to 2×23+1 = 47.
        const std::uint32_t expected = k <= 8 ? 11u : (k <= 17 ? 23u : 47u);
        EXPECT_EQ(table.bucket_count(), expected) << "after put " << k;
    }
    EXPECT_EQ(table.threshold(), 35u);
    EXPECT_EQ(table.count(), 18u);
    for (int k = 1; k <= 18; ++k) {
        // A fresh key object per lookup: find matches by equal content, not by pointer.
        const std::unique_ptr<mystring> key(key_text(k));
        tracked* value = nullptr;
        EXPECT_TRUE(table.find(key.get(), &value)) << k;
        EXPECT_NE(value, nullptr);
    }
    const mystring missing("key19");
    // A null output pointer makes find a pure presence test.
    EXPECT_FALSE(table.find(&missing, nullptr));
    table.clear();
    // clear deletes all 18 owned values; the owned keys are plain mystrings and are not counted.
    EXPECT_EQ(deleted, 18);
    EXPECT_EQ(table.count(), 0u);
}

TEST(Myclasshashtable, PutOfAnExistingKeyReturnsTheOldValueUndeleted) {
    int deleted = 0;
    myclasshashtable<tracked> table(true, true);
    tracked* first = new tracked("1", deleted);
    EXPECT_EQ(table.put(new mystring("k"), first), nullptr);
    const mystring probe("k");  // an equal key, not the stored object
    mystring* second_key = new mystring("k");
    tracked* second = new tracked("2", deleted);
    // Replacing an existing key hands the old value back undeleted, keeps the original key and
    // stores the new value. The caller then owns both the returned value and the unused key.
    EXPECT_EQ(table.put(second_key, second), first);
    delete second_key;  // the table kept its original key
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(table.count(), 1u);
    tracked* found = nullptr;
    ASSERT_TRUE(table.find(&probe, &found));
    EXPECT_EQ(found, second);
    // The returned value is the caller's to delete; the table will not touch it again.
    delete first;
    EXPECT_EQ(deleted, 1);
}

TEST(Myclasshashtable, RefusesNullValuesAndKeys) {
    int deleted = 0;
    // Keys are borrowed here, so a stack key is allowed.
    myclasshashtable<tracked> table(false, true);
    mystring key("k");
    // A null value is refused, returns null and stores nothing.
    EXPECT_EQ(table.put(&key, nullptr), nullptr);
    tracked* value = new tracked("v", deleted);
    EXPECT_EQ(table.put(nullptr, value), nullptr);
    EXPECT_EQ(table.count(), 0u);
    // The value refused with a null key is still the caller's, so the test deletes it.
    delete value;
}

TEST(Myclasshashtable, RemoveDeletesWhatTheTableOwns) {
    int deleted = 0;
    {
        // Keys borrowed, values owned: the nudge list's arrangement.
        mystring a("a"), b("b");
        myclasshashtable<tracked> table(false, true);
        table.put(&a, new tracked("va", deleted));
        table.put(&b, new tracked("vb", deleted));
        // remove deletes the owned value at once; a second remove of the same key finds nothing.
        EXPECT_TRUE(table.remove(&a));
        EXPECT_FALSE(table.remove(&a));
        EXPECT_EQ(deleted, 1);
        EXPECT_EQ(table.count(), 1u);
    }
    EXPECT_EQ(deleted, 2);  // destruction clears the rest

    // A key that is its own value is deleted once.
    deleted = 0;
    {
        myclasshashtable<tracked> table(true, true);
        tracked* self = new tracked("self", deleted);
        // One object as both key and value: removal must delete it once, not once per role.
        table.put(self, self);
        tracked* other = new tracked("other", deleted);
        table.put(other, other);
        const mystring probe("self");
        // The probe is a plain mystring that matches the stored tracked key by its text.
        EXPECT_TRUE(table.remove(&probe));
        EXPECT_EQ(deleted, 1);
    }
    EXPECT_EQ(deleted, 2);
}

// Keys whose hash is chosen, to force collisions and negative hashes.
class fixed_hash_key : public myhash {
public:
    fixed_hash_key(std::int32_t hash, int id) : hash_(hash), id_(id) {}
    // Equality looks only at id, and only between fixed_hash_key objects, so the hash can be
    // chosen freely for each key.
    bool equals(const myobj* other) const override {
        const auto* key = dynamic_cast<const fixed_hash_key*>(other);
        return key != nullptr && key->id_ == id_;
    }
    std::int32_t hash() const override { return hash_; }

private:
    std::int32_t hash_;
    int id_;
};

TEST(Myclasshashtable, CollidingAndNegativeHashesStayDistinguishable) {
    int deleted = 0;
    myclasshashtable<tracked> table(true, true);
    // Eight keys share each hash, including -1 and the most negative int32. With 11 initial
    // buckets, 11 and 0 also land in the same bucket, and -12 gives a negative remainder.
    const std::int32_t hashes[] = {-1, std::numeric_limits<std::int32_t>::min(), 11, 0, -12};
    for (int id = 0; id < 40; ++id) {
        table.put(new fixed_hash_key(hashes[id % 5], id), new tracked("v", deleted));
    }
    EXPECT_EQ(table.count(), 40u);
    // 40 entries grow 11 → 23 → 47 → 95; the last growth happens at the 36th put, past the 35
    // threshold of 47 buckets.
    EXPECT_EQ(table.bucket_count(), 95u);
    for (int id = 0; id < 40; ++id) {
        const fixed_hash_key probe(hashes[id % 5], id);
        EXPECT_TRUE(table.find(&probe, nullptr)) << id;
        const fixed_hash_key wrong_hash(hashes[(id + 1) % 5], id);
        // A key with an equal id under a different hash is not found, so lookup depends on the
        // hash as well as on equals.
        EXPECT_FALSE(table.find(&wrong_hash, nullptr)) << id;
    }
    for (int id = 0; id < 40; id += 2) {
        const fixed_hash_key probe(hashes[id % 5], id);
        EXPECT_TRUE(table.remove(&probe));
    }
    // Removing the 20 even ids deletes exactly their 20 values.
    EXPECT_EQ(deleted, 20);
    EXPECT_EQ(table.count(), 20u);
}

// ---- myrbtree ---------------------------------------------------------------------------------

std::int16_t compare_ints(int* key, int* node_key) {
    // Subtracting the two comparisons gives -1, 0 or 1, which fits in int16.
    return static_cast<std::int16_t>((*key > *node_key) - (*key < *node_key));
}

int released_keys = 0;
// The tree's key release function: it counts each call and frees the heap int.
void release_int(int* key) {
    ++released_keys;
    delete key;
}

using int_tree = myrbtree<int*>;

// Black height of the subtree, or -1 when a red-black rule is broken below it.
int black_height(const int_tree::node* n, const int* low, const int* high) {
    // A null leaf counts as one black node.
    if (n == nullptr) return 1;
    // Keys must lie strictly between the bounds inherited from ancestors, so a duplicate or
    // misplaced key fails the check.
    if ((low != nullptr && *n->key <= *low) || (high != nullptr && *n->key >= *high)) return -1;
    // A red node with a red child breaks the rules.
    if (n->red && ((n->left && n->left->red) || (n->right && n->right->red))) return -1;
    const int left = black_height(n->left, low, n->key);
    const int right = black_height(n->right, n->key, high);
    if (left < 0 || right < 0 || left != right) return -1;
    // Both sides must have equal black heights. Example: a black root with two red children gives
    // 1 + 1 + 0 = 2 on every path, plus 1 for the root, so 2.
    return left + (n->red ? 0 : 1);
}

// An in-order walk of a binary search tree yields the keys in ascending order.
void in_order(const int_tree::node* n, std::vector<int>& out) {
    if (n == nullptr) return;
    in_order(n->left, out);
    out.push_back(*n->key);
    in_order(n->right, out);
}

class MyrbtreeTest : public ::testing::Test {
protected:
    void SetUp() override { released_keys = 0; }
};

TEST_F(MyrbtreeTest, RandomInsertsKeepOrderAndRedBlackRules) {
    std::mt19937 rng(2024);
    std::set<int> expected;
    int refused = 0;
    {
        int_tree tree(compare_ints, release_int);
        for (int k = 0; k < 3000; ++k) {
            // 3000 draws from 5000 values make repeats all but certain, so the refused branch is
            // exercised.
            const int v = static_cast<int>(rng() % 5000);
            int* key = new int(v);
            if (tree.insert(key)) {
                expected.insert(v);
            } else {
                EXPECT_TRUE(expected.count(v)) << v;
                ++refused;
                // A refused key is not taken over by the tree, so the test frees it itself.
                delete key;
            }
            if (k % 250 == 0) {
                // Every 250 inserts the root must be black and the whole tree must pass the
                // checker.
                ASSERT_FALSE(tree.root()->red);
                ASSERT_GT(black_height(tree.root(), nullptr, nullptr), 0) << "after " << k;
            }
        }
        EXPECT_GT(refused, 0);
        ASSERT_FALSE(tree.root()->red);
        ASSERT_GT(black_height(tree.root(), nullptr, nullptr), 0);
        std::vector<int> walked;
        in_order(tree.root(), walked);
        EXPECT_EQ(walked, std::vector<int>(expected.begin(), expected.end()));
        for (int v : {0, 17, 4999, 2500}) {
            const auto* hit = tree.find(&v);
            EXPECT_EQ(hit != nullptr, expected.count(v) == 1) << v;
            if (hit != nullptr) {
                EXPECT_EQ(*hit->key, v);
            }
        }
    }
    // Destroying the tree releases each stored key exactly once: one release per distinct value.
    EXPECT_EQ(released_keys, static_cast<int>(expected.size()));
}

TEST_F(MyrbtreeTest, AscendingAndDescendingRunsStayBalanced) {
    for (const bool ascending : {true, false}) {
        int_tree tree(compare_ints, release_int);
        // Sorted runs are the worst case for an unbalanced binary search tree; here every insert
        // must succeed and stay balanced.
        for (int k = 0; k < 1024; ++k) ASSERT_TRUE(tree.insert(new int(ascending ? k : -k)));
        const int height = black_height(tree.root(), nullptr, nullptr);
        ASSERT_GT(height, 0);
        EXPECT_LE(height, 11);  // black height of 1024 nodes is at most log2(1025) + 1
    }
}

TEST_F(MyrbtreeTest, DuplicateAndNullKeysAreRefused) {
    int_tree tree(compare_ints, release_int);
    ASSERT_TRUE(tree.insert(new int(5)));
    int dup = 5;
    // The refused duplicate is a stack int; release is not called on it, and the tree still holds
    // only the first 5.
    EXPECT_FALSE(tree.insert(&dup));
    EXPECT_FALSE(tree.insert(nullptr));
    std::vector<int> walked;
    in_order(tree.root(), walked);
    EXPECT_EQ(walked, std::vector<int>{5});
}

TEST_F(MyrbtreeTest, ClearDropsTheHeaderUntilReset) {
    int_tree tree(compare_ints, release_int);
    for (int v : {3, 1, 2}) tree.insert(new int(v));
    tree.clear();
    EXPECT_EQ(released_keys, 3);
    // After clear the tree has no header node: find returns null and insert refuses until reset()
    // restores the header.
    EXPECT_FALSE(tree.has_header());
    int probe = 1;
    EXPECT_EQ(tree.find(&probe), nullptr);
    EXPECT_FALSE(tree.insert(&probe));

    tree.reset();
    ASSERT_TRUE(tree.insert(new int(1)));
    EXPECT_NE(tree.find(&probe), nullptr);
}

}  // namespace
