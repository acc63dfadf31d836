#include "updater/UnitUpdateRun.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>

#include "tests/platform/ElevatedRun.h"

namespace korvane {
namespace {

// The folder's owner and mode decide, not whether the user may write it: a folder
// others may change too is refused even though she may write it.
TEST(InstallWayTest, TheFoldersOwnerAndModeDecideTheWay) {
    const bool root = geteuid() == 0;
    const struct {
        const char* Name;
        mode_t Mode;
        bool Nobodys;  // owned by another user
        TInstallWay Expected;
    } rows[] = {
        {"hers, 0755", 0755, false, TInstallWay::iwOwn},
        {"hers, 0700", 0700, false, TInstallWay::iwOwn},
        {"hers, group-writable", 0775, false, TInstallWay::iwRefused},
        {"hers, writable by all", 0757, false, TInstallWay::iwRefused},
        {"hers, sticky", 01755, false, TInstallWay::iwRefused},
        {"hers, 1777", 01777, false, TInstallWay::iwRefused},
        // Root may write any folder: another's is refused; a user may not: the helper's.
        {"another's, 0755", 0755, true, root ? TInstallWay::iwRefused : TInstallWay::iwHelper},
        {"another's, 1777", 01777, true, TInstallWay::iwRefused},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        QTemporaryDir dir;
        const QByteArray path = QFile::encodeName(dir.path());
        if (row.Nobodys) {
            if (!root || test::NobodysUid() == 0) continue;
            ASSERT_EQ(chown(path.constData(), test::NobodysUid(), static_cast<gid_t>(-1)), 0);
        }
        ASSERT_EQ(chmod(path.constData(), row.Mode), 0);
        EXPECT_EQ(InstallWayOf(dir.path() + "/"), row.Expected);
        chmod(path.constData(), 0700);
    }
    EXPECT_EQ(InstallWayOf("/no/such/folder/"), TInstallWay::iwHelper);
}

}  // namespace
}  // namespace korvane
