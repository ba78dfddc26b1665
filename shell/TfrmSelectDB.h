#pragma once
#include "core/forms/TfrmBase.h"
#include "platform/db/Connection.h"
#include "shell/AccountSets.h"

class QPushButton;
class QTableWidget;

// The account-set chooser of start-up. It runs before the data module and therefore opens
// its own connection to the list of sets; its result is CanLogin and G.LoginDBName.
class TfrmSelectDB : public TfrmBase {
    Q_OBJECT
public:
    // Connects and fills the list; when that fails the reason has been shown (in network
    // mode followed by the server settings) and opened() is false.
    explicit TfrmSelectDB(QWidget *parent = nullptr);
    ~TfrmSelectDB() override;

    // The start-up hook: shows the chooser; true when a set was entered.
    static bool choose();

    bool CanLogin = false;
    bool opened() const { return m_opened; }

    void ConnTOAccess();      // throw db::DbError with the ready message
    void ConnToMSSQL2000();
    // False when the run should end (hosted list empty for the key).
    bool LoadMultiDB();

    void btnLoginClick();
    void btnAddClick();
    void btnDeleteClick();
    void btnModPwdClick();

    QTableWidget *gdDB = nullptr;
    QPushButton *btnLogin = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnDelete = nullptr;
    QPushButton *btnModPwd = nullptr;

    db::Connection &connection() { return m_con; }

protected:
    void done(int result) override;

private:
    bool network() const;
    // The current row's name, trimmed; false after the box for no row or an empty name.
    bool currentName(QString &name, const QString &noRowText, Dialogs::Kind noRowKind,
                     const QString &emptyText);
    // Single-user only: the current row's set, whose file must exist.
    bool currentLocalSet(QString &name, const QString &emptyText, const QString &missingText);

    db::Connection m_con;
    AccountSets m_sets;
    ServerConnection::Settings m_server;
    QString m_defaultPassword;
    bool m_opened = false;
};
