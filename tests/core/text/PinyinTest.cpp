#include "core/system/TextCodec.h"
#include "core/text/Pinyin.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Case {
    const char *text;   // UTF-8
    int flags;
    const char *expected;
};

TEST(PinyinInitials, WordsOfTheCodePage)
{
    const Case cases[] = {
        {"张三", 2, "ZS"},
        {"中国人", 2, "ZGR"},
        {"中国人", 3, "ZHONGGUOREN"},
        {"abc电脑2", 2, "ABCDN2"},
        {"a b-(c)_1", 2, "ABC1"},
        {"a b-(c)_1", 6, "A B-(C)_1"},           // flag 4 keeps the punctuation, upper-cased
        {"Ａｂ１！", 2, "Ab1"},                   // full-width letters keep their case
        {"Ａｂ１！", 4, "Ab1!"},
        {"⑿ⅳ⒛㈩Ⅻ⑴①", 2, "12420101211"},
        {"张三·李四", 2, "ZS?LS"},                 // Chinese punctuation has no syllable
        {"张三·李四", 0, "ZSLS"},
        {"张三·李四", 4, "ZSLS"},
        // Characters that read apart from their most common reading, as names use them.
        {"长城厦门曾", 2, "CCXMZ"},
        {"长城厦门曾", 1, "CHANGCHENGXIAMENZENG"},
        {"绿女", 1, "LVNV"},
        {"αβγΘΦΧΨω", 2, "ABGTHPHKHPSO"},          // Greek is whole whatever flag 1 says
        {"αβγΘΦΧΨω", 1, "ABGTHPHKHPSO"},
        {"€", 2, ""},                              // a single byte but not ASCII
        {"€", 4, "€"},
        {"", 2, ""},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const QByteArray gbk = toGbk(text);
        ASSERT_TRUE(text.isEmpty() || !gbk.isEmpty()) << c.text;
        EXPECT_EQ(ToPinyinInitials(gbk, c.flags, 255), QString::fromUtf8(c.expected))
            << c.text << " flags " << c.flags;
    }
}

TEST(PinyinInitials, BytesOutsideTheCharacters)
{
    const struct { QByteArray bytes; int flags; const char *expected; } cases[] = {
        {"\xD5\xC5\xB0", 2, "Z"},          // a lone lead byte at the end is dropped
        {"\xD5\xC5\xB0", 0, "Z"},
        {"\xFD\x9C", 2, "L"},              // a compatibility ideograph reads as its unified form
        {"\xB0\xFF" "A", 2, "?A"},         // trail bytes past the index read as nothing
        {"\xFF\x40" "A", 2, "?A"},
        {"\xA2\xA0\xA2\xAB", 2, "?"},      // the numbered row below its symbols; an empty symbol
        {"\xA6\xB9", 2, "?"},              // past the Greek capitals
        {"\xA3\x80", 2, "?"},              // below the full-width ASCII
    };
    for (const auto &c : cases)
        EXPECT_EQ(ToPinyinInitials(c.bytes, c.flags, 255), QString::fromUtf8(c.expected))
            << c.bytes.toHex().constData();
}

TEST(PinyinInitials, LengthAndNegativeFlags)
{
    const QByteArray zhang = toGbk(QStringLiteral("张"));
    EXPECT_EQ(ToPinyinInitials(zhang.repeated(300), 2, 255), QString(255, QLatin1Char('Z')));
    EXPECT_EQ(ToPinyinInitials(toGbk(QStringLiteral("中国人民")), 3, 7), QStringLiteral("ZHONGGU"));
    EXPECT_EQ(ToPinyinInitials(zhang, -1, 255), QString());
    EXPECT_EQ(ToPinyinInitials(zhang, 2, 0), QString());
    EXPECT_EQ(ToPinyinInitials(zhang, 2, -1), QString());
}

TEST(PinyinInitials, NamesWithCharactersGbkLacks)
{
    const Case cases[] = {
        {"𰻞𰻞面", 2, "BBM"},               // beyond GBK: the supplementary readings
        {"𰻞𰻞面", 1, "BIANGBIANGMIAN"},
        {"䶮a·b", 2, "YA?B"},
        {"𠀀𪚥", 2, "HZ"},
        {"\uF900\U0002F800", 2, "QL"},      // compatibility ideographs beyond GBK
        {"张😀三한", 2, "ZS"},                // other characters read as "?": dropped ...
        {"张😀三한", 4, "Z?S?"},              // ... unless kept
        {"张三", 2, "ZS"},
        {"", 2, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NameToPinyinInitials(QString::fromUtf8(c.text), c.flags, 255),
                  QString::fromUtf8(c.expected))
            << c.text << " flags " << c.flags;
    EXPECT_EQ(NameToPinyinInitials(QString::fromUtf8("𰻞𰻞面"), 2, 2), QStringLiteral("BB"));
}

TEST(PinyinInitials, IMCodeOfAName)
{
    EXPECT_EQ(NameToIMCode(QStringLiteral("张三·李四")), QStringLiteral("ZS?LS"));
    EXPECT_EQ(NameToIMCode(QString::fromUtf8("𰻞面")), QStringLiteral("BM"));

    const QString longName = QStringLiteral("中华人民共和国国家标准信息交换用汉字编码字符集基本集");
    const QString code = NameToIMCode(longName);
    EXPECT_EQ(code, QStringLiteral("ZHRMGHGGJBZXXJHYHZBMZFJJBJ"));
    EXPECT_EQ(StoredIMCode(code), QStringLiteral("ZHRMGHGGJBZXXJHYHZBM"));
    EXPECT_EQ(StoredIMCode(QStringLiteral("ZS")), QStringLiteral("ZS"));
    EXPECT_EQ(NameToIMCode(QString(300, QChar(0x5F20))).size(), 255);
}

TEST(PinyinTables, RegeneratedFromTheSourceMatchTheCommittedFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = QStringLiteral(VARNEL_SOURCE_DIR);
    const QString out = dir.filePath(QStringLiteral("PinyinTables.cpp"));
    QProcess gen;
    gen.start(QStringLiteral("python3"),
              {root + QStringLiteral("/scripts/gen-pinyin-tables"), QStringLiteral("--output"), out});
    ASSERT_TRUE(gen.waitForFinished(120000));
    ASSERT_EQ(gen.exitCode(), 0) << gen.readAllStandardError().constData();

    QFile fresh(out), committed(root + QStringLiteral("/core/text/PinyinTables.cpp"));
    ASSERT_TRUE(fresh.open(QIODevice::ReadOnly));
    ASSERT_TRUE(committed.open(QIODevice::ReadOnly));
    EXPECT_TRUE(fresh.readAll() == committed.readAll())
        << "core/text/PinyinTables.cpp differs from what scripts/gen-pinyin-tables writes";
}

} // namespace
