// Installing services tables: an install replaces what the last one gave, keeps the defaults
// where it gives nothing and restores them all when it gives no table; taking free entries
// leaves what another layer installed first.
#include <gtest/gtest.h>

#include "system/service_tables.h"

namespace
{

struct Table
{
    int (*first)();
    int (*second)();
    int (*third)();
};

int DefaultFirst() { return 1; }
int DefaultSecond() { return 2; }
int DefaultThird() { return 3; }
int LayerFirst() { return 10; }
int LayerSecond() { return 20; }
int OtherThird() { return 30; }

constexpr Table kDefaults = {DefaultFirst, DefaultSecond, DefaultThird};

std::string Answers(const Table &table)
{
    return std::to_string(table.first()) + "," + std::to_string(table.second()) + "," +
           std::to_string(table.third());
}

TEST(ServiceTablesTest, InstallOrDefaultReplacesTheLastInstallAndFallsBackEntryByEntry)
{
    Table current = kDefaults;
    Table layer = {LayerFirst, nullptr, OtherThird};
    ZVServicesInstallOrDefault(current, &layer, kDefaults);
    EXPECT_EQ(Answers(current), "10,2,30");

    // A second install does not keep what the first gave where it gives nothing.
    Table second = {nullptr, LayerSecond, nullptr};
    ZVServicesInstallOrDefault(current, &second, kDefaults);
    EXPECT_EQ(Answers(current), "1,20,3");

    ZVServicesInstallOrDefault(current, static_cast<const Table *>(nullptr), kDefaults);
    EXPECT_EQ(Answers(current), "1,2,3");
}

TEST(ServiceTablesTest, TakingFreeEntriesKeepsWhatAnotherLayerInstalledFirst)
{
    Table current = kDefaults;
    current.third = OtherThird;
    Table layer = {LayerFirst, nullptr, DefaultFirst};
    ZVServicesTakeFreeEntries(current, kDefaults, layer);
    EXPECT_EQ(Answers(current), "10,2,30");
}

} // namespace
