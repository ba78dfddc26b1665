/*
 * Exercises loading of the program settings and the coding of stored passwords. The loading tests
 * prepare SysSet.ini or the ZlCompany table, call dm->InitVar(), then compare the global G, the
 * recorded prompts or the bytes on disk. That order matters, because the call fills G from what it
 * finds at that moment. The password tests need no fixture and call Crypto directly.
 */
#include "core/system/Crypto.h"
#include "core/system/IniFile.h"
#include "core/system/Settings.h"
#include "core/system/TextCodec.h"
#include "platform/db/Query.h"
#include "tests/common/Fixtures.h"

#include <QFile>

namespace {

class Settings : public AccountSetTest {};

TEST_F(Settings, FirstRunWritesExactlyTheDefaultKeysAndReadsThem)
{
    // A leftover file would send InitVar down the path for existing files, which writes no
    // defaults.
    ASSERT_FALSE(QFile::exists(path("SysSet.ini")));
    dm->InitVar();

    IniFile ini(path("SysSet.ini"));
    ASSERT_EQ(ini.status(), IniFile::Status::Ok);
    // QStringList equality includes order and length, so an added, dropped or moved entry fails
    // here.
    EXPECT_EQ(ini.sections(), QStringList({"FloatSet", "SysSet", "Servercfg"}));
    EXPECT_EQ(ini.keys("FloatSet"), QStringList({"PriceSet", "CountSet", "MoneySet"}));
    EXPECT_EQ(ini.keys("SysSet"),
              QStringList({"ShowZero", "SpState", "UpdataCnt", "SavedPopPrint", "SaveAndSh", "SXPrice", "JHPrice",
                           "DefaultCK", "DefaultEmp", "SysTip", "ShowBlue", "ShowGreen", "FontSize", "ifCusPrice",
                           "SameRec", "SelectPrice", "MultiDB", "OutIfTip", "IfZeroStock", "NoOutStock",
                           "StartWarning", "IfLogin", "AutoBackup", "AutoDir", "FirstRun", "DBType", "AutoSpCode",
                           "AutoEmpCode", "AutoCusCode", "LastLoginUser"}));
    EXPECT_EQ(ini.keys("Servercfg"), QStringList({"LinkFlag", "ServerIP", "LoginNetName", "PWD", "UKEY"}));
    EXPECT_EQ(ini.readString("SysSet", "AutoDir"), appDir() + "Backup");

    EXPECT_EQ(G.PriceSet, "0.00");
    EXPECT_EQ(G.CountSet, "0.");
    EXPECT_EQ(G.ServerIP, "127.0.0.1");
    EXPECT_EQ(G.FontSize, 8);
    EXPECT_EQ(G.AutoSpCode, 1);
    EXPECT_EQ(G.LastLoginUser, "admin");
    EXPECT_EQ(G.Printer, "请选择打印机");
    EXPECT_TRUE(dialogs->prompts.empty());
}

TEST_F(Settings, MissingKeysAndNonNumbersReadAsDefaults)
{
    // Section and key names in any case; ServerIP absent reads empty, not the first-run value.
    writeFile("SysSet.ini", "[sysset]\nfontsize=abc\nSXPRICE=3\nStartWarning=1\n[FLOATSET]\nPriceSet=0.000\n"
                            "[Servercfg]\nLinkFlag=x\n");
    dm->InitVar();
    EXPECT_EQ(G.FontSize, 8);
    EXPECT_EQ(G.SXPrice, 3);
    EXPECT_EQ(G.StartWarning, 1);
    // StartWarningPending has no key of its own in this file; it comes out as 1 with
    // StartWarning=1.
    EXPECT_EQ(G.StartWarningPending, 1);
    EXPECT_EQ(G.PriceSet, "0.000");
    EXPECT_EQ(G.CountSet, "0.");
    EXPECT_EQ(G.LinkFlag, 1);
    EXPECT_EQ(G.ServerIP, "");
    // An existing file is never rewritten with defaults.
    EXPECT_FALSE(IniFile(path("SysSet.ini")).valueExists("SysSet", "AutoDir"));
}

TEST_F(Settings, DamagedFileIsReadAndLosesNothing)
{
    // Garbage lines and a GBK-encoded value from an older version.
    QByteArray damaged = "\x01\x02 garbage without equals\n[SysSet]\n=novalue\nDefaultCK=";
    // These bytes are not valid UTF-8, so the reader has to cope with the other encoding.
    damaged += toGbk(QStringLiteral("总仓"));
    // The header without its closing bracket must not start a section: FontSize=11 after it still
    // counts as part of SysSet.
    damaged += "\n[broken\nFontSize=11\n";
    writeFile("SysSet.ini", damaged);
    dm->InitVar();
    EXPECT_EQ(G.DefaultCK, QStringLiteral("总仓"));
    EXPECT_EQ(G.FontSize, 11);
    // Comparing bytes shows that loading does not write the file back, which could drop the
    // garbage lines or change the encoding.
    EXPECT_EQ(readFile("SysSet.ini"), damaged);
}

TEST_F(Settings, UnreadableFileGivesWarningAndDefaultsAndStaysAsItIs)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    const QByteArray damaged = "[SysSet]\nFontSize=11\n";
    writeFile("SysSet.ini", damaged);
    // With write permission only, the read fails but overwriting would still work, so a load that
    // replaced the file with defaults would be caught below.
    QFile::setPermissions(path("SysSet.ini"), QFileDevice::WriteOwner);
    dm->InitVar();
    QFile::setPermissions(path("SysSet.ini"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // ASSERT stops the test here, since prompts[0] would be out of range on an empty list.
    ASSERT_EQ(dialogs->prompts.size(), 1u);
    EXPECT_TRUE(dialogs->prompts[0].text.contains("无法读取设置文件"));
    EXPECT_EQ(G.FontSize, 8);
    EXPECT_EQ(readFile("SysSet.ini"), damaged);
}

TEST_F(Settings, CompanyValuesAreTrimmedOrEmpty)
{
    dm->InitVar();
    EXPECT_EQ(G.CompanyName, "");
    EXPECT_EQ(G.CompanyEmail, "");
    con().exec("INSERT INTO ZlCompany (CompanyName, CompanyAddr, CompanyEMail) VALUES (:n, :a, :e)",
               {{":n", QStringLiteral("  星河贸易  ")}, {":a", "Road 1 "}, {":e", " a@b.cn"}});
    dm->InitVar();
    EXPECT_EQ(G.CompanyName, QStringLiteral("星河贸易"));
    EXPECT_EQ(G.CompanyAddr, "Road 1");
    EXPECT_EQ(G.CompanyEmail, "a@b.cn");
}

TEST_F(Settings, IniKeepsOrderAndCaseOfExistingKeys)
{
    IniFile ini;
    ini.writeString("SysSet", "FontSize", "8");
    ini.writeString("SYSSET", "fontsize", "9");      // same key, other case
    ini.writeString("SysSet", "Value", "a=b");
    ASSERT_TRUE(ini.save(path("t.ini")));
    // The second write finds the key in spite of its case and replaces 8 with 9 under the first
    // spelling. Only the first = separates key and value, so Value keeps a=b.
    EXPECT_EQ(readFile("t.ini"), "[SysSet]\nFontSize=9\nValue=a=b\n");
    IniFile back(path("t.ini"));
    EXPECT_EQ(back.readString("sysset", "VALUE"), "a=b");
}

TEST(StoredPasswords, SealedNeverClearAndOldBase64StillReads)
{
    const QString sealed = Crypto::seal(QStringLiteral("s3cret密"));
    EXPECT_TRUE(Crypto::isSealed(sealed));
    EXPECT_FALSE(sealed.contains("s3cret"));
    EXPECT_NE(sealed, Crypto::seal(QStringLiteral("s3cret密")));   // a fresh nonce each time
    EXPECT_EQ(Crypto::unseal(sealed), QStringLiteral("s3cret密"));
    EXPECT_EQ(Crypto::unseal(""), "");
    // Written by an older version: Base64 of the bytes in the GBK code page.
    EXPECT_EQ(Crypto::unseal(QString::fromLatin1(toGbk(QStringLiteral("口令1")).toBase64())), QStringLiteral("口令1"));
    // Text without the sealed form is taken as Base64: c2E= decodes to the two bytes of sa.
    EXPECT_EQ(Crypto::unseal("c2E="), "sa");
    // The key file is the owner's alone.
    EXPECT_EQ(QFile::permissions(Crypto::keyFilePath()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
}

TEST(StoredPasswords, HashesVerifyAndPlainOldValuesStillMatch)
{
    const QString h = Crypto::hashPassword("pw");
    EXPECT_TRUE(Crypto::isHashed(h));
    EXPECT_TRUE(Crypto::verifyPassword(h, "pw"));
    EXPECT_FALSE(Crypto::verifyPassword(h, "PW"));
    // A stored value that is not a hash is compared directly with the entry; an empty entry does
    // not match it.
    EXPECT_TRUE(Crypto::verifyPassword("plain", "plain"));
    EXPECT_FALSE(Crypto::verifyPassword("plain", ""));
}

} // namespace
