#include "userstore.h"

#include "../../document/tests/tempdir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <pwd.h>
#include <sstream>
#include <unistd.h>

namespace
{
std::string Contents(std::filesystem::path const& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
} // namespace

// The store's folder is made on the first write, names are compared without regard to
// case, and removing a value keeps the rest of the file as it was.
TEST(UserStore, ValuesAreKeptRemovedAndFoundWithoutRegardToCase)
{
    CTempDir dir;
    std::filesystem::path const folder = dir.Path() / "a" / "b";
    NUserStore::SetFolder(folder.string() + "/");
    EXPECT_EQ(NUserStore::GetFolder(), folder.string());
    EXPECT_TRUE(NUserStore::DeleteValue(L"RunOnce", L"x")) << "nothing stored yet";
    EXPECT_FALSE(std::filesystem::exists(folder));

    ASSERT_TRUE(NUserStore::WriteValue(L"RunOnce", L"4175", L"/opt/vtr/4175"));
    ASSERT_TRUE(NUserStore::WriteValue(L"RunOnce", L"Other", L"/bin/other"));
    ASSERT_TRUE(NUserStore::WriteValue(L"Another Key", L"4175", L"kept"));
    EXPECT_EQ(NUserStore::ReadValue(L"runonce", L"4175").value_or(L"-"), L"/opt/vtr/4175");
    EXPECT_FALSE(NUserStore::ReadValue(L"RunOnce", L"4176").has_value());

    EXPECT_TRUE(NUserStore::DeleteValue(L"RUNONCE", L"4175"));
    EXPECT_FALSE(NUserStore::ReadValue(L"RunOnce", L"4175").has_value());
    EXPECT_EQ(Contents(folder / "registry.ini"),
              "[RunOnce]\nOther=/bin/other\n[Another Key]\n4175=kept\n");
    EXPECT_TRUE(NUserStore::DeleteValue(L"RunOnce", L"4175"));
    NUserStore::SetFolder(std::string());
}

TEST(UserStore, WithoutAFolderOfItsOwnTheStoreIsInTheUsersConfiguration)
{
    NUserStore::SetFolder(std::string());
    std::string const sFolder = NUserStore::GetFolder();
    EXPECT_TRUE(sFolder.ends_with("/4175")) << sFolder;
    EXPECT_EQ(sFolder.front(), '/');
}

// A test's store is in a configuration folder of the test's own, never in the account's.
TEST(UserStore, ATestsStoreIsNotTheAccounts)
{
    NUserStore::SetFolder(std::string());
    passwd const* const pEntry = ::getpwuid(::getuid());
    ASSERT_TRUE(pEntry && pEntry->pw_dir);
    std::string const sFolder = NUserStore::GetFolder();
    EXPECT_NE(sFolder.rfind(std::string(pEntry->pw_dir) + "/", 0), 0u) << sFolder;
}
