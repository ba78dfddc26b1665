#pragma once
#include "platform/db/Connection.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

namespace workbook {
class Reader;
}

// What one import of goods, partners or employees is: its target table, its fields and how
// a sheet's cell becomes each, and the texts the dialog shows. The names of tables and
// columns come from these descriptions only; sheet titles only choose cells.
struct ImportField {
    enum Kind { Column, Category, Fixed };
    // How a mapped cell is taken.
    enum Take { Trimmed, Untrimmed, Money, Number, DateTime };
    // The value of an unmapped field, and of a mapped field whose cell is empty.
    enum Value { Null, EmptyText, Zero, One, Now };

    const char *label;
    const char *combo;             // objectName of its combo
    const char *column;
    Kind kind = Column;
    Take take = Untrimmed;
    Value unmapped = EmptyText;
    Value emptyCell = Null;
    const char *missing = nullptr; // warning when nothing is chosen; null: optional
    QStringList items;             // Fixed: the values, the first chosen at the start
};

struct ImportMember {
    const char *objectName;
    const char *caption;
    const char *table;
    const char *templateFile;      // beside the program
    const char *classTable;
    std::vector<ImportField> fields;
    int codeField;                 // indexes into fields
    int nameField;
    std::vector<std::pair<const char *, int>> constants;   // columns always given a whole number
    const char *blankName;
    bool blankNameIsError;         // error box rather than warning
    const char *success;
    QString duplicate;             // empty: every failure shows failurePrefix and the reason
    const char *failurePrefix;
    QString help;
};

const ImportMember &goodsImport();
const ImportMember &partnerImport();
const ImportMember &employeeImport();

// The member's template workbook: one header row with the labels of its column fields.
bool writeImportTemplate(const ImportMember &member, const QString &fileName, QString *error = nullptr);

// What the user chose: a sheet column per field (-1 unmapped), the category and the fixed
// values (by field index).
struct ImportChoice {
    QString sheet;
    std::vector<int> columns;
    int classId = 0;
    std::vector<QString> fixed;
    QString operatorName;
    QDateTime now;
};

struct ImportOutcome {
    enum Kind { Ok, Refused, Failed } kind = Ok;
    QString message;
    bool errorBox = false;   // error box (title "错误提示") rather than a warning ("系统警告")
    int imported = 0;
};

// Imports every row with a code in one transaction on the connection; any refusal or failure
// rolls all of it back. Workbook errors come back as failures too.
ImportOutcome runImport(db::Connection &con, const ImportMember &member, workbook::Reader &reader,
                        const ImportChoice &choice);
