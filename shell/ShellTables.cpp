#include "shell/ShellTables.h"

using Schema::Scope;

void declareShellTables(Schema::Catalog &c)
{
    // Company information: one row, all text.
    c.table(Scope::AccountSet, QStringLiteral("ZlCompany"))
        .text(QStringLiteral("CompanyName"), 100)
        .text(QStringLiteral("CompanyAddr"), 200)
        .text(QStringLiteral("CompanyMan"), 50)
        .text(QStringLiteral("CompanyPhone"), 50)
        .text(QStringLiteral("CompanyFax"), 50)
        .text(QStringLiteral("CompanyEMail"), 100)
        .text(QStringLiteral("CompanyYB"), 20)
        .text(QStringLiteral("CompanyURL"), 100)
        .memo(QStringLiteral("CompanyNote"));

    // The list of account sets (MultiDB.MDB or the server database MutilDB).
    c.table(Scope::AccountList, QStringLiteral("MultiDBTable"))
        .text(QStringLiteral("DBName"), 60).notNull()
        .text(QStringLiteral("DBData"), 30)
        .text(QStringLiteral("DBPwd"), 200)
        .memo(QStringLiteral("DBNote"))
        .integer(QStringLiteral("UID"))
        .key({QStringLiteral("DBName")});
    // Installation values of the server: web003 is the server's backup folder.
    c.table(Scope::AccountList, QStringLiteral("OtherInfo"))
        .text(QStringLiteral("web001"), 200)
        .text(QStringLiteral("web002"), 200)
        .text(QStringLiteral("web003"), 200);
    // Hosted mode's tenants (not the partner table of an account set).
    c.table(Scope::AccountList, QStringLiteral("ZlCustom"))
        .autoId(QStringLiteral("iID"))
        .text(QStringLiteral("UKEY"), 100)
        .text(QStringLiteral("CusName"), 100);
}
