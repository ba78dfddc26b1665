#pragma once
#include <QHash>
#include <QString>

// Program-wide values set in the order of start-up and read everywhere.
struct Globals {
    static constexpr int Single = 326;    // DBType: local database file; MultiDB: no
    static constexpr int Network = 929;   // DBType: database server; MultiDB: yes

    QString AppDir;        // folder of the executable, ending in "/"
    QString HelpFile;
    int DBType = Single;
    int MultiDB = Single;
    QString LoginDBName;
    QString LoginUserCode;
    QString LoginUserName;

    // FloatSet
    QString PriceSet = QStringLiteral("0.00");
    QString CountSet = QStringLiteral("0.");
    QString MoneySet = QStringLiteral("0.00");

    // SysSet
    int ShowZero = 0;
    int SpState = 0;
    int ShowBlue = 0;
    int ShowGreen = 0;
    int FontSize = 8;
    QString DefaultCK;
    QString DefaultEmp;
    int AutoSpCode = 1;
    int AutoCusCode = 1;
    int AutoEmpCode = 1;
    int SXPrice = 1;
    int JHPrice = 1;
    int SameRec = 0;
    int NoOutStock = 0;
    int SavedPopPrint = 0;
    int SaveAndSh = 0;
    int SysTip = 0;
    int StartWarning = 0;
    int StartWarningPending = 0;
    int FirstRun = 0;
    int IfLogin = 0;
    QString LastLoginUser = QStringLiteral("admin");
    QString AutoDir;
    QString IME;
    QString Printer = QStringLiteral("请选择打印机");
    int OutIfTip = 0;
    int IfZeroStock = 0;
    int AutoBackup = 0;

    // Servercfg
    int LinkFlag = 1;
    QString ServerIP;
    QString ServerPath;

    // ZlCompany
    QString CompanyName, CompanyAddr, CompanyPhone, CompanyFax, CompanyMan, CompanyEmail;

    // Reminder counters by the names the bill types give them ("SysTipSXCHNotSh").
    QHash<QString, int> SysTipCounts;
    int sysTip(const QString &name) const { return SysTipCounts.value(name); }

    bool isNetwork() const { return DBType == Network; }
    // A DBType as stored: 929 is network mode, anything else single-user mode.
    static int storageMode(int stored) { return stored == Network ? Network : Single; }
    // A font size as stored: none at or below 0 (the default 8 then).
    static int fontSize(int stored) { return stored > 0 ? stored : 8; }
    QString settingsPath() const { return AppDir + QStringLiteral("SysSet.ini"); }
    QString dataDir() const { return AppDir + QStringLiteral("data/"); }
    // The open set's file: the chooser finds it and every copy, restore and open uses it.
    QString setFile() const { return setFileIn(dataDir(), LoginDBName); }
    // A set's file in `dataDir`: "<name>.MDB", the name compared with the files without
    // regard to case (an exact match first); the exact path when no file matches.
    static QString setFileIn(const QString &dataDir, const QString &name);
};

// The run's one set of program-wide values.
extern Globals G;

// The folder of the running executable, ending in "/".
QString executableDir();
// Tests run the program in a folder of their own.
void setExecutableDirOverride(const QString &dir);
