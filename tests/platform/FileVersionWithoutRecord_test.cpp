// An executable that does not include EmbedFileVersion.h.
#include <gtest/gtest.h>

#include "platform/FileVersion.h"

namespace korvane {
namespace {

TEST(FileVersionWithoutRecord, ProgramWithoutARecordHasVersionZeroZero) {
    EXPECT_EQ(OwnFileVersion(), std::nullopt);
    EXPECT_EQ(ReadFileVersion(QStringLiteral("/proc/self/exe")), std::nullopt);
    EXPECT_EQ(AppVersionText(), "0.0");
}

}  // namespace
}  // namespace korvane
