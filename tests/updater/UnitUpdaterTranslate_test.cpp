#include "updater/UnitUpdaterTranslate.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

// Every row has a text in each language, and a row with a placeholder keeps it in
// every language, so that filling it in never drops the value.
TEST(UpdaterTranslateTest, EveryLanguageHasEveryTextWithItsPlaceholders) {
    const auto check = [](const char* const* table, int rows) {
        for (int r = 0; r < rows; ++r) {
            const QString english = QString::fromUtf8(table[r * kUpdaterLanguageCount]);
            for (int l = 0; l < kUpdaterLanguageCount; ++l) {
                const QString text = QString::fromUtf8(table[r * kUpdaterLanguageCount + l]);
                EXPECT_FALSE(text.isEmpty()) << r << "/" << l;
                EXPECT_EQ(text.count("%s"), english.count("%s")) << r << "/" << l;
                EXPECT_EQ(text.count("\r\n"), english.count("\r\n")) << r << "/" << l;
            }
        }
    };
    check(UpdaterTexts, kUpdaterTextRows);
    check(UpdaterMessages, kUpdaterMessageRows);
}

TEST(UpdaterTranslateTest, LooksUpByRowAndLanguageWithEnglishForUnknownLanguages) {
    EXPECT_EQ(UpdaterText(utWaitingClose, 0), "Waiting for Korvane to close...");
    EXPECT_EQ(UpdaterText(utTitle, 2), "Обновление Korvane");
    EXPECT_EQ(UpdaterMessage(umUpdateFailed, 3),
              "Güncelleme başarısız oldu: %s\r\nÖnceki sürüm geri yüklendi.");
    EXPECT_EQ(UpdaterMessage(umLaunchFailed, 1), "Yeniləmədən sonra Korvane başladıla bilmədi: %s");
    EXPECT_EQ(UpdaterText(utAbort, 7), "Abort");
    EXPECT_EQ(UpdaterText(utAbort, -1), "Abort");
}

}  // namespace
}  // namespace korvane
