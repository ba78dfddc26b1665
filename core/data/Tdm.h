#pragma once
#include "core/data/TdmDataSets.h"
#include "platform/db/Connection.h"
#include "platform/db/Money.h"

#include <QObject>
#include <QString>
#include <functional>
#include <vector>

class QMenuBar;
class QWidget;
class DBGridEh;
enum TFooterValueType : int;

// One counter of the reminder panel: the bills of a table not audited, or not settled.
struct SysTipCounter {
    QString name;             // "SysTipSXCHNotSh"
    QString table;
    bool unsettled = false;   // received or paid short of the bill's amount less its discount
};

// The data module: the account-set connection and, in network mode, the connection to the
// account-set list database, the settings read at start-up and the shared lookups.
// One instance per run (dm).
class Tdm : public QObject, public TdmDataSets {
    Q_OBJECT
public:
    explicit Tdm(QObject *parent = nullptr);
    ~Tdm() override;

    // The start-up sequence: connect, read the settings, reminder counters. On failure the
    // reason has been shown (and, in network mode, the server settings) and false returns.
    bool DataModuleCreate();

    void ConnToAccess();       // throw db::DbError with the ready message
    void ConnToMSSQL2000();
    void ConnToMutil();
    // The account set's time-out: none on a server, the local wait (localTimeoutSec) for a
    // file another program holds.
    void SetDBTimeOut();
    void InitVar();
    // The company row of the open book into G (title, prints).
    void ReadCompany();
    QString GetIME() const;
    // Rewrites the set's file compactly; the copy is owner-only from its first byte and
    // replaces the original (keeping its mode) only when it checks clean.
    bool CompressDB(const QString &fileName);
    static QString compactionFileOf(const QString &file);
    // Why the books in `file` cannot be written (the file or its folder), naming the file;
    // empty when they can.
    static QString unwritableReason(const QString &file);
    // Whether the open SQLite database holds an account set of this program.
    static bool isAccountSet(db::Connection &c);
    // Removes the copy a killed compaction of `file` left beside it.
    static void removeCompactionLeftovers(const QString &file);

    // Server-address lookup over HTTP (LinkFlag 2): the address, or "无效IP地址" after the
    // reply's error box.
    QString LookupServerAddress(const QString &webUrl, const QString &user, const QString &password);

    // Bill and automatic master-data codes.
    QString GetBillCode(const QString &tableName, const QString &fieldName, const QString &prefix);
    QString GetAutoCode(const QString &tableName, const QString &fieldName, const QString &prefix);

    // Recomputes the reminder counters of G; a database error stops it and reaches the caller,
    // and the counters keep what they were.
    void GetSysTip();
    // What GetSysTip counts, given at start-up by what knows the bill types.
    static void setSysTipCounters(std::function<std::vector<SysTipCounter>()> source);

    // The signed-in operator's rights (ZlUserModule rows of G.LoginUserCode). Names are
    // compared without regard to case; an operator without rows keeps everything as designed.
    // Enables or disables the items directly under each top menu (CanPop 1 enables).
    void MenuPop(QMenuBar *menuBar);
    // Disables the controls of a form whose rows under the menu item AParentName have CanPop 0.
    void ModuleIfTrue(const QString &AParentName, QWidget *Frm);
    // Whether the operation behind a control may run: false when ModuleIfTrue would disable
    // it. With an empty control name: whether the menu item itself is allowed (MenuPop's rule).
    // Forms check it before an operation reached by a key, a double-click or a pop-up item.
    bool CanUse(const QString &menuName, const QString &controlName = QString());

    // Stock record and shared lookups (core/data/TdmStock.cpp). Codes are trimmed and bound.
    // The price a new bill line proposes by the JHPrice / SXPrice setting (2, 3, 4; any other
    // policy and a missing row give 0).
    db::Money GetJHPrice(const QString &cusCode, const QString &spCode, int ckId);
    db::Money GetSXPrice(const QString &cusCode, const QString &spCode, int ckId);
    // The unit cost of the stock row; 0 without one.
    db::Money GetCosPrice(const QString &spCode, int ckId);
    // True when the stock row holds less than the quantity (both at four places, an empty
    // quantity as 0); false without a row.
    bool CheckStock(const QString &spCode, int ckId, const db::Money &qty);
    // Id-name texts ("3)总仓") and names; empty when the row is missing.
    QString GetDefaultCK();
    QString GetCKInfo(int id);
    QString GetCKName(int id);
    QString GetDepotInfo(int id);
    QString GetDepotName(int id);
    // Category tables: ZlSpClass, ZlCustomClass, ZlEmployeeClass (others give empty).
    QString GetZlClassCodeAndName(const QString &tableName, int id);
    // Whether a row has the trimmed value in the column; table and column must be in the
    // schema catalogue (else db::DbError).
    bool HaveValue(const QString &tableName, const QString &fieldName, const QString &value);
    // The audited orders not yet fully delivered (kind 1 purchase, 2 sales), of one partner
    // unless the code is blank; left open in dsQrySelectDBill. True when there is one.
    bool ShowDBill(const QString &cusCode, int kind);
    // The stock rows outside their goods' non-zero limits, left open in dsQryShowWarning.
    bool IfShowStockWarning();
    // GetPay and NoPay of a row of the four bill list sets (installed on them at creation).
    void CaleField(db::DataSet &ds, int row);

    // The last-price step of purchase receipts and sales deliveries: each line with a code and
    // a price becomes the last price of its goods in the warehouse (StockInfo, a missing row
    // made with quantity and cost 0) and for the partner (LastPrice). One transaction of its
    // own; false when it failed and was rolled back (the caller's save goes on).
    enum class LastPriceKind { Purchase, Sale };
    struct LastPriceLine {
        QString spCode;
        QString spName;
        QVariant price;   // empty: the line is left out
    };
    bool SaveLastPrices(LastPriceKind kind, int ckId, const QString &cusCode, const std::vector<LastPriceLine> &lines);
    // The same on another connection (a posting's own).
    static bool SaveLastPrices(db::Connection &c, LastPriceKind kind, int ckId, const QString &cusCode,
                               const std::vector<LastPriceLine> &lines);
    // The same for a stored trade bill: its header's warehouse and partner, its lines' goods and prices.
    static bool SaveLastPrices(db::Connection &c, LastPriceKind kind, const QVariantMap &header,
                               const std::vector<QVariantMap> &lines);

    // Shown after a failed network connection; the shell installs the server-settings dialog.
    static void setNetConfigDialog(std::function<void()> show);

    // List-grid layouts in GridDB/<form>.db and the footer sums (core/GridLayout.cpp).
    void GetDBGridCol(const QString &AFileName, DBGridEh *AGrid);
    void SaveDBGridCol(const QString &AFileName, DBGridEh *AGrid);
    void DBGridEhSum(DBGridEh *gdGrid, const QString &AstrFieldNameList, TFooterValueType FvtType);

    db::Connection ADOCon;
    db::Connection ADOMutilCon;

    // Seconds to wait for the lookup service.
    int httpTimeoutSec = 30;
    // Seconds to wait for a set's file another program holds locked.
    int localTimeoutSec = 30;

private:
    void connectServer(db::Connection &conn, const QString &catalog, const QString &waitText,
                       const QString &failText, bool lineBreak);
};

// The run's data module; null until created.
extern Tdm *dm;

// Fixed texts the data module shows.
namespace TdmText {
inline const QString NoAccountSetFile =
    QStringLiteral("账套文件不存在，不能启动应用程序！请您与软件开发商联系。");
inline const QString AccessFailed =
    QStringLiteral("连接系统数据库发生错误，不能启动应用程序，请您重新启动！");
inline const QString MutilFailed = QStringLiteral("获取账套列表失败，请正确配置服务器信息。");
inline const QString AccountSetFailed = QStringLiteral("连接到指定账套失败，请正确配置服务器信息。");
inline const QString InvalidIp = QStringLiteral("无效IP地址");
inline const QString NotAccountSet = QStringLiteral("文件 %1 不是本程序的账套文件。");
inline const QString AccountSetLocked =
    QStringLiteral("账套文件 %1 正被其他程序使用（已锁定），请关闭该程序后再试。");
inline const QString ReadOnlyFile =
    QStringLiteral("账套文件 %1 是只读的，不能写入，不能用它工作。请检查该文件的权限。");
inline const QString ReadOnlyFolder =
    QStringLiteral("账套文件 %1 所在的文件夹是只读的，不能写入，不能用它工作。请检查该文件夹的权限。");
} // namespace TdmText
