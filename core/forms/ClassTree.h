#pragma once
#include <QObject>
#include <QString>

class QTreeWidget;
class QTreeWidgetItem;
namespace db {
class Query;
}

// A category node's record: the category's MainID and name. The root "所有类别" has none.
struct TNoteRecord {
    int MainKey = 0;
    QString ClassName;
};

// The record of a tree node; false for the root or a node without one.
bool NodeRecord(const QTreeWidgetItem *node, TNoteRecord *out);

// Category tables (MainID, ParentID, ClassName) shown as a tree under "所有类别". The table
// names come from code; none of the changing functions reloads the tree: callers call
// LoadClassTree right after.
void LoadClassTree(const QString &tableName, QTreeWidget *tree);
// Builds the tree from the rows (MainID, ParentID, ClassName); a row whose parent is gone
// stands under the root. Throws db::DbError when the read fails.
void FillClassTree(db::Query &query, QTreeWidget *tree);
void AddSameClass(const QString &tableName, QTreeWidget *tree);
void AddSubClassItem(const QString &tableName, QTreeWidget *tree);
void EditClassItem(const QString &tableName, QTreeWidget *tree);
// Refused while the category has children or a row of the referring table uses it (ClassID);
// the checks and the delete run in one transaction.
void DelClassItem(const QString &tableName, const QString &refTableName, QTreeWidget *tree);

// Tells every tree shown of a category table that the table changed (a category added,
// renamed or deleted anywhere: a category page, a picker, an entry dialog), so that the list
// pages reload their trees.
class ClassTables : public QObject {
    Q_OBJECT
public:
    static ClassTables &instance();
    static void notify(const QString &tableName) { emit instance().changed(tableName); }

signals:
    void changed(const QString &tableName);
};
