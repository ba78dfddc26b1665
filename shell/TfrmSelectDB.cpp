/*
 * Lets the user pick an account set before the main program starts and, in single-user mode, also
 * add or delete one or change its password. The constructor opens the list through m_con, from a
 * local file or a server, fills the grid with LoadMultiDB() and leaves the outcome in m_opened,
 * which choose() checks before it runs the dialog. The button handlers take the set's name from
 * the current grid row and pass the work to m_sets. A login leaves its answer in G.LoginDBName and
 * CanLogin, and done() closes the connection as the dialog ends.
 */
#include "shell/TfrmSelectDB.h"
#include "core/data/AccountSetName.h"
#include "core/data/Tdm.h"
#include "core/system/Globals.h"
#include "shell/TfrmAddDB.h"
#include "shell/TfrmNetConfig.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

void say(Dialogs::Kind kind, const QString &text)
{
    Dialogs::box(kind, AccountSetOutcome::titleOf(kind), text);
}

// A cancelled input box counts as an empty password.
QString askPassword(const QString &prompt)
{
    return Dialogs::input(QStringLiteral("账套密码"), prompt, QString(), true).value_or(QString());
}

} // namespace

// m_sets is built from m_con, so m_con has to stay declared before it in the class.
TfrmSelectDB::TfrmSelectDB(QWidget *parent)
    : TfrmBase(parent), m_sets(m_con, executableDir() + QStringLiteral("data/"))
{
    setObjectName(QStringLiteral("frmSelectDB"));
    setWindowTitle(QStringLiteral("选择账套"));
    resize(480, 320);

    gdDB = new QTableWidget(0, 3, this);
    gdDB->setObjectName(QStringLiteral("gdDB"));
    gdDB->setHorizontalHeaderLabels({QStringLiteral("账套名称"), QStringLiteral("建立时间"), QStringLiteral("账套说明")});
    gdDB->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gdDB->setSelectionBehavior(QAbstractItemView::SelectRows);
    gdDB->setSelectionMode(QAbstractItemView::SingleSelection);
    gdDB->verticalHeader()->setVisible(true);   // the row indicator
    gdDB->verticalHeader()->setDefaultSectionSize(20);

    auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    btnLogin = button("btnLogin", QStringLiteral("登陆当前账套"));
    btnAdd = button("btnAdd", QStringLiteral("建立新的账套"));
    btnDelete = button("btnDelete", QStringLiteral("删除选中账套"));
    btnModPwd = button("btnModPwd", QStringLiteral("修改账套密码"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnDelete);
    buttons->addWidget(btnModPwd);
    buttons->addStretch();
    buttons->addWidget(btnLogin);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(gdDB);
    layout->addLayout(buttons);

    connect(btnLogin, &QPushButton::clicked, this, &TfrmSelectDB::btnLoginClick);
    connect(gdDB, &QTableWidget::cellDoubleClicked, this, [this] { btnLoginClick(); });
    connect(btnAdd, &QPushButton::clicked, this, &TfrmSelectDB::btnAddClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmSelectDB::btnDeleteClick);
    connect(btnModPwd, &QPushButton::clicked, this, &TfrmSelectDB::btnModPwdClick);

    CanLogin = false;
    m_defaultPassword = AccountSetInstall::defaultPassword(G.settingsPath());
    if (network()) {
        // Sets on a server are made and removed by its administrator.
        btnAdd->hide();
        btnDelete->hide();
        btnModPwd->hide();
    }
    try {
        if (network())
            ConnToMSSQL2000();
        else
            ConnTOAccess();
    } catch (const db::DbError &e) {
        say(Dialogs::Kind::Warning, e.message());
        if (network())
            ShowNetConfig();
        // m_opened keeps its initial false here, so choose() returns without showing the list.
        return;
    }
    m_opened = LoadMultiDB();
}

TfrmSelectDB::~TfrmSelectDB()
{
    // Needed when the dialog was never run, after a failed connection or an empty hosted list,
    // because done() is not called then.
    m_con.close();
}

bool TfrmSelectDB::choose()
{
    TfrmSelectDB f;
    if (!f.opened())
        return false;
    f.exec();
    // The result of exec() is not used; CanLogin becomes true only once btnLoginClick() has passed
    // its checks.
    return f.CanLogin;
}

bool TfrmSelectDB::network() const { return G.DBType == Globals::Network; }

void TfrmSelectDB::ConnTOAccess()
{
    AccountSets::openLocalList(m_con, executableDir() + QStringLiteral("data/"));
}

// Must run before LoadMultiDB() in network mode: it fills m_server, whose LinkFlag and UKEY decide
// which rows are listed. Unlike ConnTOAccess() it also sets G.AppDir.
void TfrmSelectDB::ConnToMSSQL2000()
{
    G.AppDir = executableDir();
    CanLogin = false;
    m_server = AccountSets::openServerList(m_con, G.settingsPath());
}

bool TfrmSelectDB::LoadMultiDB()
{
    const bool hosted = network() && m_server.LinkFlag == 3;
    std::vector<AccountSetRow> rows;
    try {
        if (!network())
            m_sets.tidy();
        rows = hosted ? m_sets.tenantRows(m_server.UKEY) : m_sets.rows();
    } catch (const db::DbError &e) {
        say(Dialogs::Kind::Error, AccountSetText::ReadListFailed + e.message());
        // A failed read still counts as opened. The grid has not been touched yet, so it is empty
        // on the first load and keeps its former rows on a reload.
        return true;
    }
    if (hosted && rows.empty()) {
        say(Dialogs::Kind::Warning, AccountSetText::EmptyTenantList);
        ShowNetConfig();
        return false;
    }
    // Going through 0 rows discards the old items and the current cell, so an empty list leaves no
    // row that currentName() could pick up.
    gdDB->setRowCount(0);
    gdDB->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        gdDB->setItem(r, 0, new QTableWidgetItem(rows[r].DBName));
        gdDB->setItem(r, 1, new QTableWidgetItem(rows[r].DBData));
        gdDB->setItem(r, 2, new QTableWidgetItem(rows[r].DBNote));
    }
    gdDB->setColumnWidth(0, 80);
    gdDB->setColumnWidth(1, 110);
    gdDB->setColumnWidth(2, 235);
    // Preselecting the first row lets the login button work without a click in the list.
    if (!rows.empty())
        gdDB->setCurrentCell(0, 0);
    return true;
}

bool TfrmSelectDB::currentName(QString &name, const QString &noRowText, Dialogs::Kind noRowKind,
                               const QString &emptyText)
{
    const int row = gdDB->currentRow();
    if (gdDB->rowCount() == 0 || row < 0) {
        say(noRowKind, noRowText);
        return false;
    }
    const QTableWidgetItem *item = gdDB->item(row, 0);
    name = item ? item->text().trimmed() : QString();
    if (name.isEmpty()) {
        say(Dialogs::Kind::Warning, emptyText);
        return false;
    }
    return true;
}

// Network mode is refused without a message: the buttons that lead here are hidden then, but their
// handlers are public. Otherwise a row, a name and an existing file are required in that order,
// each with its own box.
bool TfrmSelectDB::currentLocalSet(QString &name, const QString &emptyText, const QString &missingText)
{
    if (network())
        return false;
    if (!currentName(name, QStringLiteral("当前没有账套信息。"), Dialogs::Kind::Warning, emptyText))
        return false;
    if (!m_sets.fileExists(name)) {
        say(Dialogs::Kind::Error, missingText);
        return false;
    }
    return true;
}

void TfrmSelectDB::btnLoginClick()
{
    QString name;
    if (!currentName(name, QStringLiteral("当前没有账套信息，不能进入系统。"), Dialogs::Kind::Error,
                     QStringLiteral("请选择一个账套。")))
        return;
    // The name becomes a file or database name: a listed name that cannot be one is refused.
    QString why;
    if (!isValidAccountSetName(name, &why)) {
        say(Dialogs::Kind::Warning, why);
        return;
    }
    if (!network() && !m_sets.fileExists(name)) {
        say(Dialogs::Kind::Error, QStringLiteral("当前选中的账套文件不存在。"));
        return;
    }
    if (!network()) {
        // An empty reason means the file can be used. It is asked after the existence check, so a
        // missing file gets its own message.
        const QString readOnly = Tdm::unwritableReason(m_sets.fileOf(name));
        if (!readOnly.isEmpty()) {
            say(Dialogs::Kind::Warning, readOnly);
            return;
        }
    }
    // The global name changes only after the checks above have passed, and before accept(),
    // because choose() returns as soon as the dialog ends.
    G.LoginDBName = name;
    CanLogin = true;
    accept();
}

void TfrmSelectDB::btnAddClick()
{
    {
        // The inner block destroys the add dialog before the list is read again. The reload also
        // follows a cancelled dialog.
        TfrmAddDB f(m_sets, m_defaultPassword, this);
        f.exec();
    }
    LoadMultiDB();
}

void TfrmSelectDB::btnDeleteClick()
{
    QString name;
    if (!currentLocalSet(name, QStringLiteral("请在列表中选择一个账套。"),
                         QStringLiteral("当前选中的账套文件不存在，删除失败。")))
        return;
    if (!Dialogs::box(Dialogs::Kind::Question, QStringLiteral("系统询问"),
                      QStringLiteral("是否真的要删除当前选中的账套文件：[ ") + name + QStringLiteral(" ]")))
        return;
    const QString password = askPassword(QStringLiteral("输入账套密码:(默认为 ")
                                         + AccountSetInstall::defaultPasswordHint(m_defaultPassword)
                                         + QStringLiteral(")"));
    // m_sets.remove() receives the password as typed and reports the outcome. The list is reloaded
    // only on success, so after a refusal the selection stays where it was.
    const AccountSetOutcome result = m_sets.remove(name, password);
    result.show();
    if (result.ok())
        LoadMultiDB();
}

void TfrmSelectDB::btnModPwdClick()
{
    QString name;
    if (!currentLocalSet(name, QStringLiteral("请选择一个账套。"), QStringLiteral("当前选中的账套文件不存在。")))
        return;
    const QString oldPassword = askPassword(QStringLiteral("请输入旧密码：(默认为 ")
                                            + AccountSetInstall::defaultPasswordHint(m_defaultPassword)
                                            + QStringLiteral(")"));
    const QString newPassword = askPassword(QStringLiteral("请输入新密码："));
    const QString repeated = askPassword(QStringLiteral("请再次输入新密码："));
    // Both entries of the new password go to m_sets; they are not compared here. The grid shows
    // only name, date and note, so it needs no reload.
    m_sets.changePassword(name, oldPassword, newPassword, repeated).show();
}

void TfrmSelectDB::done(int result)
{
    // Accepting, rejecting and closing the window each end in done(), so the list connection is
    // released before choose() returns to start-up.
    m_con.close();
    TfrmBase::done(result);
}
