/*
 * Shows category tables as trees and lets the user add, rename and delete categories in them.
 * FillClassTree stores each row's MainID and name on its node, and the add, edit and delete
 * functions read them back from the current item through NodeRecord. They then check the table
 * name, write through dm's connection and, once the write is through, call ClassTables::notify so
 * that listeners can reload. Adding under a category and deleting one first lock its row, so the
 * work cannot cross with the same work on another workstation.
 */
#include "core/forms/ClassTree.h"
#include "core/system/Dialogs.h"
#include "core/forms/MsgBox.h"
#include "core/data/Dialect.h"
#include "core/data/Tdm.h"
#include "platform/db/Query.h"

#include <QApplication>
#include <QMap>
#include <QSet>
#include <functional>
#include <QRegularExpression>
#include <QTreeWidget>
#include <vector>

namespace {
// FillClassTree sets both roles in column 0 and NodeRecord reads them there; the root node carries
// neither.
constexpr int KeyRole = Qt::UserRole;
constexpr int NameRole = Qt::UserRole + 1;
const QString Root = QStringLiteral("所有类别");
const QString TipTitle = QStringLiteral("友情提示");

// Table names are spliced into SQL: only plain names chosen by code pass.
QString checkedName(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plain.match(name).hasMatch())
        throw db::DbError(QStringLiteral("无效的表名：") + name);
    return name;
}

// A top-level item counts as the root, since FillClassTree creates just one. Null gives false, so
// callers test for null separately.
bool isRoot(const QTreeWidgetItem *node) { return node && !node->parent(); }

// Whether the category still stands, its row locked to the end of the transaction (on
// PostgreSQL; SQLite's transaction holds the whole book): another workstation's delete of
// it, or insert under it, waits until this transaction ends.
bool lockClass(const QString &table, int id)
{
    // The lock lasts only as long as the transaction, so the caller must have opened one before
    // calling this.
    db::Query q(dm->ADOCon, QStringLiteral("SELECT MainID FROM %1 WHERE MainID = :id%2").arg(table, Dialect::forUpdate(dm->ADOCon)));
    q.bind(QStringLiteral(":id"), id);
    q.exec();
    return q.next();
}

// Asks for a name and inserts it under the parent id, if that parent still stands.
void insertClass(const QString &tableName, int parentId)
{
    // The name is asked for before the transaction opens, so no row stays locked while the user
    // types.
    const auto name = Dialogs::input(QStringLiteral("增加分类"), QStringLiteral("请输入分类名称："));
    if (!name || name->trimmed().isEmpty())
        return;
    try {
        const QString table = checkedName(tableName);
        db::Transaction t(dm->ADOCon);
        // Parent 0 stands for the root, which has no row to lock or to lose.
        if (parentId != 0 && !lockClass(table, parentId)) {
            // Rolled back before the box opens, so the transaction does not wait for the user to
            // answer it.
            t.rollback();
            ShowWarning(QStringLiteral("上级类别已不存在（可能已被其他用户删除），不能在其下增加分类。"), QStringLiteral("系统警告"));
            ClassTables::notify(tableName);   // the trees drop it
            return;
        }
        // MainID is not given here, so the table has to supply it.
        db::Query q(dm->ADOCon, QStringLiteral("INSERT INTO %1 (ParentID, ClassName) VALUES (:parent, :name)").arg(table));
        q.bind(QStringLiteral(":parent"), parentId).bind(QStringLiteral(":name"), *name);
        q.exec();
        t.commit();
        // Sent after the commit, so a tree that reloads at once already reads the new row.
        ClassTables::notify(tableName);
    } catch (const db::DbError &e) {
        ShowError(QStringLiteral("保存失败：") + e.message());
    }
}
} // namespace

// On false, out is left untouched; the add functions turn that answer into parent id 0. Pass null
// for out to ask only whether the node has a record.
bool NodeRecord(const QTreeWidgetItem *node, TNoteRecord *out)
{
    if (!node || isRoot(node) || !node->data(0, KeyRole).isValid())
        return false;
    if (out) {
        out->MainKey = node->data(0, KeyRole).toInt();
        out->ClassName = node->data(0, NameRole).toString();
    }
    return true;
}

void FillClassTree(db::Query &query, QTreeWidget *tree)
{
    tree->setUpdatesEnabled(false);
    tree->clear();
    auto *root = new QTreeWidgetItem(tree, QStringList{Root});
    // Runs on the failing path too; otherwise the tree would stay frozen with updates off. The
    // selection goes back to the root after each fill.
    auto finish = [&] {
        tree->expandAll();
        tree->setCurrentItem(root);
        tree->setUpdatesEnabled(true);
    };
    struct Row {
        int parent;
        QString name;
    };
    // Collected first because a child may be read before its parent. The map sorts by MainID, and
    // a repeated MainID keeps the later row.
    QMap<int, Row> rows;
    try {
        while (query.next())
            rows.insert(query.toInt(QStringLiteral("MainID")),
                        {query.toInt(QStringLiteral("ParentID")), query.str(QStringLiteral("ClassName"))});
    } catch (...) {
        finish();
        throw;
    }
    // No event processing while the tree is half built: a click then would act on it. A
    // category whose parent is gone (or that is its own ancestor) stands under the root, where
    // it can be mended, and the rest are placed as ever.
    QMap<int, QTreeWidgetItem *> placed;
    QSet<int> placing;
    // Places a row after its ancestors, each built once. The set of ids still in progress breaks
    // circles: if 1 has parent 2 and 2 has parent 1, place(1) calls place(2), which finds 1 in
    // progress and puts 2 under the root; 1 then goes under 2.
    std::function<QTreeWidgetItem *(int)> place = [&](int id) -> QTreeWidgetItem * {
        if (QTreeWidgetItem *done = placed.value(id))
            return done;
        const Row &row = rows[id];
        placing.insert(id);
        QTreeWidgetItem *parent = root;
        if (row.parent != 0 && rows.contains(row.parent) && !placing.contains(row.parent))
            parent = place(row.parent);
        placing.remove(id);
        auto *node = new QTreeWidgetItem(parent, QStringList{row.name});
        node->setData(0, KeyRole, id);
        node->setData(0, NameRole, row.name);
        placed.insert(id, node);
        return node;
    };
    // Goes by ascending MainID, but a parent with a higher id than its child is built ahead of its
    // turn, and so stands earlier among its siblings.
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        place(it.key());
    finish();
}

void LoadClassTree(const QString &tableName, QTreeWidget *tree)
{
    if (!tree || !dm)
        return;
    try {
        // A bad table name throws the same DbError as a failed query, so both end in the box
        // below.
        db::Query q(dm->ADOCon, QStringLiteral("SELECT * FROM %1 ORDER BY MainID").arg(checkedName(tableName)));
        q.exec();
        FillClassTree(q, tree);
    } catch (const db::DbError &e) {
        ShowError(e.message());
    }
}

void AddSameClass(const QString &tableName, QTreeWidget *tree)
{
    QTreeWidgetItem *node = tree ? tree->currentItem() : nullptr;
    if (!node || node->text(0).isEmpty()) {
        ShowTip(QStringLiteral("请选中一个同级别的类目。"), TipTitle);
        return;
    }
    if (isRoot(node)) {
        ShowTip(QStringLiteral("当前选中的已是系统项级分类。。。请您新增下级分类"), TipTitle);
        return;
    }
    TNoteRecord parent;
    // The new category shares the selected one's parent. For a category directly under the root,
    // NodeRecord refuses that parent and the id becomes 0.
    const int parentId = NodeRecord(node->parent(), &parent) ? parent.MainKey : 0;
    insertClass(tableName, parentId);
}

void AddSubClassItem(const QString &tableName, QTreeWidget *tree)
{
    QTreeWidgetItem *node = tree ? tree->currentItem() : nullptr;
    if (!node) {
        ShowTip(QStringLiteral("请选中一个分类。"), TipTitle);
        return;
    }
    TNoteRecord rec;
    // With the root selected there is no record, so the new category is stored with parent 0.
    insertClass(tableName, NodeRecord(node, &rec) ? rec.MainKey : 0);
}

void EditClassItem(const QString &tableName, QTreeWidget *tree)
{
    QTreeWidgetItem *node = tree ? tree->currentItem() : nullptr;
    if (!node) {
        ShowTip(QStringLiteral("请选择一个要修改的分类"), TipTitle);
        return;
    }
    TNoteRecord rec;
    if (!NodeRecord(node, &rec)) {
        ShowTip(QStringLiteral("顶级分类，不能修改。。。"), TipTitle);
        return;
    }
    const auto name = Dialogs::input(QStringLiteral("分类修改"), QStringLiteral("请输入分类名称："), rec.ClassName);
    // A cancelled dialog, a blank name or a change in outer spaces alone writes nothing.
    if (!name || name->trimmed().isEmpty() || name->trimmed() == rec.ClassName.trimmed())
        return;
    try {
        db::Query q(dm->ADOCon,
                    QStringLiteral("UPDATE %1 SET ClassName = :name WHERE MainID = :id").arg(checkedName(tableName)));
        q.bind(QStringLiteral(":name"), *name).bind(QStringLiteral(":id"), rec.MainKey);
        q.exec();
        ClassTables::notify(tableName);
    } catch (const db::DbError &e) {
        ShowError(QStringLiteral("保存失败：") + e.message());
    }
}

void DelClassItem(const QString &tableName, const QString &refTableName, QTreeWidget *tree)
{
    QTreeWidgetItem *node = tree ? tree->currentItem() : nullptr;
    if (!node) {
        ShowTip(QStringLiteral("请选中一个待删除的分类。"), TipTitle);
        return;
    }
    TNoteRecord rec;
    if (!NodeRecord(node, &rec)) {
        ShowTip(QStringLiteral("顶级分类不能删除。"), TipTitle);
        return;
    }
    try {
        const QString table = checkedName(tableName);
        // The checks and the delete in one transaction, the category locked: a sub-category
        // or a record added meanwhile elsewhere is seen, or waits for the delete.
        db::Transaction t(dm->ADOCon);
        // The lock comes before the checks below: taken after them, it would let a sub-category
        // slip in between check and delete.
        if (!lockClass(table, rec.MainKey)) {
            t.rollback();
            ClassTables::notify(tableName);   // deleted elsewhere: the trees drop it
            return;
        }
        // One row is enough to refuse, hence the LIMIT 1.
        db::Query q(dm->ADOCon, QStringLiteral("SELECT ParentID FROM %1 WHERE ParentID = :id LIMIT 1").arg(table));
        q.bind(QStringLiteral(":id"), rec.MainKey);
        q.exec();
        if (q.next()) {
            t.rollback();
            ShowTip(QStringLiteral("该类别下有子类，请删除子类后再删除该类别。"), TipTitle);
            return;
        }
        // Departments are employee categories; material bills name them too.
        std::vector<std::pair<QString, QString>> refs{{checkedName(refTableName), QStringLiteral("ClassID")}};
        // For this table three lookups run in all: ClassID in the referring table, then DepotID in
        // LRCH and in TLRK.
        if (table.compare(QLatin1String("ZlEmployeeClass"), Qt::CaseInsensitive) == 0)
            for (const char *bills : {"LRCH", "TLRK"})
                refs.emplace_back(QString::fromLatin1(bills), QStringLiteral("DepotID"));
        // Both names are spliced into the SQL, so they must be checked names or literals from this
        // function; only the id is bound.
        for (const auto &[refTable, column] : refs) {
            q.prepare(QStringLiteral("SELECT %2 FROM %1 WHERE %2 = :id LIMIT 1").arg(refTable, column));
            q.bind(QStringLiteral(":id"), rec.MainKey);
            q.exec();
            if (q.next()) {
                t.rollback();
                ShowTip(QStringLiteral("该类别已经被相关的资料表引用，请删除相关的资料后再删除该类目。"), TipTitle);
                return;
            }
        }
        q.prepare(QStringLiteral("DELETE FROM %1 WHERE MainID = :id").arg(table));
        q.bind(QStringLiteral(":id"), rec.MainKey);
        q.exec();
        t.commit();
        ClassTables::notify(tableName);
    } catch (const db::DbError &e) {
        ShowError(QStringLiteral("删除失败：") + e.message());
    }
}

ClassTables &ClassTables::instance()
{
    // Built on first use and shared by the whole program, so listeners must connect to this one
    // object.
    static ClassTables notifier;
    return notifier;
}
