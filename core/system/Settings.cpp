/*
 * Fills an IniFile with the starting values and carries a loaded one over into a Globals. Writing
 * changes the IniFile in memory only, so the caller has to save it. Reading gives each field its
 * own fallback, so even an empty IniFile yields usable values. g.AppDir must be set before
 * readSettings(), as the backup folder is derived from it.
 */
#include "core/system/Settings.h"

// Listed keys are overwritten if they exist already; other keys in the IniFile stay as they are.
// `appDir` must end in "/", because "Backup" is appended directly.
void writeDefaultSettings(IniFile &ini, const QString &appDir)
{
    const QString f = QStringLiteral("FloatSet");
    ini.writeString(f, QStringLiteral("PriceSet"), QStringLiteral("0.00"));
    ini.writeString(f, QStringLiteral("CountSet"), QStringLiteral("0."));
    ini.writeString(f, QStringLiteral("MoneySet"), QStringLiteral("0.00"));

    const QString s = QStringLiteral("SysSet");
    // A null value differs from "": the empty text is stored as it is, while null asks the loop
    // below for the backup folder. With "/opt/app/" as `appDir`, AutoDir becomes
    // "/opt/app/Backup".
    const struct {
        const char *key;
        const char *value;
    } sysSet[] = {
        {"ShowZero", "0"},     {"SpState", "0"},     {"UpdataCnt", "0"},    {"SavedPopPrint", "0"},
        {"SaveAndSh", "0"},    {"SXPrice", "1"},     {"JHPrice", "1"},      {"DefaultCK", ""},
        {"DefaultEmp", ""},    {"SysTip", "0"},      {"ShowBlue", "0"},     {"ShowGreen", "0"},
        {"FontSize", "8"},     {"ifCusPrice", "0"},  {"SameRec", "0"},      {"SelectPrice", "1"},
        {"MultiDB", "326"},    {"OutIfTip", "0"},    {"IfZeroStock", "0"},  {"NoOutStock", "0"},
        {"StartWarning", "0"}, {"IfLogin", "0"},     {"AutoBackup", "0"},   {"AutoDir", nullptr},
        {"FirstRun", "0"},     {"DBType", "326"},    {"AutoSpCode", "1"},   {"AutoEmpCode", "1"},
        {"AutoCusCode", "1"},  {"LastLoginUser", "admin"},
    };
    for (const auto &kv : sysSet)
        ini.writeString(s, QString::fromLatin1(kv.key),
                        kv.value ? QString::fromUtf8(kv.value) : appDir + QStringLiteral("Backup"));

    const QString c = QStringLiteral("Servercfg");
    ini.writeString(c, QStringLiteral("LinkFlag"), QStringLiteral("1"));
    ini.writeString(c, QStringLiteral("ServerIP"), QStringLiteral("127.0.0.1"));
    ini.writeString(c, QStringLiteral("LoginNetName"), QStringLiteral("sa"));
    ini.writeString(c, QStringLiteral("PWD"), QString());
    ini.writeString(c, QStringLiteral("UKEY"), QString());
}

void readSettings(const IniFile &ini, Globals &g)
{
    const QString f = QStringLiteral("FloatSet");
    g.PriceSet = ini.readString(f, QStringLiteral("PriceSet"), QStringLiteral("0.00"));
    g.CountSet = ini.readString(f, QStringLiteral("CountSet"), QStringLiteral("0."));
    g.MoneySet = ini.readString(f, QStringLiteral("MoneySet"), QStringLiteral("0.00"));

    const QString s = QStringLiteral("SysSet");
    // The default of `i` also replaces text that is not an integer; that of `t` applies only when
    // the key is absent.
    auto i = [&](const char *key, int def) { return ini.readInteger(s, QString::fromLatin1(key), def); };
    auto t = [&](const char *key, const QString &def) { return ini.readString(s, QString::fromLatin1(key), def); };
    // A stored 929 gives network mode; anything else, say 5, becomes 326.
    g.DBType = Globals::storageMode(i("DBType", Globals::Single));
    g.MultiDB = i("MultiDB", Globals::Single);
    // Network mode forces MultiDB to match. This has to follow the reading of MultiDB, or the
    // stored value would overwrite it.
    if (g.DBType == Globals::Network)
        g.MultiDB = Globals::Network;
    g.ShowZero = i("ShowZero", 0);
    g.SpState = i("SpState", 0);
    g.ShowBlue = i("ShowBlue", 0);
    g.ShowGreen = i("ShowGreen", 0);
    // A stored 0 or -3 becomes 8, while 12 stays 12.
    g.FontSize = Globals::fontSize(i("FontSize", 8));
    g.DefaultCK = t("DefaultCK", {});
    g.DefaultEmp = t("DefaultEmp", {});
    g.AutoSpCode = i("AutoSpCode", 1);
    g.AutoCusCode = i("AutoCusCode", 1);
    g.AutoEmpCode = i("AutoEmpCode", 1);
    g.SXPrice = i("SXPrice", 1);
    g.JHPrice = i("JHPrice", 1);
    g.SameRec = i("SameRec", 0);
    g.NoOutStock = i("NoOutStock", 0);
    g.SavedPopPrint = i("SavedPopPrint", 0);
    g.SaveAndSh = i("SaveAndSh", 0);
    g.SysTip = i("SysTip", 0);
    g.StartWarning = i("StartWarning", 0);
    // Starts out equal to the setting but is a field of its own, so changing it leaves
    // StartWarning as read.
    g.StartWarningPending = g.StartWarning;
    g.FirstRun = i("FirstRun", 0);
    g.IfLogin = i("IfLogin", 0);
    g.LastLoginUser = t("LastLoginUser", QStringLiteral("admin"));
    // A key that is present but empty stays empty; the folder is filled in only when the key is
    // absent.
    g.AutoDir = t("AutoDir", g.AppDir + QStringLiteral("Backup"));
    g.Printer = t("Printer", QStringLiteral("请选择打印机"));
    g.OutIfTip = i("OutIfTip", 0);
    g.IfZeroStock = i("IfZeroStock", 0);
    g.AutoBackup = i("AutoBackup", 0);

    const QString c = QStringLiteral("Servercfg");
    g.LinkFlag = ini.readInteger(c, QStringLiteral("LinkFlag"), 1);
    g.ServerIP = ini.readString(c, QStringLiteral("ServerIP"));
}
