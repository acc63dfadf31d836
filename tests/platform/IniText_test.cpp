#include "platform/IniText.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/SettingsStore.h"
#include "tests/platform/FilesCannotGrow.h"
#include "tests/platform/QStringPrinter.h"

namespace korvane {
namespace {

struct TIniCase {
    const char* Name;
    QByteArray Text;
    std::optional<QString> Value;
};

class IniStringTest : public ::testing::TestWithParam<TIniCase> {};

// Each text is also read through the settings store, so that both readers are
// seen to agree on what an administrator may write.
TEST_P(IniStringTest, ReadsTheValueAsTheSettingsStoreDoes) {
    const TIniCase& c = GetParam();
    const auto values = IniStrings(c.Text, "Update", {"ServerURL"});
    ASSERT_TRUE(values.has_value());
    ASSERT_EQ(values->size(), 1u);
    EXPECT_EQ(values->at(0), c.Value);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath("k.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(c.Text);
    file.close();
    EXPECT_EQ(TSettingsStore(file.fileName()).ReadString("Update", "ServerURL"), c.Value);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, IniStringTest,
    ::testing::Values(
        TIniCase{"plain", "[Update]\nServerURL=https://a.example\n", QString("https://a.example")},
        TIniCase{"blanks and CRLF", "[Update]\r\n  ServerURL =  https://a.example  \r\n",
                 QString("https://a.example")},
        TIniCase{"other section", "[Interface]\nServerURL=https://x\n[Update]\nOther=1\n",
                 std::nullopt},
        TIniCase{"after a comment",
                 "; note\n[Update]\n# ServerURL=https://x\nServerURL=https://b\n",
                 QString("https://b")},
        TIniCase{"quoted with escapes", "[Update]\nServerURL=\"https://a, \\\"b\\\"\"\n",
                 QString("https://a, \"b\"")},
        TIniCase{"a list", "[Update]\nServerURL=https://a, https://b\n", std::nullopt},
        TIniCase{"a typed value", "[Update]\nServerURL=@ByteArray(x)\n", std::nullopt},
        TIniCase{"empty", "[Update]\nServerURL=\n", QString("")},
        TIniCase{"a comment after the value", "[Update]\nServerURL=https://a ; note\n",
                 QString("https://a")},
        TIniCase{"a semicolon in quotes", "[Update]\nServerURL=\"https://a;b\" ; note\n",
                 QString("https://a;b")},
        TIniCase{"a hexadecimal escape", "[Update]\nServerURL=https://a\\x2f\n",
                 QString("https://a/")},
        TIniCase{"a continued line", "[Update]\nServerURL=https://a\\\n/b\n",
                 QString("https://a/b")},
        TIniCase{"the section twice",
                 "[Update]\nServerURL=https://a\n[Other]\n[Update]\nServerURL=https://b\n",
                 QString("https://b")}),
    [](const ::testing::TestParamInfo<TIniCase>& info) {
        std::string name = info.param.Name;
        for (char& ch : name)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

// Every text is read as itself, though the reader keeps what it read by a name that
// the next text's copy may have again, with the same size.
TEST(IniTextTest, TextsOfOneSizeReadOneAfterTheOtherEachReadAsWritten) {
    for (int i = 0; i < 20; ++i) {
        const QString server = "https://a" + QString::number(i % 10);
        const QString proxy = "http://p" + QString::number(9 - i % 10) + ":3128";
        const QByteArray text =
            "[Update]\nServerURL=" + server.toUtf8() + "\nProxy=" + proxy.toUtf8() + "\n";
        const auto values = IniStrings(text, "Update", {"ServerURL", "Proxy", "Missing"});
        ASSERT_TRUE(values.has_value()) << i;
        EXPECT_EQ(*values, (std::vector<std::optional<QString>>{server, proxy, std::nullopt})) << i;
    }
}

// A temporary folder that cannot be written (a full /tmp) changes nothing: the
// text is never written to one.
TEST(IniTextTest, ReadsWithoutATemporaryFolder) {
    const QByteArray before = qgetenv("TMPDIR");
    qputenv("TMPDIR", "/nonexistent/korvane-tmp");
    const auto values = IniStrings("[Update]\nServerURL=https://a\n", "Update", {"ServerURL"});
    qputenv("TMPDIR", before);
    ASSERT_TRUE(values.has_value());
    EXPECT_EQ(values->at(0), QString("https://a"));
}

// A text that could not be handed to the reader is not a text without the key.
TEST(IniTextTest, ATextThatCannotBeCopiedReadsAsNothingAtAll) {
    std::optional<std::vector<std::optional<QString>>> values;
    {
        test::TFilesCannotGrow full;
        ASSERT_TRUE(full.Active());
        values = IniStrings("[Update]\nServerURL=https://a\n", "Update", {"ServerURL"});
    }
    EXPECT_FALSE(values.has_value());
}

}  // namespace
}  // namespace korvane
